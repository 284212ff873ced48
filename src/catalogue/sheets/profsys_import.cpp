/*
 * Turns a profile-system sheet into new records of four tables, in two steps. ReadProfSysSheet
 * finds the blocks and converts their rows without touching a table, so a cell that does not
 * convert stops the import before it has written. ImportProfSysRecords then appends the systems
 * first, because the map of sheet IDs to new IDs must be filled before a profile's key column can
 * be translated. ReadRow and WriteRow get the same column list, so the values of a row match its
 * columns by position.
 */
#include "catalogue/sheets/profsys_import.h"

#include "catalogue/id_lists.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_import.h"
#include "catalogue/sheets/object_sheet.h"
#include "catalogue/sheets/sheet_import.h"
#include "data/dmc/dmc.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QStringList>

namespace {

using Columns = QList<ImportColumn>;

// Column A of a system row is its ID in the sheet's catalogue, column B of
// a profile row its systems; the fixed columns follow.
constexpr int KeyColumnOfSystems = 0;
// The profile column lists below leave out 1 for this reason; column 0, their first entry, also
// decides where a block ends.
constexpr int KeyColumnOfProfiles = 1;

const Columns &SystemColumns()
{
    static const Columns columns = {
        {1, "ProfName", CellRead::Text}, {2, "DSC", CellRead::Text},      {3, "VCUTOFF", CellRead::Number},
        {4, "SV", CellRead::Number},     {5, "MINR", CellRead::Number},   {6, "OR1_ID", CellRead::Object},
        {7, "OR2_ID", CellRead::Object}, {8, "OR3_ID", CellRead::Object}, {9, "OR4_ID", CellRead::Object},
        {10, "OR5_ID", CellRead::Object}, {11, "FFH", CellRead::Number},
    };
    return columns;
}

// Par1 to Par5 are read although ImportProfSysRecords sets them to 0 afterwards, so a cell among
// them that does not convert still stops the reading.
const Columns &MainProfileColumns()
{
    static const Columns columns = {
        {0, "ARTICUL", CellRead::Text},           {2, "PARENTTIP", CellRead::Integer},
        {3, "PARENT1", CellRead::Text},           {4, "PARENT2", CellRead::Text},
        {5, "Par1", CellRead::NumberFromText},    {6, "Par2", CellRead::NumberFromText},
        {7, "Par3", CellRead::NumberFromText},    {8, "Par4", CellRead::NumberFromText},
        {9, "Par5", CellRead::NumberFromText},    {10, "Par6", CellRead::NumberFromText},
        {11, "ORDERID", CellRead::IntegerFromText}, {12, "OR1_ID", CellRead::Object},
        {13, "OR2_ID", CellRead::Object},         {14, "CONSTRTYPES_ID", CellRead::Text},
        {15, "UTypes_ID", CellRead::Text},        {16, "Colors_ID", CellRead::Text},
    };
    return columns;
}

const Columns &SpecialProfileColumns()
{
    static const Columns columns = {
        {0, "NAME", CellRead::Text}, {2, "RaSSH", CellRead::Integer}, {3, "W", CellRead::Number},
        {4, "Opisanie", CellRead::Text}, {5, "Zres", CellRead::Number}, {6, "Zdsc", CellRead::Text},
        {7, "NDef", CellRead::Integer}, {8, "OR_ID", CellRead::Object},
    };
    return columns;
}

const Columns &ExpanderColumns()
{
    static const Columns columns = {
        {0, "NAME", CellRead::Text}, {2, "ALLIGN", CellRead::Integer}, {3, "W", CellRead::Number},
        {4, "ZDSC", CellRead::Text}, {5, "OR_ID", CellRead::Object},
    };
    return columns;
}

// The by-name block of the main profiles is looked for in R to CW.
constexpr int MarkerFirst = 17;
constexpr int MarkerLast = 100;

// End is the empty row itself and is not read; with First equal to End the list is empty. The row
// number is kept with the values because the by-name block of a main profile is read from the
// sheet later, during the import.
QList<ProfSysRow> ReadBlock(const CatalogueSheetReader &Sheet, int First, int End, int KeyColumn,
                            const Columns &Columns)
{
    QList<ProfSysRow> rows;
    for (int row = First; row < End; ++row)
        rows.append({row, Sheet.Text(KeyColumn, row), ReadRow(Sheet, row, Columns)});
    return rows;
}

// A new record of the table with the row's fixed columns; the caller sets
// the rest and applies it.
void AppendRow(DataSet &Data, const QString &Table, const Columns &Columns, const ProfSysRow &Row,
               CatalogueImportRun &Run)
{
    Data.Append();
    Data.FieldByName(QStringLiteral("ID"))->SetAsInteger(Run.Target().ReserveID(Table));
    WriteRow(Data, Columns, Row.Values, Run.Objects());
}

} // namespace

