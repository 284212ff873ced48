/*
 * Loads a named SQL script from the Qt resources as UTF-8 text, or throws when none opens.
 */
#include "data/schema_scripts.h"

#include "platform/errors.h"

#include <QFile>

QString SchemaScript(const QString &name)
{
    QFile file(QStringLiteral(":/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не найден встроенный сценарий %s}"), {name});
    return QString::fromUtf8(file.readAll());
}
