/*
 * Assigns currencies, margins and price sources to chosen catalogue objects and reposts the goods
 * table in dependency order so that its prices are worked out again. Price rows live in MatPrices,
 * where a helper finds or appends the row by ID and leaves the posting to its caller. Link and
 * duplicate lookups go through the one query wq, which is closed, refilled, read out and closed
 * again, so no result stays open between calls. Both substitute setters and RecalcGoods end by
 * clearing the price cache.
 */
#include "catalogue/pricing_service.h"

#include "catalogue/bulk_values.h"
#include "catalogue/bulk_writer.h"
#include "data/dmc/dmc.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QHash>
#include <QScopeGuard>

#include <optional>

namespace {

const QString IdField = QStringLiteral("ID");

Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

// The object's price row, found or appended (in insert state then).
void EditPriceRow(DataSet &Prices, int ID)
{
    if (Prices.Locate(IdField, ID)) {
        Prices.Edit();
        return;
    }
    Prices.Append();
    F(Prices, "ID").SetAsInteger(ID);
}

QList<int> ColumnOf(DataSet &Query)
{
    QList<int> values;
    for (Query.First(); !Query.Eof(); Query.Next())
        values << Query.Fields().At(0)->AsInteger();
    return values;
}

} // namespace

void CataloguePricing::SetPriceColumn(BulkWriter &Objects, const QList<int> &IDs, const QString &Column, int ID)
{
    DataSet &prices = *FModule.MatPrices;
    Objects.ForEach(IDs, [&](DataSet &Object) {
        const int id = F(Object, "ID").AsInteger();
        // Asked before EditPriceRow, which appends a missing row and so wipes out the difference
        // between an old row and a new one.
        const bool found = prices.Locate(IdField, id);
        EditPriceRow(prices, id);
        // The older cost goes into a new row alone: an existing row keeps its P_IN1, and a null
        // older cost is not turned into 0.
        const Field &older = F(Object, "GoodP_IN");
        if (!found && !older.IsNull())
            F(prices, "P_IN1").SetAsFloat(older.AsFloat());
        prices.FieldByName(Column)->SetAsInteger(ID);
        prices.Post();
    });
}

QList<int> CataloguePricing::SubstitutedOwners(int ID) const
{
    DataSet &query = *FModule.wq;
    // wq is shared with DuplicateArticles, so an earlier result is closed before the text and
    // parameters are replaced.
    query.Close();
    query.SetCommandText(QStringLiteral("select G_PID from links where ztype = 1 and G_ID = :id"));
    query.ClearParams();
    query.SetParam(QStringLiteral("id"), ID);
    query.Open();
    const QList<int> owners = ColumnOf(query);
    query.Close();
    return owners;
}

QStringList CataloguePricing::SetCurrencyFromSubstitute(BulkWriter &Objects, const QList<int> &IDs)
{
    DataSet &prices = *FModule.MatPrices;
    QStringList several;
    Objects.Visit(IDs, [&](DataSet &Object) {
        const int id = F(Object, "ID").AsInteger();
        const QList<int> owners = SubstitutedOwners(id);
        if (owners.isEmpty())
            return;
        // When the owner has no price row these zeros are still written, replacing a currency and
        // margin the object had.
        int currency = 0;
        int margin = 0;
        if (prices.Locate(IdField, owners.first())) {
            currency = F(prices, "C_ID").AsInteger();
            margin = F(prices, "M_ID").AsInteger();
        }
        // The owner's values are already copied out, because this moves prices to the object's own
        // row.
        EditPriceRow(prices, id);
        F(prices, "C_ID").SetAsInteger(currency);
        F(prices, "M_ID").SetAsInteger(margin);
        prices.Post();
        if (owners.size() > 1)
            several << F(Object, "MAT_NAME").AsString();
    });
    ClearPriceCache();
    return several;
}

