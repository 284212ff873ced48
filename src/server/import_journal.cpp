#include "server/import_journal.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

ImportJournal::ImportJournal(QString FileName)
    : FFileName(std::move(FileName))
{
}

void ImportJournal::Begin(int OrderID)
{
    QDir().mkpath(QFileInfo(FFileName).path());
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(OrderID)) < 0 || !file.commit())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s: %s}"), {FFileName, file.errorString()});
}

void ImportJournal::End()
{
    QFile::remove(FFileName);
}

// A note that does not read as an order's ID names none.
int ImportJournal::Left() const
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool number = false;
    const int orderID = file.read(32).trimmed().toInt(&number);
    return number && orderID > 0 ? orderID : 0;
}
