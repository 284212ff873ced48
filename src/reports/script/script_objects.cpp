/*
 * Checks script arguments and turns them into text, object pointers and stream devices; an object
 * argument that is missing or of the wrong class ends in WrongObject, which throws.
 */
#include "reports/script/script_objects.h"

#include "platform/script/script_class.h"
#include "platform/script/script_error.h"
#include "platform/script/script_value.h"

#include <QBuffer>
#include <QFile>

namespace {

[[noreturn]] void WrongObject(const char *className)
{
    throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QString::fromLatin1(className)});
}

void *InstanceOf(const ScriptValue &value, const char *className)
{
    // The order matters: Object() is read only once the kind is known to be an object, and a null
    // instance is refused before its class is looked at.
    if (value.Kind() != ScriptKind::Object || !value.Object().instance
        || !ScriptClassIs(value.Object().scriptClass, className))
        WrongObject(className);
    return value.Object().instance;
}

} // namespace

QString ScriptTextArg(const std::vector<ScriptValue> &args, std::size_t index)
{
    return index < args.size() && !args[index].IsUnassigned() ? args[index].ToString() : QString();
}

bool ScriptClassIs(const ScriptClass *scriptClass, const char *name)
{
    // Walks up the parents, ignoring case in names; a null class gives false.
    for (; scriptClass; scriptClass = scriptClass->Parent())
        if (scriptClass->Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void *ScriptObjectArg(const std::vector<ScriptValue> &args, std::size_t index, const char *className)
{
    if (index >= args.size())
        WrongObject(className);
    return InstanceOf(args[index], className);
}

QIODevice &ScriptStreamOf(const ScriptValue &value)
{
    return *static_cast<QIODevice *>(InstanceOf(value, "TStream"));
}

void EmptyScriptStream(QIODevice &stream)
{
    // A QBuffer loses its bytes and a QFile is truncated; another kind of device is only rewound.
    if (auto *buffer = qobject_cast<QBuffer *>(&stream))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFile *>(&stream))
        file->resize(0);
    stream.seek(0);
}
