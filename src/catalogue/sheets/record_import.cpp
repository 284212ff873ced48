/*
 * Imports sheets whose rows are single records of one of four kinds, in two stages. SheetRecords
 * reads the whole sheet into memory: the fixed columns of a row as a list of values, its by-name
 * columns as a record of a memory table, joined by an index. ImportSheetRecords then appends the
 * rows whose key the target table does not hold yet and collects the others as refused. As a cell
 * that does not convert throws from the constructor, the target is still untouched at that point.
 * The kind selects the columns, the table, the key and the texts.
 */
#include "catalogue/sheets/record_import.h"

#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_sheet.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <cmath>

namespace {

// Rows of the sheets (0-based): the header or names row and the first record.
constexpr int HeaderRow = 2;
constexpr int FirstRecordRow = 3;
constexpr int LamTypesNamesRow = 3;
constexpr int LamTypesFirstRow = 4;

// The by-name block of the additions starts after their fixed columns.
constexpr int KomplNamesColumn = 44;
// Where the glass units' marker before their by-name block may stand.
constexpr int PaneMarkerFirst = 7;
constexpr int PaneMarkerLast = 100;

// The width of an object's name.
constexpr int ObjectNameWidth = 80;

// What becomes of a fixed cell once read.
enum class Decode {
    None,
    Lines,    // line feeds become carriage return and line feed
    Hex,      // two hexadecimal digits a byte, into a blob
    Object80, // an object's name cut to the width of the names
};

// A column has no number of its own: its position in the list is its column in the sheet, from A
// on. Inserting an entry shifts the ones after it.
struct RecordColumn {
    const char *Field;
    CellRead Read;
    Decode How = Decode::None;
};

using RecordColumns = QList<RecordColumn>;

const RecordColumns &FurnColumns()
{
    static const RecordColumns columns = {{"FURN", CellRead::Text}, {"OR_ID", CellRead::Object}};
    return columns;
}

const RecordColumns &PaneColumns()
{
    static const RecordColumns columns = {
        {"NAME", CellRead::Text},   {"W", CellRead::IntegerFromText}, {"QS", CellRead::IntegerFromText},
        {"ZGROUP", CellRead::Text}, {"ZREM", CellRead::Text},         {"OR_ID", CellRead::Object},
        {"PID", CellRead::Text},
    };
    return columns;
}

// The length of the list has to agree with KomplNamesColumn: 14 columns, GP1 to GP5, OR_ID, GP6 to
// GP20 and 9 more make 14 + 5 + 1 + 15 + 9 = 44, so the by-name block starts at column 44.
const RecordColumns &KomplColumns()
{
    // The columns keep bare pointers into these names, so the list is static and must not change
    // once the columns are built.
    static const QList<QByteArray> groups = [] {
        QList<QByteArray> names;
        for (int group = 1; group <= 20; ++group)
            names << "GP" + QByteArray::number(group);
        return names;
    }();
    static const RecordColumns columns = [] {
        RecordColumns list = {
            {"NAME", CellRead::Text},     {"ZDESC", CellRead::Text},     {"MAT", CellRead::Text},
            {"TIP", CellRead::Integer},   {"MAXL", CellRead::Integer},   {"MAXW", CellRead::Integer},
            {"DEMONT", CellRead::Number}, {"SKSSize", CellRead::Text},   {"SKP", CellRead::Integer},
            {"WSIZES", CellRead::Text},   {"DEFVALUES", CellRead::Text}, {"SNAME1", CellRead::Text},
            {"SNAME2", CellRead::Text},   {"SNAME3", CellRead::Text},
        };
        for (int group = 0; group < 5; ++group)
            list.append({groups.at(group).constData(), CellRead::Integer});
        list.append({"OR_ID", CellRead::Object, Decode::Object80});
        for (int group = 5; group < 20; ++group)
            list.append({groups.at(group).constData(), CellRead::Integer});
        list += RecordColumns{
            {"CUP1", CellRead::Text, Decode::Lines}, {"CUP2", CellRead::Text, Decode::Lines},
            {"CUP3", CellRead::Text, Decode::Lines}, {"IMG", CellRead::Text, Decode::Hex},
            {"KUParams", CellRead::Text, Decode::Hex}, {"SORTID", CellRead::Integer},
            {"MQTY", CellRead::Number},              {"MPERCENT", CellRead::Number},
            {"MLENGTH", CellRead::Number},
        };
        return list;
    }();
    return columns;
}

// Lamination has no fixed columns; its empty list leaves the by-name block to supply the whole
// record.
const RecordColumns &RecordColumnsOf(RecordSheetKind Kind)
{
    static const RecordColumns none;
    switch (Kind) {
    case RecordSheetKind::Furn: return FurnColumns();
    case RecordSheetKind::Kompl: return KomplColumns();
    case RecordSheetKind::Panes: return PaneColumns();
    case RecordSheetKind::LamTypes: break;
    }
    return none;
}

// The fixed columns from A on, as the frame reads them.
QList<ImportColumn> ImportColumnsOf(const RecordColumns &Columns)
{
    QList<ImportColumn> columns;
    for (int i = 0; i < Columns.size(); ++i)
        columns.append({i, Columns.at(i).Field, Columns.at(i).Read});
    return columns;
}

// Builds the error and leaves the throw to the caller. The message of the first failure stays in
// it, behind the name of the cell.
EConvertError CellError(int Column, int Row, const Exception &Failure)
{
    return EConvertError(QStringLiteral("{Ячейка %s: %s}"), {CellName(Column, Row), Failure.Message()});
}

// Works on the values of one row in place, and needs a value for each column in the same order.
// The index also serves as the sheet column when an error is named, which holds because the fixed
// columns start at A without gaps.
void DecodeFixed(const RecordColumns &Columns, int Row, QVariantList &Values)
{
    for (int i = 0; i < Columns.size(); ++i) {
        QVariant &value = Values[i];
        switch (Columns.at(i).How) {
        case Decode::None:
            break;
        case Decode::Lines:
            value = value.toString().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            break;
        case Decode::Hex:
            try {
                const QByteArray bytes = HexToStream(value.toString());
                // No bytes become a null value, not an empty blob.
                value = bytes.isEmpty() ? QVariant() : QVariant(bytes);
            } catch (const EConvertError &failure) {
                throw CellError(i, Row, failure);
            }
            break;
        case Decode::Object80:
            value = value.toString().left(ObjectNameWidth);
            break;
        }
    }
}

// A memory table of the target's data fields.
std::unique_ptr<DataSet> ValuesTable(const DataSet &Target)
{
    // The layout of the target is used, not its records. Fields of other kinds than Data are left
    // out, so the by-name block cannot fill them.
    auto values = std::make_unique<DataSet>();
    for (const auto &field : Target.Fields()) {
        if (field->Kind() == FieldKind::Data)
            values->FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
    }
    values->CreateDataSet();
    return values;
}

// Reads the by-name block of a row into the empty fields of the values'
// current record; a cell that does not convert is named.
void ReadByName(const CatalogueSheetReader &Sheet, int Column, int Row, DataSet &Values, TECXMLParser &Names)
{
    // To name the cell, the blob cells of the row are decoded a second time, one by one, until one
    // fails; name i of the names row belongs to column Column + i. The decoded bytes are dropped.
    // The error thrown carries the first failure's text, and if no cell fails alone, the first
    // failure goes on unchanged.
    try {
        LoadFValuesToDataSet(Sheet, Column, Row, Values, Names);
    } catch (const EConvertError &failure) {
        // Only a blob's Base64 text fails to convert: name the first such cell.
        const TXMLItem &root = *Names.Root();
        for (int i = 0; i < root.Count(); ++i) {
            const Field *field = Values.FindField(root.SubItems(i)->Name());
            if (!field || !field->IsBlob())
                continue;
            try {
                Base64ToStream(Sheet.Text(Column + i, Row));
            } catch (const EConvertError &) {
                throw CellError(Column + i, Row, failure);
            }
        }
        throw;
    }
}

// The column after the marker "FIELDS_DATA" in the glass units' header row;
// -1 without the marker.
int PaneNamesColumn(const CatalogueSheetReader &Sheet)
{
    for (int column = PaneMarkerFirst; column <= PaneMarkerLast; ++column) {
        if (Sheet.Text(column, HeaderRow) == QLatin1String("FIELDS_DATA"))
            return column + 1;
    }
    return -1;
}

struct KindTable {
    DataSet *Data;
    const char *Key;
    const char *Generator; // none: the sheet's ID stays
};

// Lamination is the one kind without a generator: its records are known by the sheet's own ID, and
// ImportSheetRecords takes the missing generator as the sign of a numeric key.
KindTable TableOf(RecordSheetKind Kind, TDMC &Module)
{
    switch (Kind) {
    case RecordSheetKind::Furn: return {Module.Furn, "FURN", "furn"};
    case RecordSheetKind::Kompl: return {Module.kompl, "NAME", "kompl"};
    case RecordSheetKind::Panes: return {Module.PaneTypes, "NAME", "panetypes"};
    case RecordSheetKind::LamTypes: break;
    }
    return {Module.LamTypes, "ID", nullptr};
}

} // namespace

