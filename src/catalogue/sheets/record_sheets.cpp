/*
 * Writes the catalogue tables out as sheets and reads a LINK sheet back. Most sheets with a kind
 * marker follow one path: set the kind, write the headers, then write one row per record through
 * the column tables and the generic field writer. Where a sheet ends with an object block, the
 * names behind its records are gathered into Names during that same pass, and the block goes below
 * the last row once they are complete. The row counter joins these steps: it starts on the header
 * row and is raised before each write, so it holds the last row used. The price and rate sheets
 * carry no kind and have their headers in the first row.
 */
#include "catalogue/sheets/record_sheets.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/sheet_columns.h"
#include "data/dmc/dmc.h"
#include "data/regions_key.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/stored_values.h"
#include "platform/dataset/field.h"

#include <QScopeGuard>

namespace {

// Rows of the sheets with a kind marker: headers in row 3, records below.
constexpr int LabelRow = 2;
// Counted from 0, so this is row 4 on screen and records start in row 5. RegionRows looks for the
// field names in this same row, so the two must move together.
constexpr int NameRow = 3;

// The record rows of the sheets without a generic header row.
constexpr int HeaderRow = 2;

using ColumnList = QList<FixedColumn>;

// The position of an entry is its sheet column, and each entry gives the header, the field it is
// taken from and how the cell is written. Header and field often differ: here the column headed
// NAME comes from the field FURN. Reordering entries moves the columns of the sheet.
const ColumnList &FurnColumns()
{
    static const ColumnList columns = {{"NAME", "FURN", ColumnCell::Text}, {"ORNAME", "ORName", ColumnCell::Text}};
    return columns;
}

// FIELDS_DATA has no field behind it: as a Literal it repeats its own header in every record row.
// It stands last, in column 7 counted from 0, directly before the generic block that
// WritePanesSheet starts at column 8.
const ColumnList &PaneColumns()
{
    static const ColumnList columns = {
        {"NAME", "NAME", ColumnCell::Text},        {"W", "W", ColumnCell::Integer},
        {"QS", "QS", ColumnCell::Integer},         {"GROUP", "ZGROUP", ColumnCell::Text},
        {"REM", "ZREM", ColumnCell::Text},         {"ORNAME", "ORName", ColumnCell::Text},
        {"PID", "PID", ColumnCell::Text},          {"FIELDS_DATA", nullptr, ColumnCell::Literal},
    };
    return columns;
}

// Built in three steps to keep the column order: 20 entries up to ORNAME, then GP6 to GP20, then
// the last 9. That makes 44 columns, so the generic block of WriteKomplSheet starts at column 44
// counted from 0. An entry added here shifts that block by itself, because its start is taken from
// the list's size.
const ColumnList &KomplColumns()
{
    static const ColumnList columns = [] {
        ColumnList list = {
            {"NAME", "NAME", ColumnCell::Text},       {"DSC", "ZDESC", ColumnCell::Text},
            {"OPT", "MAT", ColumnCell::Text},         {"TIP", "TIP", ColumnCell::Integer},
            {"MAXL", "MAXL", ColumnCell::Rounded},    {"MAXW", "MAXW", ColumnCell::Rounded},
            {"RED", "DEMONT", ColumnCell::Double},    {"KONF", "SKSSize", ColumnCell::Text},
            {"SKP", "SKP", ColumnCell::Integer},      {"WS", "WSIZES", ColumnCell::Text},
            {"DV", "DEFVALUES", ColumnCell::Text},    {"SNAME1", "SNAME1", ColumnCell::Text},
            {"SNAME2", "SNAME2", ColumnCell::Text},   {"SNAME3", "SNAME3", ColumnCell::Text},
            {"GP1", "GP1", ColumnCell::Integer},      {"GP2", "GP2", ColumnCell::Integer},
            {"GP3", "GP3", ColumnCell::Integer},      {"GP4", "GP4", ColumnCell::Integer},
            {"GP5", "GP5", ColumnCell::Integer},      {"ORNAME", "ORName", ColumnCell::Text},
        };
        // A column entry holds plain character pointers, not copies, so the generated names need
        // an owner that lives as long as the column list. A local list would leave the GP6 to GP20
        // entries pointing at freed memory.
        static const QList<QByteArray> groups = [] {
            QList<QByteArray> names;
            for (int group = 6; group <= 20; ++group)
                names << "GP" + QByteArray::number(group);
            return names;
        }();
        for (const QByteArray &group : groups)
            list.append({group.constData(), group.constData(), ColumnCell::Integer});
        list += ColumnList{
            {"CUP1", "CUP1", ColumnCell::Text},        {"CUP2", "CUP2", ColumnCell::Text},
            {"CUP3", "CUP3", ColumnCell::Text},        {"IMG", "IMG", ColumnCell::Hex},
            {"UPARAMS", "KUParams", ColumnCell::Hex},  {"SORTID", "SORTID", ColumnCell::Integer},
            {"MQ", "MQTY", ColumnCell::Double},        {"MP", "MPERCENT", ColumnCell::Double},
            {"ML", "MLENGTH", ColumnCell::Double},
        };
        return list;
    }();
    return columns;
}

const ColumnList &SystemColumns()
{
    static const ColumnList columns = {
        {"ID", "ID", ColumnCell::Integer},          {"NAME", "ProfName", ColumnCell::Text},
        {"DSC", "DSC", ColumnCell::Text},           {"SP", "VCUTOFF", ColumnCell::Double},
        {"VS", "SV", ColumnCell::Double},           {"MINR", "MINR", ColumnCell::Double},
        {"ORNAME1", "ORName1", ColumnCell::Text},   {"ORNAME2", "ORName2", ColumnCell::Text},
        {"ORNAME3", "ORName3", ColumnCell::Text},   {"ORNAME4", "ORName4", ColumnCell::Text},
        {"ORNAME5", "ORName5", ColumnCell::Text},   {"FFH", "FFH", ColumnCell::Double},
    };
    return columns;
}

// FIELDS_DATA closes the 18 fixed columns and repeats its header in each record row. This is the
// one detail table of the PROFSYS sheet that is written with a generic block, which begins right
// after it.
const ColumnList &MainProfileColumns()
{
    static const ColumnList columns = {
        {"NAME", "ARTICUL", ColumnCell::Text},
        {"PID", "PARENTID", ColumnCell::Text},
        {"TIP", "PARENTTIP", ColumnCell::Integer},
        {"P1", "PARENT1", ColumnCell::Text},
        {"P2", "PARENT2", ColumnCell::Text},
        {"PAR1", "Par1", ColumnCell::Double},
        {"PAR2", "Par2", ColumnCell::Double},
        {"PAR3", "Par3", ColumnCell::Double},
        {"PAR4", "Par4", ColumnCell::Double},
        {"PAR5", "Par5", ColumnCell::Double},
        {"PAR6", "Par6", ColumnCell::Double},
        {"ORDERID", "ORDERID", ColumnCell::Integer},
        {"ORNAME1", "ORName1", ColumnCell::Text},
        {"ORNAME2", "ORName2", ColumnCell::Text},
        {"CONSTRUCTIONS_ID", "CONSTRTYPES_ID", ColumnCell::Text},
        {"UTYPES_ID", "UTypes_ID", ColumnCell::Text},
        {"COLORS_ID", "Colors_ID", ColumnCell::Text},
        {"FIELDS_DATA", nullptr, ColumnCell::Literal},
    };
    return columns;
}

const ColumnList &SpecialProfileColumns()
{
    static const ColumnList columns = {
        {"NAME", "NAME", ColumnCell::Text}, {"PID", "PID", ColumnCell::Text},     {"IR", "RaSSH", ColumnCell::Integer},
        {"W", "W", ColumnCell::Double},     {"ZID", "Opisanie", ColumnCell::Text}, {"REZ", "Zres", ColumnCell::Double},
        {"DSC", "Zdsc", ColumnCell::Text},  {"NDEF", "NDef", ColumnCell::Integer}, {"ORNAME", "ORName", ColumnCell::Text},
    };
    return columns;
}

const ColumnList &ExpanderColumns()
{
    static const ColumnList columns = {
        {"NAME", "NAME", ColumnCell::Text}, {"PID", "PID", ColumnCell::Text},  {"IR", "ALLIGN", ColumnCell::Integer},
        {"W", "W", ColumnCell::Double},     {"DSC", "ZDSC", ColumnCell::Text}, {"ORNAME", "ORName", ColumnCell::Text},
    };
    return columns;
}

// A field the data set does not have reads as empty text instead of raising, so callers can pass
// the result straight to AddName, which drops it.
QString Text(const DataSet &Data, const char *Field)
{
    // The parameter is named Field as well and hides the type, so the class keyword is needed to
    // name the type here.
    const class Field *field = Data.FindField(QString::fromLatin1(Field));
    return field ? field->AsString() : QString();
}

// Keeps the order in which names are first met and skips empty ones and exact repeats. The
// comparison is case-sensitive, so names that differ only in case are both kept.
void AddName(QStringList &Names, const QString &Name)
{
    if (!Name.isEmpty() && !Names.contains(Name))
        Names.append(Name);
}

// The generated names of the current record, asked with the record in edit
// state; the edit is cancelled after.
void AddGeneratedNames(QStringList &Names, RecordKind Kind, DataSet &Data, const RecordSheetHooks &Hooks)
{
    if (!Hooks.GeneratedNames)
        return;
    Data.Edit();
    // Cancelling through a scope guard also covers a hook that throws: the record leaves edit
    // state and whatever the hook changed in it is dropped. Callers can therefore write the same
    // record to the sheet before or after this call.
    const auto cancel = qScopeGuard([&Data] { Data.Cancel(); });
    for (const QString &name : Hooks.GeneratedNames(Kind, Data))
        AddName(Names, name);
}

// Visits the records of the bookmarks in order.
void ForRows(DataSet &Data, const QList<Bookmark> &Rows, const std::function<void()> &Visit)
{
    // Each step goes to its own bookmark, so a visit may move the cursor without upsetting the
    // loop. The cursor is not put back afterwards and stays wherever the last visit left it.
    for (const Bookmark bookmark : Rows) {
        if (!Data.BookmarkValid(bookmark))
            continue;
        Data.GotoBookmark(bookmark);
        Visit();
    }
}

// The object block of the names below the last row, over every object.
void WriteBlock(CatalogueSheet &Sheet, TDMC &Module, int LastRow, QStringList &Names, bool WithSubstitutions,
                const ObjectBlockHooks &Hooks)
{
    // Both guards are set up before the object catalogue that reads these two tables. They are
    // also destroyed after it, since locals go in reverse order, so the tables show every record
    // for as long as the catalogue is in use.
    const AllRecords goods(*Module.goods);
    const AllRecords links(*Module.Links);
    const ObjectCatalogue objects(*Module.goods, *Module.Links);
    WriteObjectBlock(Sheet, LastRow, Names, WithSubstitutions, objects, Hooks);
}

// A block of records under its header: fixed columns, then the generic
// block of the table from the next column when Generic. Returns the last
// row written.
int WriteRecordBlock(CatalogueSheet &Sheet, int HeaderAt, DataSet &Data, const ColumnList &Columns, bool Generic,
                     const std::function<bool()> &Take)
{
    Sheet.SetHeaders(0, HeaderAt, FixedHeaders(Columns));
    if (Generic)
        ExportDSFieldNames(Sheet, int(Columns.size()), HeaderAt, Data, false);
    int row = HeaderAt;
    // Without a Take function the block consists of its header alone, and the header's row is
    // returned as the last one written.
    if (!Take)
        return row;
    for (Data.First(); !Data.Eof(); Data.Next()) {
        // Take is asked before the row number is raised, so refused records leave no gap in the
        // block. It may also do work on the current record, as WriteProfSysSheet does when it
        // collects names there.
        if (!Take())
            continue;
        WriteFixedRow(Sheet, ++row, Data, Columns);
        if (Generic)
            ExportDSFieldValues(Sheet, int(Columns.size()), row, Data);
    }
    // When no record was taken this is still the header row, so a caller can place the next block
    // relative to it in either case.
    return row;
}

// Whether a list of systems ("3,7,12") names one of the IDs.
bool ListsSystem(const QString &List, const QList<int> &Systems)
{
    // Commas are put around the list and around each ID so that only whole numbers match. With
    // "3,7,12" the text searched is ",3,7,12,": ID 7 is found as ",7,", while ID 2 is not found
    // inside 12. A list with spaces after its commas would not match, and an empty list names no
    // system.
    const QString list = QStringLiteral(",") + List + QStringLiteral(",");
    for (const int id : Systems) {
        if (list.contains(QStringLiteral(",") + QString::number(id) + QStringLiteral(",")))
            return true;
    }
    return false;
}

} // namespace

