/*
 * Keeps a single import note in a file: Begin replaces it, End removes it, and Left reads it back
 * after a restart.
 */
#include "server/import_journal.h"

#include "platform/errors.h"
#include "platform/whole_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ImportJournal::ImportJournal(QString FileName)
    : FFileName(std::move(FileName))
{
}

void ImportJournal::Begin(const Import &Started)
{
    QDir().mkpath(QFileInfo(FFileName).path());
    // The fixed-width integers and the field order must match what Left reads.
    SaveWholeFile(FFileName, [&](QIODevice &file) {
        QDataStream stream(&file);
        stream << qint32(Started.OrderID) << qint32(Started.Slot) << Started.Guid;
    });
}

void ImportJournal::End()
{
    QFile::remove(FFileName);
}

// A note that cannot be read names no order.
bool ImportJournal::Left(Import &CutShort) const
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    qint32 orderID = 0;
    qint32 slot = 0;
    stream >> orderID >> slot >> CutShort.Guid;
    CutShort.OrderID = orderID;
    CutShort.Slot = slot;
    // CutShort may already be overwritten when this returns false, so callers must go by the
    // result alone.
    return stream.status() == QDataStream::Ok && orderID > 0;
}
