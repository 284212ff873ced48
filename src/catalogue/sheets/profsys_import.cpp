#include "catalogue/sheets/profsys_import.h"

#include "catalogue/id_lists.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_sheet.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/office/calc_helpers.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QStringList>

#include <cmath>

namespace {

// How a column's cell converts.
enum class Cell {
    Text,
    Number,
    Integer,         // the number rounded, halves to even
    IntegerFromText, // the text as a whole number; anything else fails
    NumberFromText,  // the text as a number; anything else fails
    Object,          // the name of an object
    Systems,         // a list of the sheet's systems
    SheetID,         // a system's ID in the sheet's catalogue
};

struct Column {
    const char *Field;
    Cell Mode;
};

using Columns = QList<Column>;

const Columns &SystemColumns()
{
    static const Columns columns = {
        {"ID", Cell::SheetID}, {"ProfName", Cell::Text}, {"DSC", Cell::Text},     {"VCUTOFF", Cell::Number},
        {"SV", Cell::Number},  {"MINR", Cell::Number},   {"OR1_ID", Cell::Object}, {"OR2_ID", Cell::Object},
        {"OR3_ID", Cell::Object}, {"OR4_ID", Cell::Object}, {"OR5_ID", Cell::Object}, {"FFH", Cell::Number},
    };
    return columns;
}

const Columns &MainProfileColumns()
{
    static const Columns columns = {
        {"ARTICUL", Cell::Text},          {"PARENTID", Cell::Systems},      {"PARENTTIP", Cell::Integer},
        {"PARENT1", Cell::Text},          {"PARENT2", Cell::Text},          {"Par1", Cell::NumberFromText},
        {"Par2", Cell::NumberFromText},   {"Par3", Cell::NumberFromText},   {"Par4", Cell::NumberFromText},
        {"Par5", Cell::NumberFromText},   {"Par6", Cell::NumberFromText},   {"ORDERID", Cell::IntegerFromText},
        {"OR1_ID", Cell::Object},         {"OR2_ID", Cell::Object},         {"CONSTRTYPES_ID", Cell::Text},
        {"UTypes_ID", Cell::Text},        {"Colors_ID", Cell::Text},
    };
    return columns;
}

const Columns &SpecialProfileColumns()
{
    static const Columns columns = {
        {"NAME", Cell::Text},     {"PID", Cell::Systems}, {"RaSSH", Cell::Integer},
        {"W", Cell::Number},      {"Opisanie", Cell::Text}, {"Zres", Cell::Number},
        {"Zdsc", Cell::Text},     {"NDef", Cell::Integer}, {"OR_ID", Cell::Object},
    };
    return columns;
}

const Columns &ExpanderColumns()
{
    static const Columns columns = {
        {"NAME", Cell::Text}, {"PID", Cell::Systems}, {"ALLIGN", Cell::Integer},
        {"W", Cell::Number},  {"ZDSC", Cell::Text},   {"OR_ID", Cell::Object},
    };
    return columns;
}

// The by-name block of the main profiles is looked for in R to CW.
constexpr int MarkerFirst = 17;
constexpr int MarkerLast = 100;

bool Filled(const CatalogueSheetReader &Sheet, int Row)
{
    return !IsEmptyCell(Sheet.Value(0, Row));
}

QVariant FromText(const CatalogueSheetReader &Sheet, int Column, int Row, bool Whole)
{
    const QString text = Sheet.Text(Column, Row);
    try {
        return Whole ? QVariant(StrToInt(text)) : QVariant(StrToFloat(text));
    } catch (const EConvertError &) {
        throw EConvertError(QStringLiteral("{Ячейка %s: '%s' не является числом.}"), {CalcCellName(Column, Row), text});
    }
}

ProfSysRow ReadRow(const CatalogueSheetReader &Sheet, int Row, const Columns &Columns)
{
    ProfSysRow read;
    read.Row = Row;
    for (int column = 0; column < Columns.size(); ++column) {
        const QString field = QString::fromLatin1(Columns.at(column).Field);
        switch (Columns.at(column).Mode) {
        case Cell::Text:
            read.Values.append({field, Sheet.Text(column, Row)});
            break;
        case Cell::Number:
            read.Values.append({field, Sheet.Number(column, Row)});
            break;
        case Cell::Integer:
            // The default rounding mode takes halves to the even neighbour.
            read.Values.append({field, int(std::nearbyint(Sheet.Number(column, Row)))});
            break;
        case Cell::IntegerFromText:
            read.Values.append({field, FromText(Sheet, column, Row, true)});
            break;
        case Cell::NumberFromText:
            read.Values.append({field, FromText(Sheet, column, Row, false)});
            break;
        case Cell::Object:
            read.Objects.append({field, Sheet.Text(column, Row)});
            break;
        case Cell::Systems:
            read.SystemsField = field;
            read.Systems = Sheet.Text(column, Row);
            break;
        case Cell::SheetID:
            read.SheetID = Sheet.Text(column, Row);
            break;
        }
    }
    return read;
}

QList<ProfSysRow> ReadBlock(const CatalogueSheetReader &Sheet, int First, int End, const Columns &Columns)
{
    QList<ProfSysRow> rows;
    for (int row = First; row < End; ++row)
        rows.append(ReadRow(Sheet, row, Columns));
    return rows;
}

// Appends a record with a new ID and the row's values; the caller posts it.
void AppendRow(TBRSRV &Module, DataSet &Data, const QString &Table, const ProfSysRow &Row, const SystemIdMap &Systems,
               const std::function<int(const QString &Name)> &ObjectID)
{
    Data.Append();
    const int id = Module.ReserveGID(Table);
    Data.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    for (const auto &[field, value] : Row.Values)
        Data.FieldByName(field)->SetValue(value);
    for (const auto &[field, name] : Row.Objects) {
        if (const int object = name.isEmpty() ? 0 : ObjectID(name))
            Data.FieldByName(field)->SetAsInteger(object);
    }
    if (!Row.SystemsField.isEmpty())
        Data.FieldByName(Row.SystemsField)->SetAsString(Systems.Translate(Row.Systems));
}

} // namespace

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
    read.Blocks = FindProfSysBlocks([&Sheet](int Row) { return Filled(Sheet, Row); });
    const ProfSysBlocks &blocks = read.Blocks;
    read.Systems = ReadBlock(Sheet, ProfSysBlocks::SystemsFirst, blocks.E1, SystemColumns());
    read.Profiles = ReadBlock(Sheet, blocks.ProfilesFirst(), blocks.E2, MainProfileColumns());
    read.Specials = ReadBlock(Sheet, blocks.SpecialsFirst(), blocks.E3, SpecialProfileColumns());
    read.Expanders = ReadBlock(Sheet, blocks.ExpandersFirst(), blocks.E4, ExpanderColumns());
    for (int column = MarkerFirst; column <= MarkerLast; ++column) {
        if (Sheet.Text(column, blocks.ProfileNames()) == QLatin1String("FIELDS_DATA")) {
            read.ByNameColumn = column + 1;
            break;
        }
    }
    return read;
}

