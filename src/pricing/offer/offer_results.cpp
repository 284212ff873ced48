/*
 * Keeps the sums and rows of an offer run within fixed bounds. Statistics go to a per-run table
 * and a running total together, while clearing starts a new run and leaves that total alone.
 */
#include "pricing/offer/offer_results.h"

#include "platform/errors.h"

int OfferStatsTable::Index(int Rid, int Cid)
{
    if (Rid < 1 || Rid > Rows || Cid < 1 || Cid > Columns)
        throw ERangeError(QStringLiteral("{Ячейка статистики предложения вне диапазона: %s}"),
                          {QStringLiteral("%1, %2").arg(Rid).arg(Cid)});
    // Rows lie one after another: (1, 1) is cell 0, (2, 3) is 1 * 20 + 2 = 22, (10, 20) is 199.
    return (Rid - 1) * Columns + (Cid - 1);
}

double &OfferStatsTable::At(int Rid, int Cid)
{
    return FCells[std::size_t(Index(Rid, Cid))];
}

double OfferStatsTable::At(int Rid, int Cid) const
{
    return FCells[std::size_t(Index(Rid, Cid))];
}

void OfferMatTable::Add(const OfferMatRecord &Record)
{
    // Checked before the append, so a refused record leaves the table as it was.
    if (Count() >= Capacity)
        throw ERangeError(QStringLiteral("{Коммерческое предложение не рассчитано: строк раскладки и материалов "
                                         "больше %d}"),
                          {QString::number(Capacity)});
    FRecords.push_back(Record);
}

void OfferResults::AddStats(int Rid, int Cid, double Value)
{
    // A bad address raises here, before either table has changed.
    OfferStats.At(Rid, Cid) += Value;
    OfferStatsTotal.At(Rid, Cid) += Value;
}

void OfferResults::Clear()
{
    ConstrOfferDoc.Clear();
    TextTable.Clear();
    PositionTotal = 0;
    MountTotal = 0;
    DismountTotal = 0;
    OfferStats.Clear();
    MatTable.Clear();
    Picture = QImage();
    FinalFormula = {};
}
