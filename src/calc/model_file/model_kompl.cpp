/*
 * Reads numbers and types from addition records without creating fields, and renumbers the records
 * when a region or contour is dropped.
 */
#include "calc/model_file/model_kompl.h"

#include "foundation/xml/xml_item.h"

#include <algorithm>

double KomplValue(const TXMLItem *Record, const QString &Field)
{
    const int at = Record->IndexOfName(Field);
    return at < 0 ? 0 : Record->SubItems(at)->AsFloat();
}

int KomplTip(const TXMLItem *Record)
{
    return int(KomplValue(Record, QStringLiteral("TIP")));
}

bool KomplTipIn(const TXMLItem *Record, std::initializer_list<int> Types)
{
    return std::find(Types.begin(), Types.end(), KomplTip(Record)) != Types.end();
}

void DropAdditionsRegion(TXMLItem *Kompl, std::initializer_list<int> Types, int Number)
{
    // Going backwards keeps the indexes still to be visited valid after a deletion. With Number 2,
    // PAR1 values 1, 2 and 3 become 1, deleted and 2.
    for (int r = Kompl->Count() - 1; r >= 0; --r) {
        TXMLItem *record = Kompl->SubItems(r);
        if (!KomplTipIn(record, Types))
            continue;
        const double par1 = KomplValue(record, QStringLiteral("PAR1"));
        if (par1 == Number)
            Kompl->Delete(r);
        else if (par1 > Number)
            record->NamedItem(QStringLiteral("PAR1"))->SetAsFloat(par1 - 1);
    }
}
