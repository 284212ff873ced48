#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class CatalogueSheetReader;
class DataSet;
class TDMC;

// The regions read back from a REGIONS sheet: every region of the catalogue
// is replaced by the sheet's. Each column named like a field of the regions
// table is read, numbers as numbers and the rest as text; the values go into
// the region's fields and, all of them, into its coefficient document DATA.
class RegionRows {
public:
    // Reads the names of row 4 up to the first empty one and every region
    // row below down to the first whose A is empty; the fields are those of
    // the catalogue's regions table. Raises EConfigError for a sheet of
    // another kind or a sheet without a region row.
    RegionRows(const CatalogueSheetReader &Sheet, const DataSet &Regions);

    using Values = QList<QPair<QString, QVariant>>;
    const QList<Values> &Regions() const { return FRegions; }

private:
    QList<Values> FRegions;
};

// Replaces the regions of the module by the rows in one write: a region the
// database refuses leaves every region as it was and raises. The module's
// cached coefficients are read again afterwards.
void ReplaceRegions(const RegionRows &Rows, TDMC &Module);
