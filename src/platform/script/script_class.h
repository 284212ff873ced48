#pragma once

#include "platform/script/script_signature.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class ScriptClass;

// Member handlers receive the object, the class the member was registered on,
// the upper-case member name ("SUBITEMS.GET" for an indexed read) and the
// arguments or indices. What a method stores into a `var` argument is written
// back to the script's variable.
using ScriptMethodHandler =
    std::function<ScriptValue(void *instance, const ScriptClass &owner, const QString &name, std::vector<ScriptValue> &args)>;
using ScriptGetHandler =
    std::function<ScriptValue(void *instance, const ScriptClass &owner, const QString &name, const std::vector<ScriptValue> &indices)>;
using ScriptSetHandler = std::function<void(void *instance, const ScriptClass &owner, const QString &name,
                                            const std::vector<ScriptValue> &indices, const ScriptValue &value)>;
// Makes an object for `TSomeClass.Create(...)`; the script frees it with `Free`.
using ScriptCreateHandler = std::function<void *(const ScriptClass &created, std::vector<ScriptValue> &args)>;
using ScriptDestroyHandler = std::function<void(void *instance)>;

enum class ScriptAccess : quint8 { Read, Write, ReadWrite };

struct ScriptMember {
    enum class Kind : quint8 { Property, Method };
    Kind kind = Kind::Property;
    QString name;                      // upper-case
    const ScriptClass *owner = nullptr;
    QString typeName;                  // a property's value type, a method's result type
    ScriptAccess access = ScriptAccess::Read;
    QStringList indexTypes;            // an indexed property's index types
    ScriptSignature signature;         // methods
    ScriptMethodHandler method;
    ScriptGetHandler get;
    ScriptSetHandler set;

    bool CanRead() const { return access != ScriptAccess::Write; }
    bool CanWrite() const { return access != ScriptAccess::Read; }
};

// A host class as scripts see it: a name, a parent and members. Members are
// looked up through the parents when used, so a member added to a parent
// serves classes registered before or after it.
class ScriptClass {
public:
    ScriptClass(QString name, const ScriptClass *parent);
    ScriptClass(const ScriptClass &) = delete;
    ScriptClass &operator=(const ScriptClass &) = delete;

    const QString &Name() const { return FName; }
    const ScriptClass *Parent() const { return FParent; }
    bool InheritsFrom(const ScriptClass &other) const;

    void AddProperty(const QString &name, const QString &typeName, ScriptAccess access, ScriptGetHandler get,
                     ScriptSetHandler set = {});
    // indexTypes as written ("Integer", "String"); a default one is also reached
    // by indexing the object itself.
    void AddIndexedProperty(const QString &name, const QString &indexTypes, const QString &typeName, ScriptAccess access,
                            ScriptGetHandler get, ScriptSetHandler set = {}, bool isDefault = false);
    // signature: "function IndexOfName(ItemName: string): Integer;"
    void AddMethod(const QString &signature, ScriptMethodHandler handler);
    void SetConstructor(ScriptCreateHandler create, ScriptDestroyHandler destroy);

    // Upper-case name; searched here, then in the parents.
    const ScriptMember *FindMember(const QString &name) const;
    const ScriptMember *DefaultProperty() const;
    const ScriptCreateHandler *Creator() const;
    const ScriptDestroyHandler *Destroyer() const;

private:
    ScriptMember &Add(ScriptMember member);

    QString FName;
    const ScriptClass *FParent;
    QHash<QString, std::shared_ptr<ScriptMember>> FMembers;
    const ScriptMember *FDefault = nullptr;
    ScriptCreateHandler FCreate;
    ScriptDestroyHandler FDestroy;
};
