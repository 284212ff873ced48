#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class TDMC;

// The fittings price grid kept in the catalogue: five grids ("a" to "e") of
// 12 height bands by 8 width bands. A band limit is the price of the object
// named like its spin edit ("w11", "h112"); a cell is the object named by
// the grid's letter, the height band and the width band in two digits
// ("a0105"), picked by the condition of the link that holds it.
namespace FittingsGrid {

constexpr int Grids = 5;
constexpr int Rows = 12;
constexpr int Columns = 8;

QChar Letter(int Grid); // 1 to 5
QString WidthName(int Grid, int Band);  // "w" grid band; band 0 the lower edge
QString HeightName(int Grid, int Band); // "h" grid band
QString CellName(int Grid, int Row, int Column);
// Every band limit's name, grid by grid, widths then heights.
QStringList LimitNames();

} // namespace FittingsGrid

// Reads and stores the grid over the catalogue data module; the objects'
// filter is switched off.
class FittingsGridStore {
public:
    explicit FittingsGridStore(TDMC &Module) : FModule(Module) {}

    // The in-price of the object of that name (letter case ignored): none
    // when there is no such object or it has no price row, an empty price
    // as 0 with Priced false.
    struct Price {
        bool Priced = false;
        double Value = 0;
    };
    std::optional<Price> ObjectPrice(const QString &Name) const;
    // The stored limit of that name rounded to a whole number; none when
    // nothing is stored.
    std::optional<int> Limit(const QString &Name) const;
    // The fittings system the grid prices: the last fittings record's name.
    QString FittingsName() const;

    // Stores the name, each limit that has its object with a price row (as
    // its purchase price in the first currency and as the price the grid
    // reads back), and the condition of the first link that holds each cell
    // object. Limits missing from the map count as 0. All of it is stored or,
    // when the database refuses a row, none of it.
    void Save(const QString &Name, const QHash<QString, int> &Limits);

private:
    bool LocateObject(const QString &Name) const;
    TDMC &FModule;
};