// The record rows hold nothing but the generic block, which starts in the first column. Labels and
// field names come from the same data set as the values, so the three line up column by column.
void WriteLamTypesSheet(CatalogueSheet &Sheet, DataSet &LamTypes, const QList<Bookmark> &Rows)
{
    Sheet.SetKind(QStringLiteral("LAMTYPES"));
    ExportDSFieldNames(Sheet, 0, LabelRow, LamTypes, true);
    ExportDSFieldNames(Sheet, 0, NameRow, LamTypes, false);
    int row = NameRow;
    ForRows(LamTypes, Rows, [&] { ExportDSFieldValues(Sheet, 0, ++row, LamTypes); });
}

void WriteRegionsSheet(CatalogueSheet &Sheet, DataSet &Regions)
{
    Sheet.SetKind(QStringLiteral("REGIONS"));
    QList<const Field *> fields;
    QStringList labels, names;
    // The coefficients live in the region's tree, not in a column the list
    // shows; they go out with the region all the same, so that a sheet
    // brings them back.
    for (const auto &field : Regions.Fields()) {
        // Coefficients are calculated fields whose names IsRegionCoefficient accepts. They pass
        // even when hidden, while other hidden fields are left out.
        const bool coefficient =
            field->Kind() == FieldKind::Calculated && IsRegionCoefficient(field->FieldName());
        if (!field->Visible() && !coefficient)
            continue;
        fields << field.get();
        labels << field->DisplayLabel();
        names << field->FieldName();
    }
    Sheet.SetHeaders(0, LabelRow, labels);
    Sheet.SetHeaders(0, NameRow, names);
    int row = NameRow;
    for (Regions.First(); !Regions.Eof(); Regions.Next()) {
        ++row;
        for (int i = 0; i < fields.size(); ++i) {
            const Field &field = *fields.at(i);
            // A lookup field goes out as the text it shows even when its type is numeric. Other
            // numeric fields become number cells, with null written as 0, so a null and a true 0
            // look the same in the sheet.
            if (field.Kind() != FieldKind::Lookup && IsNumberType(field.DataType()))
                Sheet.SetNumber(i, row, field.IsNull() ? 0.0 : field.AsFloat());
            else
                Sheet.SetText(i, row, field.AsString());
        }
        // The last argument is the index of the last column, which would be -1 if no field had
        // been chosen.
        if (!fields.isEmpty())
            Sheet.Borders(0, row, int(fields.size()) - 1);
    }
}