const RecordImportTexts &ImportTextsOf(RecordSheetKind Kind)
{
    static const RecordImportTexts furn = {
        QStringLiteral("FURNSYS"), QStringLiteral("{Файл не является файлом экспорта фурнитуры!}"),
        QStringLiteral("{Импорт завершен. Импортировано фурнитур: }"),
        QStringLiteral("{Внимание! При импорте не были импортированы следующие фурнитуры:}")};
    static const RecordImportTexts kompl = {
        QStringLiteral("KOMPL"), QStringLiteral("{Файл не является файлом экспорта комплектующих!}"),
        QStringLiteral("{Импорт завершен. Импортировано комплектующих: }"),
        QStringLiteral("{Внимание! При импорте не были импортированы следующие комплектующие:}")};
    static const RecordImportTexts panes = {
        QStringLiteral("PANETYPES"), QStringLiteral("{Файл не является файлом экспорта стеклопакетов!}"),
        QStringLiteral("{Импорт завершен. Импортировано стеклопакетов: }"),
        QStringLiteral("{Внимание! При импорте не были импортированы следующие стеклопакеты:}")};
    static const RecordImportTexts lamTypes = {
        QStringLiteral("LAMTYPES"), QStringLiteral("{Файл не является файлом экспорта ламинации!}"),
        QStringLiteral("{Импорт завершен. Импортировано записей: }"),
        QStringLiteral("{Внимание! При импорте не были импортированы следующие записи:}")};
    switch (Kind) {
    case RecordSheetKind::Furn: return furn;
    case RecordSheetKind::Kompl: return kompl;
    case RecordSheetKind::Panes: return panes;
    case RecordSheetKind::LamTypes: break;
    }
    return lamTypes;
}

