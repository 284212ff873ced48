/*
 * Fills material-list rows from the goods catalogue, sets their prices and derives texts from
 * their id lists. StorePartsInSpisokEx finds and loads a goods element, then copies its template
 * row and picks the price by PriceMode. TransPrices turns a base price into selling and purchase
 * prices through the row's category. GetPTypes and GetNumConstrs translate comma lists and keep
 * the results in CalcCacheXML. GroupSpisok merges rows that agree in article and dimensions.
 */
#include "calc/datamodule/spisok_store.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "foundation/xml/xml_item.h"

namespace {

// The price group whose purchase discount and margin apply to a category; 0 none.
constexpr std::array<int, 11> CategoryGroups{1, 3, 2, 0, 5, 6, 0, 2, 7, 8, 9};

[[noreturn]] void RefusePrices(const char *What, int Value, const QString &Object)
{
    throw ERangeError(QStringLiteral("{Нет цен для значения} %s = %s\r{Объект}: %s"),
                      {QString::fromLatin1(What), QString::number(Value), Object});
}

QString Text(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QLatin1String(Name))->Text();
}

// The items of a ", "-separated list (the blank after each comma skipped).
QStringList CommaItems(const QString &List)
{
    // Only one blank is removed per item, so "a, b" gives "a" and "b". An empty list would give
    // one empty item; the callers return before that.
    QStringList items = List.split(QLatin1Char(','));
    for (QString &item : items) {
        if (item.startsWith(QLatin1Char(' ')))
            item.remove(0, 1);
    }
    return items;
}

// A text cached in CalcCacheXML under Section/Key, computed on first use.
template <typename Compute>
QString Cached(const char *Section, const QString &Key, Compute compute)
{
    // The key alone selects the entry, so it must determine the result for as long as the cache
    // lives. An empty result looks the same as a missing one and is computed again each time.
    TXMLItem *entry = Calc().CalcCacheXML.Root()->NamedItem(QLatin1String(Section))->NamedItem(Key);
    if (entry->Text().isEmpty())
        entry->SetText(compute());
    return entry->Text();
}

void AppendList(QString &Target, const QString &Value)
{
    if (!Target.isEmpty())
        Target += QStringLiteral(", ");
    Target += Value;
}

} // namespace

void PriceSettings::TransPrices(double &Price, double &InPrice, int redid, const QString &Object) const
{
    // Tested before the remainder is taken, because % keeps the sign in C++ and a negative
    // category would index outside the table.
    if (redid < 0)
        RefusePrices("redid", redid, Object);
    // For example, 205 gives category 5 and price group 6, while 103 gives category 3, which has
    // no group.
    const int category = redid % 100;
    if (category >= int(CategoryGroups.size()))
        RefusePrices("redid", redid, Object);
    // Only category 0 depends on the model and construction type, so their ranges are checked here
    // alone. The scaled price is then the base for both the cost and the margin below.
    if (category == 0) {
        if (ModelTip < 0 || ModelTip > MaxModelTip)
            RefusePrices("ModelTip", ModelTip, Object);
        if (F < 0 || F > MaxConstrType)
            RefusePrices("F", F, Object);
        const CalcState &state = Calc();
        Price = Price * ModelMargins[size_t(ModelTip)] * state.ShapeCoef * state.MarginCoef *
                ConstrTypePriceCoefs[size_t(F)];
    }
    // Without a group both stay 0, and the price passes through unchanged.
    double d = 0;
    double m = 0;
    if (const int group = CategoryGroups[size_t(category)]; group > 0) {
        d = Calc().GroupPurchaseDiscounts[group];
        m = Calc().GroupMargins[group];
    }
    // A purchase price the catalogue keeps is the cost; only goods without
    // one are costed at their list price less the group's purchase discount.
    if (!(InPrice > 0))
        InPrice = (1 - d / 100) * Price;
    Price = (1 + m / 100) * Price;
}

void TDMr::TransPrices(double &Price, double &InPrice, int redid, const QString &Object) const
{
    Pricing.TransPrices(Price, InPrice, redid, Object);
}