// Column A receives the field FURN. For each record the generated names are collected first and
// its own ORName after them, and that order carries over into Names. The object block can only be
// written once every row has been visited, because it needs both the full list and the last row.
void WriteFurnSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                    const RecordSheetHooks &Hooks)
{
    Names.clear();
    DataSet &furn = *Module.Furn;
    Sheet.SetKind(QStringLiteral("FURNSYS"));
    Sheet.SetHeaders(0, HeaderRow, FixedHeaders(FurnColumns()));
    int row = HeaderRow;
    ForRows(furn, Rows, [&] {
        WriteFixedRow(Sheet, ++row, furn, FurnColumns());
        AddGeneratedNames(Names, RecordKind::Furn, furn, Hooks);
        AddName(Names, Text(furn, "ORName"));
    });
    WriteBlock(Sheet, Module, row, Names, true, Hooks.Block);
}

// Only the records' own ORName references are collected here; the generated names hook is not
// asked. Fixed columns and generic block share one row, so the header and value calls must both
// start the generic part at the size of the fixed list.
void WritePanesSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                     const RecordSheetHooks &Hooks)
{
    Names.clear();
    DataSet &panes = *Module.PaneTypes;
    Sheet.SetKind(QStringLiteral("PANETYPES"));
    Sheet.SetHeaders(0, HeaderRow, FixedHeaders(PaneColumns()));
    ExportDSFieldNames(Sheet, int(PaneColumns().size()), HeaderRow, panes, false);
    int row = HeaderRow;
    ForRows(panes, Rows, [&] {
        WriteFixedRow(Sheet, ++row, panes, PaneColumns());
        ExportDSFieldValues(Sheet, int(PaneColumns().size()), row, panes);
        AddName(Names, Text(panes, "ORName"));
    });
    WriteBlock(Sheet, Module, row, Names, true, Hooks.Block);
}

