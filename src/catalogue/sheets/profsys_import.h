#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class CatalogueImportRun;
class CatalogueSheetReader;
class TDMC;

// A profile-system sheet: the systems from row 4, then the main profiles,
// the special profiles and the expanders, each block ending at the first
// row whose column A is empty, and the object block below them. Rows are
// 0-based.
struct ProfSysBlocks {
    static constexpr int SystemsFirst = 3;
    // The empty rows that end the four blocks.
    int E1 = SystemsFirst;
    int E2 = 0;
    int E3 = 0;
    int E4 = 0;

    // The main profiles' names row of their by-name block.
    int ProfileNames() const { return E1 + 1; }
    int ProfilesFirst() const { return E1 + 2; }
    int SpecialsFirst() const { return E2 + 2; }
    int ExpandersFirst() const { return E3 + 2; }
    int FirstObjectRow() const { return E4 + 3; }
};

// Walks the blocks; Filled tells whether a row's column A holds anything.
ProfSysBlocks FindProfSysBlocks(const std::function<bool(int Row)> &Filled);

// The systems of one import: the ID each had in the sheet's catalogue and
// the ID it received here, in sheet order.
class SystemIdMap {
public:
    void Add(const QString &SheetID, int NewID);

    // A comma list of the sheet's system IDs as the new IDs: in the order of
    // the sheet's systems, members only when enclosed in commas exactly as
    // stored ("7, 3" does not list 3); IDs of systems not in the sheet drop.
    QString Translate(const QString &List) const;

private:
    QList<QPair<QString, int>> FEntries;
};

// One record row of the sheet, converted: its fixed columns (object
// references as names) and its key column as text: a system's ID in the
// sheet's catalogue, a profile's list of those IDs.
struct ProfSysRow {
    int Row = 0;
    QString Key;
    QVariantList Values;
};

// The records of a profile-system sheet, converted whole before anything is
// written.
struct ProfSysSheet {
    ProfSysBlocks Blocks;
    QList<ProfSysRow> Systems;
    QList<ProfSysRow> Profiles;
    QList<ProfSysRow> Specials;
    QList<ProfSysRow> Expanders;
    // The first column of the main profiles' by-name block: the one after
    // the "FIELDS_DATA" marker of their names row; -1 without a marker.
    int ByNameColumn = -1;
};

// Reads the blocks and converts their rows. A number-from-text or
// integer-from-text cell that does not convert (an empty one included)
// raises EConvertError naming the cell.
ProfSysSheet ReadProfSysSheet(const CatalogueSheetReader &Sheet);

// Appends every system and profile of the sheet as a new record with a new
// ID in the run's writes: profiles name their systems by the new IDs, main
// profiles take their by-name block and keep Par1 to Par5 at 0; object
// references are found among the run's objects. Returns the number of
// systems.
int ImportProfSysRecords(const CatalogueSheetReader &Sheet, const ProfSysSheet &Read, TDMC &Module,
                         CatalogueImportRun &Run);
