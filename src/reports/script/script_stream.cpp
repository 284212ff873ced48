/*
 * Checks that a script value holds a stream, hands out the device behind it, and empties such a
 * device for rewriting.
 */
#include "reports/script/script_stream.h"

#include "platform/script/script_class.h"
#include "platform/script/script_error.h"
#include "platform/script/script_value.h"

#include <QBuffer>
#include <QFile>

QIODevice &ScriptStreamOf(const ScriptValue &value)
{
    const auto isStream = [](const ScriptClass *c) {
        for (; c; c = c->Parent())
            if (c->Name().compare(QLatin1String("TStream"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The kind is tested first, so Object() is read only from an object value.
    if (value.Kind() != ScriptKind::Object || !value.Object().instance || !isStream(value.Object().scriptClass))
        throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("TStream")});
    return *static_cast<QIODevice *>(value.Object().instance);
}

void EmptyScriptStream(QIODevice &stream)
{
    if (auto *buffer = qobject_cast<QBuffer *>(&stream))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFile *>(&stream))
        file->resize(0);
    // Clearing the array under a QBuffer does not move its position; without the seek the next
    // write would start at the old offset.
    stream.seek(0);
}