// Combines what the two sheets above do separately: a generic block beside the fixed columns, and
// generated names as well as the record's own ORName.
void WriteKomplSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                     const RecordSheetHooks &Hooks)
{
    Names.clear();
    DataSet &kompl = *Module.kompl;
    Sheet.SetKind(QStringLiteral("KOMPL"));
    Sheet.SetHeaders(0, HeaderRow, FixedHeaders(KomplColumns()));
    ExportDSFieldNames(Sheet, int(KomplColumns().size()), HeaderRow, kompl, false);
    int row = HeaderRow;
    ForRows(kompl, Rows, [&] {
        WriteFixedRow(Sheet, ++row, kompl, KomplColumns());
        ExportDSFieldValues(Sheet, int(KomplColumns().size()), row, kompl);
        AddGeneratedNames(Names, RecordKind::Kompl, kompl, Hooks);
        AddName(Names, Text(kompl, "ORName"));
    });
    WriteBlock(Sheet, Module, row, Names, true, Hooks.Block);
}

// The systems have to be written first, because the IDs collected on the way decide which detail
// rows belong on the sheet. Three detail blocks follow, each under its own header, and then the
// object block for the names gathered from all four tables.
void WriteProfSysSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                       bool WithSubstitutions, const RecordSheetHooks &Hooks)
{
    Names.clear();
    DataSet &systems = *Module.Profsys;
    Sheet.SetKind(QStringLiteral("PROFSYS"));
    Sheet.SetHeaders(0, HeaderRow, FixedHeaders(SystemColumns()));
    int row = HeaderRow;
    QList<int> exported;
    ForRows(systems, Rows, [&] {
        exported << systems.FieldByName(QStringLiteral("ID"))->AsInteger();
        WriteFixedRow(Sheet, ++row, systems, SystemColumns());
        AddGeneratedNames(Names, RecordKind::ProfSys, systems, Hooks);
        for (const char *reference : {"ORName1", "ORName2", "ORName3", "ORName4", "ORName5"})
            AddName(Names, Text(systems, reference));
    });

    // The detail tables show every row from now on.
    struct Detail {
        // The column lists are held by reference. That is sound because each one is a function
        // static that outlives this table.
        DataSet *Data;
        const ColumnList &Columns;
        const char *Systems;
        QList<const char *> References;
        RecordKind Kind;
        bool Generic;
    };
    const QList<Detail> details = {
        {Module.articuls, MainProfileColumns(), "PARENTID", {"ORName1", "ORName2"}, RecordKind::Articul, true},
        {Module.pricl, SpecialProfileColumns(), "PID", {"ORName"}, RecordKind::Pricl, false},
        {Module.Rassh, ExpanderColumns(), "PID", {"ORName"}, RecordKind::Rassh, false},
    };
    for (const Detail &detail : details) {
        DataSet &data = *detail.Data;
        data.DisableControls();
        const EnableControlsOnExit enable(data);
        // A filter left on would hide rows of the exported systems, so the choice is made by
        // ListsSystem alone.
        data.SetFiltered(false);
        // Adding 2 leaves one empty row between blocks. With two systems in rows 3 and 4, counted
        // from 0, row 5 stays empty and the main profile header goes into row 6. If no main
        // profile is taken, the next header follows in row 8.
        row = WriteRecordBlock(Sheet, row + 2, data, detail.Columns, detail.Generic, [&] {
            // The system test comes before any name is collected, so details of other systems add
            // nothing to the object block.
            if (!ListsSystem(Text(data, detail.Systems), exported))
                return false;
            for (const char *reference : detail.References)
                AddName(Names, Text(data, reference));
            AddGeneratedNames(Names, detail.Kind, data, Hooks);
            return true;
        });
    }
    WriteBlock(Sheet, Module, row, Names, WithSubstitutions, Hooks.Block);
}