// Returns false, with the row untouched, when the goods cannot be found. Quantity, dimensions and
// id lists are not written here and keep what the row already holds.
bool TDMr::StorePartsInSpisokEx(arrayofmatlist &Spisok, int index, int id, int GIndex, bool CRedID)
{
    TXMLItem *byName = CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
    // With -1 the goods are looked up by id in the second index, which leads by name to a position
    // in the first.
    if (GIndex == -1) {
        TXMLItem *byID = CatalogueCache.Root()->NamedItem(QStringLiteral("2"));
        int at = -1;
        const int found = byID->IndexOfSortedRecord(QStringLiteral("ID"), QString::number(id), at);
        if (found < 0)
            return false;
        TXMLItem *cacheIndex = byID->SubItems(found)->NamedItem(QStringLiteral("Index"));
        // The position found by name is stored back, so later calls for this id skip the search.
        if (cacheIndex->AsInteger() == -1)
            cacheIndex->SetAsInteger(
                byName->IndexOfSortedRecord(QStringLiteral("Name"), Text(byID->SubItems(found), "Name"), at));
        GIndex = cacheIndex->AsInteger();
        if (GIndex == -1)
            return false;
    }
    TXMLItem *element = byName->SubItems(GIndex);
    // The element must be loaded before Goods reads it, since the template index and prices come
    // from there.
    if (element->Tag() == 0 && !element->NamedItem(QStringLiteral("Loaded"))->AsBoolean())
        LoadMatToXML(element->NamedItem(QStringLiteral("ID"))->AsInteger(), element,
                     element->NamedItem(QStringLiteral("RecNo"))->AsInteger());
    const CalcGoods &goods = Objects.Goods(element);
    const matlist &t = TemplateRows.Rows.at(size_t(goods.TemplateIndex));
    matlist &row = Spisok.at(size_t(index));
    const auto &rates = Pricing.CurrencyRates;

    row.cache_index = GIndex;
    row.id = t.id;
    row.prof = t.prof;
    row.weight = t.weight;
    row.recyclers = t.recyclers;
    row.prize = t.prize;
    // Groups outside 1..6 use coefficient 1. Prices 10, 2 and 0 with coefficient 1.5 and rates 1,
    // 90 and 100 give 15 + 270 + 0 = 285.
    if (Pricing.PriceMode == 1) {
        const int group = goods.PriceGroup;
        const double c = group >= 1 && group <= 6 ? Pricing.PriceGroupCoefs[size_t(group - 1)] : 1.0;
        row.prize = goods.Price1 * c * rates[0] + goods.Price2 * c * rates[1] + goods.Price3 * c * rates[2];
    }
    row.inprize = t.inprize;
    // Both prices are converted at the first rate; the PRIZE_1 group then fixes the selling price
    // at 1 and leaves the purchase price converted.
    if (Pricing.PriceMode == 2) {
        // The purchase price is the one cached in memory for the goods row.
        row.prize = goods.GoodPO5 * rates[0];
        row.inprize = t.inprize * rates[0];
        if (goods.MatGroup1 == QLatin1String("PRIZE_1"))
            row.prize = 1;
    }
    row.mat_type = t.mat_type;
    // Otherwise the row keeps the category it already had.
    if (CRedID)
        row.redid = goods.ZGroup;
    row.art = t.art;
    row.edizm = t.edizm;
    row.matgroup = t.matgroup;
    row.matgroup1 = t.matgroup1;
    row.articul = t.articul;
    row.minrec = t.minrec;
    row.offerrem = t.offerrem;
    row.nonstandart = t.nonstandart;
    row.ocname = t.ocname;
    row.ComplList = t.ComplList;
    row.FieldFF = t.FieldFF;
    row.devname = t.devname;
    row.devpriority = t.devpriority;
    row.dtype = t.dtype;
    row.dgroup = goods.MatType == 1 ? 1 : t.dgroup;
    row.dorder = t.dorder;
    row.tn1 = t.tn1;
    row.optorder = t.optorder;
    row.OptL = t.OptL;
    row.OptCT = t.OptCT;
    row.OptCC = t.OptCC;
    row.OptLamAfter = t.OptLamAfter;
    row.OptCCOld = t.OptCCOld;
    // The replacement works on the row's copy, so the template keeps its placeholder for other
    // rows.
    if (row.OptCCOld != 0)
        row.articul.replace(QStringLiteral("[Цвет]"), QString::number(Calc().ColorCode));
    row.npos = t.npos;
    row.nposf = t.nposf;
    row.rzn = t.rzn;
    row.lzn = t.lzn;
    row.KGlass = t.KGlass;
    row.OptNPS = t.OptNPS;
    row.indrec = t.indrec;
    row.color_rule = t.color_rule;
    return true;
}

QString TDMr::GetPTypes(const QString &pid)
{
    if (pid.isEmpty())
        return QString();
    // Names and Directions are parallel lists. Items with no known name or an empty direction are
    // left out, so the result may have fewer entries than pid.
    return Cached("PTypes", pid, [&pid] {
        const ElementRegistry &elements = Calc().CalcElements;
        QString codes;
        for (const QString &item : CommaItems(pid)) {
            const int at = int(elements.Names.indexOf(item));
            if (at >= 0 && !elements.Directions.value(at).isEmpty())
                AppendList(codes, elements.Directions.at(at));
        }
        return codes;
    });
}

QString TDMr::GetNumConstrs(const QString &cid)
{
    if (cid.isEmpty())
        return QString();
    return Cached("NumConstrs", cid, [&cid] {
        TXMLItem *counts = Calc().CellCounts.Root();
        QString numbers;
        for (const QString &item : CommaItems(cid)) {
            // The first and last characters are ignored, the second picks the outer entry and the
            // rest the inner one: "(a12)" reads a, then 12, then Q. Shorter items cannot hold
            // these parts.
            if (item.size() < 3)
                continue;
            const QString copy = counts->NamedItem(item.mid(1, 1))
                                     ->NamedItem(item.mid(2, item.size() - 3))
                                     ->NamedItem(QStringLiteral("Q"))
                                     ->Text();
            if (!copy.isEmpty())
                AppendList(numbers, copy);
        }
        return numbers;
    });
}

// Here index is the last row, counted from 0. Merged rows stay in place with quantity 0 and index
// does not move, so quantities 2, 3, 1 for keys A, B, A become 3, 3, 0.
void TDMr::GroupSpisok(int &index, arrayofmatlist &Spisok)
{
    const auto join = [](QString &Target, const QString &Value) {
        if (!Value.isEmpty())
            Target += QStringLiteral(", ") + Value;
    };
    // Equal keys are equal to each other, so one pass leaves nothing to merge.
    for (int i = 0; i <= index; ++i) {
        matlist &a = Spisok[size_t(i)];
        for (int j = 0; j <= index && a.qty > 0; ++j) {
            matlist &b = Spisok[size_t(j)];
            // Rows with no quantity are passed over, which keeps a row already merged from being
            // added twice. The dimensions are compared exactly, without tolerance.
            if (j == i || b.qty <= 0 || a.prof != b.prof || a.vh != b.vh || a.znach != b.znach || a.a1 != b.a1 ||
                a.a2 != b.a2)
                continue;
            a.qty += b.qty;
            join(a.pid, b.pid);
            join(a.cid, b.cid);
            b.qty = 0;
        }
    }
}
