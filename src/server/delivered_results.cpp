#include "server/delivered_results.h"

#include "platform/errors.h"
#include "platform/whole_file.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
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

// A file that cannot be read counts as none: the order is made again. One
// kept before the servers were noted in it is owed to both.
bool DeliveredResults::Read(const QString &Name, Kept &Result) const
{
    QFile file(FFolder + Name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    StoredFields fields;
    QList<int> owed{0, 1};
    stream >> Result.Guid >> fields;
    if (!stream.atEnd())
        stream >> owed;
    if (stream.status() != QDataStream::Ok)
        return false;
    Result.Fields.clear();
    for (const auto &[name, value] : std::as_const(fields))
        Result.Fields.append(PayloadField(name, value));
    // The slots index the two servers: anything else the file says is none.
    Result.Owed.clear();
    for (const int slot : {0, 1}) {
        if (owed.contains(slot))
            Result.Owed << slot;
    }
    return true;
}

void DeliveredResults::Write(const QString &Name, const Kept &Result)
{
    StoredFields fields;
    for (const OrderServerField &field : Result.Fields)
        fields.append({field.Name, field.Value});
    QDir().mkpath(FFolder);
    SaveWholeFile(FFolder + Name, [&](QIODevice &file) {
        QDataStream stream(&file);
        stream << Result.Guid << fields << Result.Owed;
    });
}

bool DeliveredResults::Find(int Slot, const QString &Guid, Kept &Result) const
{
    return Read(FileName(Slot, Guid), Result) && Result.Guid == Guid;
}

void DeliveredResults::Keep(int Slot, const QString &Guid, const OrderServerForm &Fields)
{
    Write(FileName(Slot, Guid), {Guid, Fields, {0, 1}});
}

void DeliveredResults::Taken(int Slot, const QString &Guid, int Server)
{
    Kept kept;
    if (!Find(Slot, Guid, kept) || !kept.Owed.contains(Server))
        return;
    kept.Owed.removeAll(Server);
    Write(FileName(Slot, Guid), kept);
}

QList<DeliveredResults::Kept> DeliveredResults::Forget(int Slot, const QStringList &Listed)
{
    QSet<QString> kept;
    for (const QString &guid : Listed)
        kept.insert(FileName(Slot, guid));
    QList<Kept> owed;
    QDir folder(FFolder);
    for (const QString &name : folder.entryList({SlotPrefix(Slot) + QStringLiteral("*.result")}, QDir::Files)) {
        if (kept.contains(name))
            continue;
        // The server that listed it lists it no more: it has it.
        Kept result;
        if (Read(name, result)) {
            result.Owed.removeAll(Slot);
            if (!result.Owed.isEmpty()) {
                owed << result;
                continue;
            }
        }
        folder.remove(name);
    }
    return owed;
}

void DeliveredResults::Drop(int Slot, const QString &Guid)
{
    QFile::remove(FFolder + FileName(Slot, Guid));
}