// There are no records above the block, so it is placed relative to row 0. Names is not emptied
// here, unlike in the record sheets, because it is the input.
void WriteObjectSheet(CatalogueSheet &Sheet, TDMC &Module, QStringList &Names, const ObjectBlockHooks &Hooks)
{
    Sheet.SetKind(QStringLiteral("OBJECT"));
    WriteBlock(Sheet, Module, 0, Names, true, Hooks);
}

void WritePricesSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows,
                      const std::function<void()> &Step)
{
    // Four columns have no field: WriteFixedRow leaves them as empty text. The first is filled
    // with the folder name and columns 7 to 9 with the prices, so those indexes must follow any
    // change to this list.
    static const ColumnList columns = {
        {"Раздел", nullptr, ColumnCell::Text},
        {"Артикул", "ARTICUL", ColumnCell::Text},
        {"Наименование", "MAT_NAME", ColumnCell::Text},
        {"Валюта", "CurrencyName", ColumnCell::Text},
        {"Наценка", "MarginsName", ColumnCell::Text},
        {"Ед.изм.", "EDIZM", ColumnCell::Text},
        {"Отход", "MAT_Recyclers", ColumnCell::Double},
        {"Грн.", nullptr, ColumnCell::Text},
        {"USD", nullptr, ColumnCell::Text},
        {"EURO", nullptr, ColumnCell::Text},
        {"IN", "INP", ColumnCell::Double},
        {"OUT", "GoodP_o5", ColumnCell::Double},
        {"ID", "ID", ColumnCell::Integer},
        {"Вес", "MAT_WEIGHT", ColumnCell::Double},
    };
    Sheet.SetHeaders(0, 0, FixedHeaders(columns));
    DataSet &goods = *Module.goods;
    DataSet &prices = *Module.MatPrices;
    int row = 0;
    ForRows(goods, Rows, [&] {
        // Called ahead of the type test, so rows that are then left out of the sheet still count
        // as a step.
        if (Step)
            Step();
        if (goods.FieldByName(QStringLiteral("Mat_type"))->AsFloat() == 0)
            return;
        WriteFixedRow(Sheet, ++row, goods, columns);
        // The folder is looked up by the object's PID in the folder table. If there is no such
        // folder, the cell ends up as empty text.
        const QVariant folder = Module.goodcat_copy->Lookup(QStringLiteral("ID"), goods.FieldByName(QStringLiteral("PID"))->Value(),
                                                            QStringLiteral("NAME"));
        Sheet.SetText(0, row, folder.toString());
        const int id = goods.FieldByName(QStringLiteral("ID"))->AsInteger();
        // An object without a price record, or with the price table closed, keeps the three empty
        // cells already written.
        if (prices.Active() && prices.Locate(QStringLiteral("ID"), id)) {
            for (int i = 0; i < 3; ++i) {
                // P_IN1 goes to column 7, P_IN2 to 8 and P_IN3 to 9. A price that is null, or
                // whose field is absent, leaves its cell empty instead of showing 0.
                const Field *price = prices.FindField(QStringLiteral("P_IN") + QString::number(i + 1));
                if (price && !price->IsNull())
                    Sheet.SetNumber(7 + i, row, DecodeStoredValue(price->AsFloat()));
            }
        }
    });
}