// Each block starts from the end of the one before, so the ends have to be found in this order.
// With systems in rows 3 to 5, E1 is 6, the names row 7 and the first profile row 8; if row 8 is
// empty, E2 is 8 too and the special profiles start at row 10. Filled must turn false at some row,
// as nothing else ends the walk.
ProfSysBlocks FindProfSysBlocks(const std::function<bool(int Row)> &Filled)
{
    const auto end = [&Filled](int First) {
        int row = First;
        while (Filled(row))
            ++row;
        return row;
    };
    ProfSysBlocks blocks;
    blocks.E1 = end(ProfSysBlocks::SystemsFirst);
    blocks.E2 = end(blocks.ProfilesFirst());
    blocks.E3 = end(blocks.SpecialsFirst());
    blocks.E4 = end(blocks.ExpandersFirst());
    return blocks;
}

void SystemIdMap::Add(const QString &SheetID, int NewID)
{
    FEntries.append({SheetID, NewID});
}

// Walks the map and not the list, which gives the order of the sheet. With 7 mapped to 101 and 3
// to 102, both "3,7" and "7,3" give "101,102"; a list without a known ID gives an empty text. A
// sheet ID added twice yields both of its new IDs.
QString SystemIdMap::Translate(const QString &List) const
{
    QStringList ids;
    for (const auto &[sheetID, newID] : FEntries) {
        if (IsListMember(List, sheetID))
            ids << QString::number(newID);
    }
    return ids.join(QLatin1Char(','));
}

ProfSysSheet ReadProfSysSheet(const CatalogueSheetReader &Sheet)
{
    ProfSysSheet read;
    read.Blocks = FindProfSysBlocks([&Sheet](int Row) { return !IsEmptyCell(Sheet.Value(0, Row)); });
    const ProfSysBlocks &blocks = read.Blocks;
    read.Systems = ReadBlock(Sheet, ProfSysBlocks::SystemsFirst, blocks.E1, KeyColumnOfSystems, SystemColumns());
    read.Profiles = ReadBlock(Sheet, blocks.ProfilesFirst(), blocks.E2, KeyColumnOfProfiles, MainProfileColumns());
    read.Specials = ReadBlock(Sheet, blocks.SpecialsFirst(), blocks.E3, KeyColumnOfProfiles, SpecialProfileColumns());
    read.Expanders = ReadBlock(Sheet, blocks.ExpandersFirst(), blocks.E4, KeyColumnOfProfiles, ExpanderColumns());
    for (int column = MarkerFirst; column <= MarkerLast; ++column) {
        if (Sheet.Text(column, blocks.ProfileNames()) == QLatin1String("FIELDS_DATA")) {
            read.ByNameColumn = column + 1;
            break;
        }
    }
    return read;
}

int ImportProfSysRecords(const CatalogueSheetReader &Sheet, const ProfSysSheet &Read, TDMC &Module,
                         CatalogueImportRun &Run)
{
    SystemIdMap map;
    DataSet &systems = *Module.Profsys;
    for (const ProfSysRow &row : Read.Systems) {
        AppendRow(systems, QStringLiteral("profsys"), SystemColumns(), row, Run);
        map.Add(row.Key, systems.FieldByName(QStringLiteral("ID"))->AsInteger());
        Run.Writes().Apply(systems);
    }

    DataSet &profiles = *Module.articuls;
    {
        const AllRecords all(profiles);
        TECXMLParser names;
        if (Read.ByNameColumn >= 0)
            LoadFNamesToXML(Sheet, Read.ByNameColumn, Read.Blocks.ProfileNames(), names);
        for (const ProfSysRow &row : Read.Profiles) {
            // The zeros for Par1 to Par5 come last because both the fixed columns and the by-name
            // block can set these fields.
            AppendRow(profiles, QStringLiteral("articuls"), MainProfileColumns(), row, Run);
            profiles.FieldByName(QStringLiteral("PARENTID"))->SetAsString(map.Translate(row.Key));
            if (Read.ByNameColumn >= 0)
                LoadFValuesToDataSet(Sheet, Read.ByNameColumn, row.Row, profiles, names);
            // Par1 to Par5 never come from a sheet; Par6 does.
            for (const char *par : {"Par1", "Par2", "Par3", "Par4", "Par5"})
                profiles.FieldByName(QString::fromLatin1(par))->SetAsFloat(0);
            Run.Writes().Apply(profiles);
        }
    }

    // These two tables keep their systems in PID and have no by-name block, so one loop fills
    // both. The references stay valid because the column lists are static and Read outlives the
    // call.
    const struct {
        DataSet *Data;
        const char *Table;
        const Columns &Fixed;
        const QList<ProfSysRow> &Rows;
    } details[] = {
        {Module.pricl, "pricl", SpecialProfileColumns(), Read.Specials},
        {Module.Rassh, "rassh", ExpanderColumns(), Read.Expanders},
    };
    for (const auto &detail : details) {
        DataSet &data = *detail.Data;
        const AllRecords all(data);
        for (const ProfSysRow &row : detail.Rows) {
            AppendRow(data, QString::fromLatin1(detail.Table), detail.Fixed, row, Run);
            data.FieldByName(QStringLiteral("PID"))->SetAsString(map.Translate(row.Key));
            Run.Writes().Apply(data);
        }
    }
    // Profiles are not counted: a sheet without systems returns 0 even when profiles were
    // appended.
    return int(Read.Systems.size());
}
