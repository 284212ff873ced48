#include "server/delivered_results.h"

#include "platform/errors.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace {

using StoredFields = QList<std::pair<QString, QString>>;

QString SlotPrefix(int Slot)
{
    return QString::number(Slot) + QLatin1Char('-');
}

} // namespace

DeliveredResults::DeliveredResults(QString Folder)
    : FFolder(std::move(Folder))
{
}

// The GUID comes from the server: its hash names the file.
QString DeliveredResults::FileName(int Slot, const QString &Guid)
{
    return SlotPrefix(Slot)
           + QString::fromLatin1(QCryptographicHash::hash(Guid.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".result");
}

// A file that cannot be read counts as none: the order is made again.
bool DeliveredResults::Find(int Slot, const QString &Guid, OrderServerForm &Fields) const
{
    QFile file(FFolder + FileName(Slot, Guid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    QString guid;
    StoredFields fields;
    stream >> guid >> fields;
    if (stream.status() != QDataStream::Ok || guid != Guid)
        return false;
    Fields.clear();
    for (const auto &[name, value] : std::as_const(fields))
        Fields.append(PayloadField(name, value));
    return true;
}

void DeliveredResults::Keep(int Slot, const QString &Guid, const OrderServerForm &Fields)
{
    StoredFields fields;
    for (const OrderServerField &field : Fields)
        fields.append({field.Name, field.Value});
    QDir().mkpath(FFolder);
    QSaveFile file(FFolder + FileName(Slot, Guid));
    if (file.open(QIODevice::WriteOnly)) {
        QDataStream stream(&file);
        stream << Guid << fields;
        if (stream.status() == QDataStream::Ok && file.commit())
            return;
    }
    throw EFileError(QStringLiteral("{Не удалось записать файл %s: %s}"), {file.fileName(), file.errorString()});
}

void DeliveredResults::Forget(int Slot, const QStringList &Listed)
{
    QSet<QString> kept;
    for (const QString &guid : Listed)
        kept.insert(FileName(Slot, guid));
    QDir folder(FFolder);
    for (const QString &name : folder.entryList({SlotPrefix(Slot) + QStringLiteral("*.result")}, QDir::Files)) {
        if (!kept.contains(name))
            folder.remove(name);
    }
}