void WriteRatesSheet(CatalogueSheet &Sheet, DataSet &Currency, const std::function<void()> &Step)
{
    QStringList headers = {QStringLiteral("ID"), QStringLiteral("Наименование")};
    for (const char *rate : {"C1C", "C2C", "C3C", "O1C", "O2C", "O3C"})
        headers << Currency.FieldByName(QString::fromLatin1(rate))->DisplayLabel();
    Sheet.SetHeaders(0, 0, headers);
    const QStringList rates = {QStringLiteral("C1C"),  QStringLiteral("C2C"),  QStringLiteral("C3C"),
                               QStringLiteral("O1CC"), QStringLiteral("O2CC"), QStringLiteral("O3CC")};
    int row = 0;
    for (Currency.First(); !Currency.Eof(); Currency.Next()) {
        ++row;
        Sheet.SetText(0, row, Currency.FieldByName(QStringLiteral("ID"))->AsString());
        Sheet.SetText(1, row, Currency.FieldByName(QStringLiteral("NAME"))->AsString());
        for (int i = 0; i < rates.size(); ++i) {
            const double rate = Currency.FieldByName(rates.at(i))->AsFloat();
            if (rate == 0)
                Sheet.SetText(2 + i, row, QString());
            else
                Sheet.SetNumber(2 + i, row, rate);
        }
        // Two leading columns and six rates fill columns 0 to 7.
        Sheet.Borders(0, row, 7);
        if (Step)
            Step();
    }
}

