/*
 * Keeps the table of properties and methods that scripts can reach on a host class, each class
 * linked to its parent by a plain pointer. The Add functions fill a ScriptMember and pass it to
 * Add, which stores it under its upper-case name. Lookups walk from the class towards its root and
 * stop at the first match, so a class overrides its parents.
 */
#include "platform/script/script_class.h"

#include "platform/script/script_error.h"

ScriptClass::ScriptClass(QString name, const ScriptClass *parent)
    : FName(std::move(name))
    , FParent(parent)
{
}

bool ScriptClass::InheritsFrom(const ScriptClass &other) const
{
    // The walk starts at this class, so a class inherits from itself; classes are matched by
    // address, not by name.
    for (const ScriptClass *c = this; c; c = c->FParent)
        if (c == &other)
            return true;
    return false;
}

void ScriptClass::AddProperty(const QString &name, const QString &typeName, ScriptAccess access, ScriptGetHandler get,
                              ScriptSetHandler set)
{
    ScriptMember member;
    member.kind = ScriptMember::Kind::Property;
    member.name = name.toUpper();
    member.typeName = typeName;
    member.access = access;
    member.get = std::move(get);
    member.set = std::move(set);
    Add(std::move(member));
}

void ScriptClass::AddIndexedProperty(const QString &name, const QString &indexTypes, const QString &typeName,
                                     ScriptAccess access, ScriptGetHandler get, ScriptSetHandler set, bool isDefault)
{
    ScriptMember member;
    member.kind = ScriptMember::Kind::Property;
    member.name = name.toUpper();
    member.typeName = typeName;
    member.access = access;
    // "Integer, String" gives two entries without the blank; empty parts are dropped.
    for (const QString &type : indexTypes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        member.indexTypes.append(type.trimmed());
    member.get = std::move(get);
    member.set = std::move(set);
    // The reference stays good when the hash grows, because the hash holds shared pointers and the
    // member itself does not move.
    const ScriptMember &added = Add(std::move(member));
    if (isDefault)
        FDefault = &added;
}

void ScriptClass::AddMethod(const QString &signature, ScriptMethodHandler handler)
{
    ScriptMember member;
    member.kind = ScriptMember::Kind::Method;
    member.signature = ParseScriptSignature(signature);
    member.name = member.signature.name.toUpper();
    member.typeName = member.signature.resultType;
    member.method = std::move(handler);
    Add(std::move(member));
}

void ScriptClass::SetConstructor(ScriptCreateHandler create, ScriptDestroyHandler destroy)
{
    FCreate = std::move(create);
    FDestroy = std::move(destroy);
}

const ScriptMember *ScriptClass::FindMember(const QString &name) const
{
    // The name must already be upper-case, as the keys are; it is not converted here.
    for (const ScriptClass *c = this; c; c = c->FParent)
        if (auto it = c->FMembers.constFind(name); it != c->FMembers.constEnd())
            return it->get();
    return nullptr;
}

const ScriptMember *ScriptClass::DefaultProperty() const
{
    for (const ScriptClass *c = this; c; c = c->FParent)
        if (c->FDefault)
            return c->FDefault;
    return nullptr;
}

const ScriptCreateHandler *ScriptClass::Creator() const
{
    for (const ScriptClass *c = this; c; c = c->FParent)
        if (c->FCreate)
            return &c->FCreate;
    return nullptr;
}

const ScriptDestroyHandler *ScriptClass::Destroyer() const
{
    for (const ScriptClass *c = this; c; c = c->FParent)
        if (c->FDestroy)
            return &c->FDestroy;
    return nullptr;
}

ScriptMember &ScriptClass::Add(ScriptMember member)
{
    member.owner = this;
    auto shared = std::make_shared<ScriptMember>(std::move(member));
    // A member added again replaces the earlier one of this class.
    if (FDefault && FDefault->name == shared->name)
        FDefault = nullptr;
    // An insert under the same key frees the earlier member once nothing else shares it, so
    // FDefault has to be compared before this step.
    FMembers.insert(shared->name, shared);
    return *shared;
}
