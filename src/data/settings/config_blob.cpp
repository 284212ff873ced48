/*
 * Reads stored configuration documents into an XML parser and sets aside blocks that cannot be
 * read. Both loaders end in LoadConfigBlock, which reports an empty or damaged block as a result
 * instead of an exception.
 */
#include "data/settings/config_blob.h"

#include "foundation/connection_values.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/whole_file.h"

#include <QDate>
#include <QDir>
#include <QFile>

ConfigBlobResult LoadConfigBlock(TECXMLParser &Document, const QByteArray &Block, int StartKey, int MultKey, int Key)
{
    if (Block.isEmpty())
        return ConfigBlobResult::NoDocument;
    try {
        // Only a decompression error counts as damage; other exceptions pass through to the
        // caller.
        Document.LoadFromBytesCompressed(Block, StartKey, MultKey, Key);
    } catch (const EDecompressionError &) {
        return ConfigBlobResult::Damaged;
    }
    return ConfigBlobResult::Loaded;
}

ConfigBlobResult LoadConfigBlob(TECXMLParser &Document, const Field &B, int StartKey, int MultKey, int Key)
{
    return LoadConfigBlock(Document, B.AsBytes(), StartKey, MultKey, Key);
}

QString KeepDamagedConfigBlock(const QString &DocumentName, const QByteArray &Block)
{
    const QString folder = DefaultDataFolder();
    if (!QDir().mkpath(folder))
        throw EFileError(QStringLiteral("{Не удалось создать папку %s}"), {folder});
    // a copy of the same content stands for the file; another file of the
    // same name is kept beside it under a name of its own
    const QString fileName = folder + DocumentName + QLatin1Char(' ') + QDate::currentDate().toString(Qt::ISODate) +
                             QStringLiteral(".damaged");
    bool kept = false;
    // The callback answers whether a name is taken. A file with the same bytes counts as free,
    // which ends the search at it, and kept then prevents a second write. A file that cannot be
    // opened counts as different and is left alone.
    const QString path = FreeFileName(fileName, [&Block, &kept](const QString &Name) {
        QFile existing(Name);
        if (!existing.exists())
            return false;
        kept = existing.open(QIODevice::ReadOnly) && existing.readAll() == Block;
        return !kept;
    });
    if (!kept)
        SaveWholeFile(path, Block);
    return path;
}
