/*
 * Logs which records the providers change and later replays that log on a data set, so that only
 * those records are read again. RegisterSmartRefreshProvider hooks a provider's updates, and
 * LogSmartRefreshRecord adds an entry for each; SmartRefreshDataSet then thins out the entries and
 * applies them in order. One XML document, shared by the whole program, holds both the entries and
 * the log name of each provider.
 */
#include "data/refresh/zk_smartrefresh.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_packet.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"

#include <QSet>

namespace {

TXMLItem &Log(const QString &LogName)
{
    return *SmartRefreshLog().Root()->NamedItem(QStringLiteral("Log"))->NamedItem(LogName);
}

TXMLItem &Settings()
{
    return *SmartRefreshLog().Root()->NamedItem(QStringLiteral("Settings"));
}

// The ID of the applied record: its old value, or the new one of an insert,
// which has no old values (the log would name no record otherwise).
int AppliedID(const std::vector<UpdateField> &fields, const RowUpdate &update)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            continue;
        const std::vector<QVariant> &values = update.Kind == UpdateKind::Insert ? update.NewValues : update.OldValues;
        return i < values.size() ? values[i].toInt() : 0;
    }
    return 0;
}

struct Entry {
    int ID;
    int Kind;
};

// The entries to carry out, in order: a record that a later entry deletes
// need not be read again (and could not be, once it is gone).
QList<Entry> EntriesToApply(TXMLItem &log)
{
    QList<Entry> entries;
    for (int i = 0; i < log.SubItemCount(); ++i) {
        TXMLItem &item = *log.SubItems(i);
        entries.append({item.NamedItem(QStringLiteral("ID"))->AsInteger(),
                        item.NamedItem(QStringLiteral("UpdateKind"))->AsInteger()});
    }
    QSet<int> deletedLater;
    QList<Entry> kept;
    // Walks backwards so that each entry knows the deletes after it. Insert, delete, insert of ID
    // 7 keeps the delete and the last insert and drops the first; prepending restores the original
    // order.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->Kind != int(UpdateKind::Delete) && deletedLater.contains(it->ID))
            continue;
        if (it->Kind == int(UpdateKind::Delete))
            deletedLater.insert(it->ID);
        kept.prepend(*it);
    }
    return kept;
}

void ApplyEntry(DataSet &DataSet, const Entry &entry)
{
    const QString id = QStringLiteral("ID");
    const bool found = DataSet.Locate(id, entry.ID);
    if (entry.Kind == int(UpdateKind::Delete)) {
        if (found) {
            DataSet.Delete();
            // Merging makes the change part of the data, so that a later ApplyUpdates does not
            // send it to the provider as the user's own.
            DataSet.MergeChangeLog();
        }
        return;
    }
    if (found) {
        DataSet.RefreshRecord();
        return;
    }
    // The new record holds just its ID, the key by which RefreshRecord then reads the other
    // fields.
    DataSet.Append();
    DataSet.FieldByName(id)->SetAsInteger(entry.ID);
    DataSet.Post();
    DataSet.MergeChangeLog();
    try {
        DataSet.RefreshRecord();
    } catch (...) {
        // No half-made record stays behind.
        DataSet.Delete();
        DataSet.MergeChangeLog();
        throw;
    }
}

} // namespace

TECXMLParser &SmartRefreshLog()
{
    static TECXMLParser log;
    return log;
}

void RegisterSmartRefreshProvider(DataSetProvider *Provider, const QString &LogName)
{
    // A provider that already has a handler is left as it is, so registering again does not change
    // its log name.
    if (!Provider || Provider->BeforeUpdateRecord())
        return;
    Settings().NamedItem(Provider->Name())->SetText(LogName);
    Provider->SetUpdateMode(UpdateWhere::KeyOnly);
    Provider->SetBeforeUpdateRecord(
        [](DataSetProvider &provider, const std::vector<UpdateField> &fields, const RowUpdate &update) {
            LogSmartRefreshRecord(Settings().NamedItem(provider.Name())->Text(), AppliedID(fields, update),
                                  update.Kind);
        });
}

void LogSmartRefreshRecord(const QString &LogName, int ID, UpdateKind Kind)
{
    TXMLItem *entry = Log(LogName).New(QStringLiteral("Record"));
    entry->NamedItem(QStringLiteral("ID"))->SetAsInteger(ID);
    entry->NamedItem(QStringLiteral("UpdateKind"))->SetAsInteger(int(Kind));
}

void SmartRefreshDataSet(DataSet &DataSet, const QString &LogName, bool ClearLog)
{
    // Pending changes go out first: the merges below would otherwise make them pass for applied.
    if (DataSet.ChangeCount() > 0)
        DataSet.ApplyUpdates(-1);
    TXMLItem &log = Log(LogName);
    const QList<Entry> entries = EntriesToApply(log);

    DataSet.DisableControls();
    const bool wasFiltered = DataSet.Filtered();
    const bool hadRecord = !DataSet.IsEmpty();
    const QVariant current = hadRecord ? DataSet.FieldByName(QStringLiteral("ID"))->Value() : QVariant();
    // A record hidden by the filter would not be found and would be appended a second time.
    DataSet.SetFiltered(false);
    // Runs after success and failure alike; the filter returns first, so that the old record is
    // sought among those shown.
    const auto restore = [&] {
        DataSet.SetFiltered(wasFiltered);
        if (hadRecord)
            DataSet.Locate(QStringLiteral("ID"), current);
        DataSet.EnableControls();
    };
    try {
        for (const Entry &entry : entries)
            ApplyEntry(DataSet, entry);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // Reached only when every entry was applied; after an exception the log keeps its entries for
    // another attempt.
    if (ClearLog)
        log.Clear();
}