// Reads rows until the text of column A is empty; that row becomes FEndRow. The kinds find their
// by-name block in different ways: at a fixed column, after a marker, or, for lamination, from
// column A on, so that the key column is part of it; furniture has none.
SheetRecords::SheetRecords(RecordSheetKind Kind, const CatalogueSheetReader &Sheet, const DataSet &Target)
    : FKind(Kind), FByName(ValuesTable(Target))
{
    const bool lamTypes = Kind == RecordSheetKind::LamTypes;
    int namesColumn = -1;
    switch (Kind) {
    case RecordSheetKind::Kompl: namesColumn = KomplNamesColumn; break;
    case RecordSheetKind::Panes: namesColumn = PaneNamesColumn(Sheet); break;
    case RecordSheetKind::LamTypes: namesColumn = 0; break;
    case RecordSheetKind::Furn: break;
    }
    TECXMLParser names;
    if (namesColumn >= 0)
        LoadFNamesToXML(Sheet, namesColumn, lamTypes ? LamTypesNamesRow : HeaderRow, names);

    const RecordColumns &fixed = RecordColumnsOf(Kind);
    DataSet &byName = *FByName;
    int row = lamTypes ? LamTypesFirstRow : FirstRecordRow;
    for (; !Sheet.Text(0, row).isEmpty(); ++row) {
        Row record;
        record.Key = lamTypes ? QString::number(ReadCell(Sheet, 0, row, CellRead::Integer).toInt()) : Sheet.Text(0, row);
        record.Fixed = ReadRow(Sheet, row, Columns());
        DecodeFixed(fixed, row, record.Fixed);
        // A record is added even for a kind without a by-name block, which keeps the records in
        // step with FRows. The third row gets ByName 2, the size of FRows before it is appended,
        // and ImportSheetRecords goes to record number 3 for it, as record numbers start at 1.
        byName.Append();
        if (namesColumn >= 0)
            ReadByName(Sheet, namesColumn, row, byName, names);
        byName.Post();
        record.ByName = int(FRows.size());
        FRows.append(record);
    }
    FEndRow = row;
}