QStringList CataloguePricing::SetPriceSourceFromSubstitute(BulkWriter &Objects, const QList<int> &IDs)
{
    QStringList several;
    Objects.Visit(IDs, [&](DataSet &Object) {
        const QList<int> owners = SubstitutedOwners(F(Object, "ID").AsInteger());
        if (owners.isEmpty())
            return;
        Object.Edit();
        F(Object, "price_id").SetAsInteger(owners.first());
        if (owners.size() > 1)
            several << F(Object, "MAT_NAME").AsString();
        Object.Post();
        Object.ApplyUpdates(0);
    });
    ClearPriceCache();
    return several;
}

QStringList CataloguePricing::RecalcGoods(const std::function<void(int RecNo)> &Progress)
{
    DataSet &objects = *FModule.goods;
    DataSet &prices = *FModule.MatPrices;
    const QString order = objects.IndexFieldNames();
    objects.SetFiltered(false);
    objects.SetIndexFieldNames(IdField);
    // Price rows are applied once at the end, not after every post.
    const auto afterPost = prices.Events().AfterPost;
    prices.Events().AfterPost = nullptr;
    std::optional<BulkWriter> parked(std::in_place, objects);
    // The lists showing the objects follow once, at the end.
    objects.DisableControls();
    // Runs on return and on a rethrow alike, after the catch block, so the cancels there still
    // happen with AfterPost unset. The optional lets parked end here, before the controls come
    // back, rather than at the close of the function.
    const auto restore = qScopeGuard([&] {
        prices.Events().AfterPost = afterPost;
        parked.reset();
        objects.EnableControls();
        objects.SetIndexFieldNames(order);
        ClearPriceCache();
    });

    QHash<int, int> sources;
    // Posting keeps the order by ID, so each object stays at its record number.
    QHash<int, int> records;
    for (objects.First(); !objects.Eof(); objects.Next()) {
        const int id = F(objects, "ID").AsInteger();
        sources.insert(id, F(objects, "price_id").AsInteger());
        records.insert(id, objects.RecNo());
    }
    QList<int> unpriced;
    // With 7 taking its price from 3 and 3 from nothing, 3 comes before 7, so 7 is priced from a
    // finished value.
    const QList<int> ids = RepricingOrder(sources, &unpriced);
    try {
        for (const int id : ids) {
            // The record number holds under the ID order without a filter, which is why both are
            // set before the first pass.
            objects.SetRecNo(records.value(id));
            // Posting prices the object from its price row and its source.
            objects.Edit();
            objects.Post();
            if (Progress)
                Progress(objects.RecNo());
        }
        objects.ApplyUpdates(0);
        if (prices.Active())
            prices.ApplyUpdates(0);
    } catch (...) {
        // Nothing of a failed run is written.
        if (objects.State() != DataSetState::Browse)
            objects.Cancel();
        if (prices.State() != DataSetState::Browse && prices.Active())
            prices.Cancel();
        // A row still being edited is cancelled above, before the posted but unapplied changes are
        // dropped here.
        objects.CancelUpdates();
        if (prices.Active())
            prices.CancelUpdates();
        throw;
    }
    QStringList names;
    for (const int id : unpriced)
        names << objects.Lookup(IdField, id, QStringLiteral("MAT_NAME")).toString();
    return names;
}

void CataloguePricing::ClearPriceCache()
{
    FModule.PriceCache().Root()->Clear();
}

QStringList CataloguePricing::DuplicateArticles() const
{
    DataSet &query = *FModule.wq;
    query.Close();
    // Grouping by the upper-cased text makes ab1 and AB1 one group of 2, which is reported once as
    // AB1.
    query.SetCommandText(QStringLiteral(
        "select upper(articul) from goods where articul is not null and articul <> '' and upper(articul) <> 'XXX' "
        "group by upper(articul) having count(*) > 1 order by 1"));
    query.ClearParams();
    query.Open();
    QStringList articles;
    for (query.First(); !query.Eof(); query.Next())
        articles << query.Fields().At(0)->AsString();
    query.Close();
    return articles;
}
