/*
 * Builds the text of a report menu from the catalogue and the client's configuration, parses such
 * texts into entries and decides by user groups whether a report may be offered. The parser takes
 * that decision as a callback, so it needs neither the data module nor the user.
 */
#include "offers/reports/report_menus.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "data/settings/user_config.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"

// "-5, -, 7, x, -12" gives report 5, a separator and report 12. Zero is dropped like the positive
// numbers, and separators stay even when the reports around them are refused.
QList<ReportMenuEntry> ParseReportMenuList(const QString &List, const std::function<bool(int Report)> &Allowed)
{
    QList<ReportMenuEntry> entries;
    for (const QString &text : List.split(u',')) {
        const QString entry = text.trimmed();
        if (entry == QLatin1String("-")) {
            entries.append({true, 0});
            continue;
        }
        bool number = false;
        const int n = entry.toInt(&number);
        if (!number || n >= 0)
            continue;
        if (Allowed && !Allowed(-n))
            continue;
        entries.append({false, -n});
    }
    return entries;
}

namespace {

// A child of Item by name, without creating it; nullptr when missing.
TXMLItem *Child(TXMLItem *Item, const QString &Name)
{
    if (!Item)
        return nullptr;
    const int index = Item->IndexOfName(Name);
    return index < 0 ? nullptr : Item->SubItems(index);
}

} // namespace

QString ReportMenuListText(TDM &DM, int Slot)
{
    QString list = DM.Values().Text(10090 + Slot);
    TXMLItem *client =
        Child(Child(ClientsConfigDoc().Root(), QStringLiteral("Clients")), QString::number(DM.GetClientID()));
    // An empty client text leaves a trailing comma, whose empty piece the parser drops as no
    // number.
    if (TXMLItem *own = Child(client, QStringLiteral("Rep") + QString::number(Slot)))
        list += u',' + own->Text();
    return list;
}

bool ReportAllowedForUser(TDM &DM, int R)
{
    DataSet &reports = *DM.Reports;
    if (!reports.Active() || !BRSRV)
        return true;
    const QVariant row = reports.Lookup(QStringLiteral("ID"), R, QStringLiteral("ID;Group_IDS"));
    // A report missing from the list is allowed; value(1) is Group_IDS, the second field asked
    // for.
    return row.isNull() || BRSRV->CheckInGroup(row.toList().value(1).toString());
}