// Defined here because the owned values table can be deleted only where DataSet is a complete
// type.
SheetRecords::~SheetRecords() = default;

// Converted once for each kind and shared by the objects, so the reference outlives them. The
// constructor calls this too, which works because FKind is set before its body runs.
const QList<ImportColumn> &SheetRecords::Columns() const
{
    static const QList<ImportColumn> furn = ImportColumnsOf(FurnColumns());
    static const QList<ImportColumn> kompl = ImportColumnsOf(KomplColumns());
    static const QList<ImportColumn> panes = ImportColumnsOf(PaneColumns());
    static const QList<ImportColumn> none;
    switch (FKind) {
    case RecordSheetKind::Furn: return furn;
    case RecordSheetKind::Kompl: return kompl;
    case RecordSheetKind::Panes: return panes;
    case RecordSheetKind::LamTypes: break;
    }
    return none;
}

// For each row the order decides which value wins: the new ID and the category first, then the
// fixed columns, then the by-name values for fields that are still null. An ID in the by-name
// block thus does not replace a reserved one.
RecordImportResult ImportSheetRecords(const SheetRecords &Records, TDMC &Module, TBRSRV &Access,
                                      ImportTransaction &Writes, const ObjectLookup &Objects, int Category)
{
    RecordImportResult result;
    const KindTable kind = TableOf(Records.Kind(), Module);
    DataSet &table = *kind.Data;
    DataSet &byName = Records.ByName();
    const QString key = QString::fromLatin1(kind.Key);
    const bool numericKey = !kind.Generator;
    QStringList references;
    for (const ImportColumn &column : Records.Columns()) {
        // Collected to be kept out of the by-name copy below, even where WriteRow has left the
        // field null.
        if (column.Read == CellRead::Object)
            references << QString::fromLatin1(column.Field);
    }
    // Every record is looked at, also those the page's filter hides.
    const AllRecords all(table);
    for (const SheetRecords::Row &row : Records.Rows()) {
        const QVariant keyValue = numericKey ? QVariant(row.Key.toInt()) : QVariant(row.Key);
        // Names that differ just in case count as the same record. A sheet row "abc" is refused
        // when "ABC" exists, and the list shows "ABC", because Locate has moved to the existing
        // record.
        if (table.Locate(key, keyValue, LocateOption::CaseInsensitive)) {
            result.Refused << table.FieldByName(key)->AsString();
            continue;
        }
        byName.SetRecNo(row.ByName + 1);
        table.Append();
        // Without a generator the ID is left to the by-name block.
        if (kind.Generator)
            table.FieldByName(QStringLiteral("ID"))->SetAsInteger(Access.ReserveGID(QString::fromLatin1(kind.Generator)));
        if (Records.Kind() == RecordSheetKind::Kompl)
            table.FieldByName(QStringLiteral("PID"))->SetAsInteger(Category);
        WriteRow(table, Records.Columns(), row.Fixed, Objects);
        for (const auto &field : byName.Fields()) {
            Field *target = table.FindField(field->FieldName());
            // An object reference comes only by the object's name: the
            // sheet's ID of it belongs to the catalogue it came from.
            if (!field->IsNull() && target && target->IsNull() && !references.contains(target->FieldName()))
                target->SetValue(field->Value());
        }
        Writes.Apply(table);
        ++result.Imported;
    }
    return result;
}

// The count is in the message even when it is 0. The refused keys, one to a line, and the objects'
// message follow when there are any, each part after an empty line.
QString RecordImportMessage(const RecordImportTexts &Texts, const RecordImportResult &Result,
                            const QString &ObjectsMessage)
{
    QString message = TranslateText(Texts.CountText) + QString::number(Result.Imported);
    if (!Result.Refused.isEmpty())
        message += QStringLiteral("\n\n") + TranslateText(Texts.RefusedHeading) + QLatin1Char('\n') +
                   Result.Refused.join(QLatin1Char('\n'));
    if (!ObjectsMessage.isEmpty())
        message += QStringLiteral("\n\n") + ObjectsMessage;
    return message;
}
