#pragma once

#include "platform/script/script_value.h"

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>

namespace com::sun::star::script {
class XInvocation2;
}

// An office object as scripts see it: called by name, late bound, through
// the office's invocation service. Scripts give names in any case; the
// object's own spelling is looked up. It holds an interface or a structure
// (a property value, a border line); a structure changed through its fields
// goes into calls with the changes. Failures of the office raise
// EOfficeError, an unknown name EScriptError.
class UnoDispatch : public ScriptDispatch {
public:
    explicit UnoDispatch(const css::uno::Any &object);
    ~UnoDispatch() override;

    // The object with the changes made through its fields.
    css::uno::Any Object() const;

    // A method call; without arguments a property read when there is no
    // such method. "Bridge_GetStruct" is answered by every object.
    ScriptValue Call(const QString &name, std::vector<ScriptValue> &arguments) override;
    ScriptValue GetProperty(const QString &name, const std::vector<ScriptValue> &indices) override;
    void SetProperty(const QString &name, const std::vector<ScriptValue> &indices, const ScriptValue &value) override;

private:
    const css::uno::Reference<css::script::XInvocation2> &Invocation() const;
    // The object's spelling of a name, or an EScriptError.
    QString ExactName(const QString &name) const;

    css::uno::Any FObject;
    mutable css::uno::Reference<css::script::XInvocation2> FInvocation;
};

// A new structure of the named type ("com.sun.star.beans.PropertyValue"),
// its fields at their defaults, made through the core reflection.
ScriptValue Bridge_GetStruct(const QString &typeName);

// Values between scripts and the office. Numbers, texts and Booleans map to
// their kinds, objects and structures to UnoDispatch; a one-dimensional
// array is a sequence, a two-dimensional one a sequence of rows (as
// setDataArray takes it), and a sequence of sequences comes back as a
// two-dimensional array. A host object or an array of more dimensions
// raises EScriptError.
css::uno::Any ToUnoAny(const ScriptValue &value);
ScriptValue FromUnoAny(const css::uno::Any &value);

// The office object a script value holds; raises EScriptError when it holds none.
css::uno::Any UnoObjectOf(const ScriptValue &value);