// The column order here is the one ReadLinkSheet relies on. The cursor runs through the whole data
// set, so controls are switched off for the loop and the guard turns them on again even when a
// write throws.
void WriteLinkSheet(CatalogueSheet &Sheet, DataSet &Links)
{
    Sheet.SetKind(QStringLiteral("LINK"));
    Sheet.SetHeaders(0, HeaderRow,
                     {QStringLiteral("OBJECT"), QStringLiteral("PARAMS"), QStringLiteral("COND"), QStringLiteral("REM")});
    int row = HeaderRow;
    Links.DisableControls();
    const EnableControlsOnExit enable(Links);
    for (Links.First(); !Links.Eof(); Links.Next()) {
        ++row;
        int column = 0;
        for (const char *field : {"GoodName", "Params", "ConfExpr", "ZREM"})
            Sheet.SetText(column++, row, Text(Links, field));
        Sheet.Generic(0, row, 3);
    }
}

// The kind is checked before any cell is used. The first link is read from the row below the
// headers, and a sheet with no links gives an empty list rather than an error.
QList<SheetLink> ReadLinkSheet(const CatalogueSheetReader &Sheet)
{
    if (Sheet.Kind() != QLatin1String("LINK"))
        throw EConfigError(QStringLiteral("{Файл не является файлом экспорта линков!}"));
    QList<SheetLink> links;
    for (int row = HeaderRow + 1; !Sheet.Text(0, row).isEmpty(); ++row)
        links.append({Sheet.Text(0, row), Sheet.Text(1, row), Sheet.Text(2, row), Sheet.Text(3, row)});
    return links;
}
