/*
 * Keeps one engine's classes under upper-case names, so lookups ignore case once the caller has
 * upper-cased the name.
 */
#include "platform/script/script_host.h"

ScriptHost::ScriptHost()
{
    // Must come first: the next call looks this class up as its parent.
    Add(QStringLiteral("TObject"), {});
    Add(QStringLiteral("Exception"), QStringLiteral("TObject"));
}

ScriptClass *ScriptHost::Find(const QString &upperName) const
{
    auto it = classes.constFind(upperName);
    return it == classes.constEnd() ? nullptr : it->get();
}

ScriptClass &ScriptHost::Add(const QString &name, const QString &parentName)
{
    const QString key = name.toUpper();
    // For a known name, parentName is not even looked at.
    if (ScriptClass *known = Find(key))
        return *known;
    const ScriptClass *parent = parentName.isEmpty() ? nullptr : Find(parentName.toUpper());
    if (!parent && !parentName.isEmpty())
        throw EScriptError(QStringLiteral("{Неизвестный класс}: %s"), {parentName});
    auto added = std::make_shared<ScriptClass>(name, parent);
    classes.insert(key, added);
    return *added;
}