int AppendProfSysRecords(TDMC &Module, const CatalogueSheetReader &Sheet, const ProfSysSheet &Read,
                         const std::function<int(const QString &Name)> &ObjectID)
{
    SystemIdMap map;
    DataSet &systems = *Module.Profsys;
    for (const ProfSysRow &row : Read.Systems) {
        AppendRow(Module.Module(), systems, QStringLiteral("profsys"), row, map, ObjectID);
        systems.Post();
        map.Add(row.SheetID, systems.FieldByName(QStringLiteral("ID"))->AsInteger());
    }

    DataSet &profiles = *Module.articuls;
    {
        const AllRecords all(profiles);
        TECXMLParser names;
        if (Read.ByNameColumn >= 0)
            LoadFNamesToXML(Sheet, Read.ByNameColumn, Read.Blocks.ProfileNames(), names);
        for (const ProfSysRow &row : Read.Profiles) {
            AppendRow(Module.Module(), profiles, QStringLiteral("articuls"), row, map, ObjectID);
            if (Read.ByNameColumn >= 0)
                LoadFValuesToDataSet(Sheet, Read.ByNameColumn, row.Row, profiles, names);
            // Their dimensions are the catalogue's own, never another's.
            for (const char *par : {"Par1", "Par2", "Par3", "Par4", "Par5"})
                profiles.FieldByName(QString::fromLatin1(par))->SetAsFloat(0);
            profiles.Post();
        }
    }

    const QList<QPair<DataSet *, QPair<QString, const QList<ProfSysRow> *>>> details = {
        {Module.pricl, {QStringLiteral("pricl"), &Read.Specials}},
        {Module.Rassh, {QStringLiteral("rassh"), &Read.Expanders}},
    };
    for (const auto &[data, rows] : details) {
        const AllRecords all(*data);
        for (const ProfSysRow &row : *rows.second) {
            AppendRow(Module.Module(), *data, rows.first, row, map, ObjectID);
            data->Post();
        }
    }
    return int(Read.Systems.size());
}
