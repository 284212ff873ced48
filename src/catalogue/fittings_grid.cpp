/*
 * Reads and stores the price grid over the catalogue's data sets. The naming functions give the
 * object name under which a limit or cell is kept; LocateObject moves the goods data set to that
 * object, and its ID then leads to the price or link row. Limit reads through ObjectPrice, while
 * Save writes the name, the limits and the cell conditions under one JointApply. Reading moves the
 * current records of the shared data sets as well.
 */
#include "catalogue/fittings_grid.h"

#include "catalogue/bulk_values.h"
#include "data/dmc/dmc.h"
#include "data/joint_apply.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/stored_values.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QScopeGuard>

#include <cmath>

namespace FittingsGrid {

QChar Letter(int Grid)
{
    // Grid 1 gives "a" and grid 5 gives "e"; the number is not checked.
    return QChar(u'a' + (Grid - 1));
}

QString WidthName(int Grid, int Band)
{
    return QStringLiteral("w%1%2").arg(Grid).arg(Band);
}

QString HeightName(int Grid, int Band)
{
    // Grid 1 with band 12 gives "h112". The grid is a single digit, so the names stay distinct.
    return QStringLiteral("h%1%2").arg(Grid).arg(Band);
}

QString CellName(int Grid, int Row, int Column)
{
    // Row and column are padded to two digits: grid 1, row 1, column 5 gives "a0105".
    return Letter(Grid) + QStringLiteral("%1%2").arg(Row, 2, 10, QLatin1Char('0')).arg(Column, 2, 10, QLatin1Char('0'));
}

QStringList LimitNames()
{
    QStringList names;
    for (int g = 1; g <= Grids; ++g) {
        // Bands start at 0 because 8 columns have 9 edges and 12 rows have 13. That makes 22 names
        // a grid and 110 in all.
        for (int j = 0; j <= Columns; ++j)
            names << WidthName(g, j);
        for (int k = 0; k <= Rows; ++k)
            names << HeightName(g, k);
    }
    return names;
}

} // namespace FittingsGrid

namespace {

const QString IdField = QStringLiteral("ID");

} // namespace

bool FittingsGridStore::LocateObject(const QString &Name) const
{
    DataSet &objects = *FModule.goods;
    // A filter could hide the object looked for. It stays off afterwards, and Save switches it on
    // again itself.
    objects.SetFiltered(false);
    return objects.Locate(QStringLiteral("MAT_NAME"), Name, {LocateOption::CaseInsensitive});
}

std::optional<FittingsGridStore::Price> FittingsGridStore::ObjectPrice(const QString &Name) const
{
    DataSet &prices = *FModule.MatPrices;
    if (!prices.Active() || !LocateObject(Name))
        return std::nullopt;
    // Asking for the ID as well makes the answer a list, so a row with an empty P_IN can be told
    // from no row at all.
    const QVariant row = prices.Lookup(IdField, FModule.goods->FieldByName(IdField)->Value(), QStringLiteral("ID;P_IN"));
    if (!row.isValid())
        return std::nullopt;
    const QVariant price = row.toList().at(1);
    if (price.isNull())
        return Price{};
    return Price{true, DecodeStoredValue(price.toDouble())};
}

std::optional<int> FittingsGridStore::Limit(const QString &Name) const
{
    const std::optional<Price> price = ObjectPrice(Name);
    if (!price || !price->Priced)
        return std::nullopt;
    // Rounding, not truncating, keeps a decoded 1199.9999 at 1200.
    return int(std::lround(price->Value));
}

QString FittingsGridStore::FittingsName() const
{
    DataSet &fittings = *FModule.Furn;
    if (!fittings.Active() || fittings.IsEmpty())
        return QString();
    fittings.Last();
    return fittings.FieldByName(QStringLiteral("FURN"))->AsString();
}

void FittingsGridStore::Save(const QString &Name, const QHash<QString, int> &Limits)
{
    using namespace FittingsGrid;
    DataSet &fittings = *FModule.Furn;
    DataSet &objects = *FModule.goods;
    DataSet &links = *FModule.Links;
    DataSet &prices = *FModule.MatPrices;
    // The grid's name, limits and cells span the catalogue and the prices:
    // all of them are stored, or none.
    QList<DataSet *> written{&links};
    // The fittings and the prices may be closed, and then their part of the save is skipped. The
    // links are used without such a test and must be open.
    for (DataSet *data : {&fittings, &prices})
        if (data->Active())
            written << data;
    JointApply writes(written, QStringLiteral("{База данных отказала в записи. Фурнитурная сетка не сохранена, "
                                              "ничего не записано.}"));
    if (fittings.Active() && !fittings.IsEmpty()) {
        fittings.Last();
        EditRecord(fittings, [&] { fittings.FieldByName(QStringLiteral("FURN"))->SetAsString(Name); });
        writes.Apply(fittings);
    }
    // The guard also runs when an exception leaves Save, and since it is declared after writes,
    // the filters are back on before writes is destroyed.
    const auto filterBack = qScopeGuard([&] {
        links.SetFiltered(true);
        objects.SetFiltered(true);
    });
    objects.SetFiltered(false);
    // With its filter on, the link of a cell could be missed and the cell would keep its old
    // condition.
    links.SetFiltered(false);
    if (prices.Active()) {
        for (const QString &limit : LimitNames()) {
            if (!LocateObject(limit) || !prices.Locate(IdField, objects.FieldByName(IdField)->Value()))
                continue;
            const double stored = EncodeStoredValue(Limits.value(limit));
            // The grid reads its limits back from P_IN: both hold the limit.
            EditRecord(prices, [&] {
                prices.FieldByName(QStringLiteral("P_IN1"))->SetAsFloat(stored);
                prices.FieldByName(QStringLiteral("P_IN"))->SetAsFloat(stored);
            });
            writes.Apply(prices);
        }
    }
    for (int g = 1; g <= Grids; ++g) {
        for (int k = 1; k <= Rows; ++k) {
            for (int j = 1; j <= Columns; ++j) {
                if (!LocateObject(CellName(g, k, j)))
                    continue;
                if (!links.Locate(QStringLiteral("G_ID"), objects.FieldByName(IdField)->Value()))
                    continue;
                // A cell lies between two neighbouring limits each way: "a0105" takes its widths
                // from w14 and w15 and its heights from h10 and h11.
                EditRecord(links, [&] {
                    links.FieldByName(QStringLiteral("ConfExpr"))
                        ->SetAsString(FittingsCellCondition(
                            Limits.value(WidthName(g, j - 1)), Limits.value(WidthName(g, j)),
                            Limits.value(HeightName(g, k - 1)), Limits.value(HeightName(g, k))));
                });
                writes.Apply(links);
            }
        }
    }
    // Commit comes after the last cell, so an exception from any earlier step leaves Save without
    // reaching it.
    writes.Commit();
}
