/*
 * Checks that a data set written to a Calc sheet and read back through the import is the same, and
 * that the import copes with foreign sheets. Sample builds the records, the export turns them into
 * an open document, SaveAndClose makes a file of it, and ChosenFile hands that file to the import
 * in place of a dialog. Rows then flattens both data sets into values that can be compared. The
 * second test builds its sheets by hand to cover header matching, lookup fields, the end of the
 * data and refused input.
 */
#include "foundation/office/calc_data_set.h"

#include "foundation/office/uno_support.h"
#include "office_test_support.h"
#include "platform/dataset/field.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <QDateTime>

#include <gtest/gtest.h>

using namespace css;

namespace {

// The name is plain Latin-1 while the label is UTF-8 text, so Sample converts the two differently.
// A size of 0 goes with the types that take no length here.
struct FieldLayout {
    const char *name;
    FieldType type;
    int size;
    const char *label;
};

// The order fixes the sheet columns the tests address: ID is column A, QTY is D, PICTURE is F and
// SECRET, the ninth, is I.
const FieldLayout SampleFields[] = {
    {"ID", FieldType::Integer, 0, "Код"},
    {"NAME", FieldType::WideString, 40, "Наименование"},
    {"PRICE", FieldType::Float, 0, "Цена"},
    {"QTY", FieldType::Integer, 0, "Количество"},
    {"NOTE", FieldType::WideMemo, 0, "Примечание"},
    {"PICTURE", FieldType::Blob, 0, "Рисунок"},
    {"ADDED", FieldType::Date, 0, "Дата"},
    {"DONE", FieldType::Boolean, 0, "Готово"},
    {"SECRET", FieldType::WideString, 10, "Скрыто"},
};

// Values derive from the record number, so a test can work them out: record 1 has the price 1 *
// 1234.567 + 0.1 = 1234.667. The number is also the day in February 2024, so rows must not exceed
// 29, or the dates become invalid.
std::unique_ptr<DataSet> Sample(int rows)
{
    auto ds = std::make_unique<DataSet>();
    ds->SetName(QStringLiteral("SAMPLE"));
    for (const FieldLayout &layout : SampleFields)
        ds->FieldDefs().Add(QString::fromLatin1(layout.name), layout.type, layout.size);
    ds->CreateDataSet();
    // Labels and visibility belong to the fields, not to their definitions, so they are set once
    // CreateDataSet has run. The labels become the header cells of the export.
    for (const FieldLayout &layout : SampleFields)
        ds->FieldByName(QString::fromLatin1(layout.name))->SetDisplayLabel(QString::fromUtf8(layout.label));
    ds->FieldByName(QStringLiteral("SECRET"))->SetVisible(false);
    for (int id = 1; id <= rows; ++id) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Окно №%1 \"Люкс\"").arg(id));
        ds->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(id * 1234.567 + 0.1);
        if (id != 2) // a number without a value
            ds->FieldByName(QStringLiteral("QTY"))->SetAsInteger(id * 10);
        ds->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("строка 1\nстрока %1").arg(id));
        // The length is given explicitly because the first byte is zero and would otherwise end
        // the string at once. The record number at the end makes the bytes differ between records.
        ds->FieldByName(QStringLiteral("PICTURE"))->SetAsBytes(QByteArray("\x00\xFF\x89PNG", 5) + QByteArray::number(id));
        ds->FieldByName(QStringLiteral("ADDED"))->SetAsDateTime(QDateTime(QDate(2024, 2, id), QTime(0, 0)));
        ds->FieldByName(QStringLiteral("DONE"))->SetAsBoolean(id % 2 == 0);
        ds->FieldByName(QStringLiteral("SECRET"))->SetAsString(QStringLiteral("s%1").arg(id));
        ds->Post();
    }
    ds->MergeChangeLog();
    return ds;
}

// Walks the data set from the first record to the end, so the caller's current record is lost;
// locate again afterwards if it matters. Values stand in field order, hidden and lookup fields
// included.
std::vector<std::vector<QVariant>> Rows(DataSet &ds)
{
    std::vector<std::vector<QVariant>> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::vector<QVariant> row;
        for (const auto &field : ds.Fields())
            row.push_back(field->Value());
        rows.push_back(row);
    }
    return rows;
}

// Answers the import's file dialog with one file, and takes the dialog away again.
class ChosenFile {
public:
    explicit ChosenFile(const QString &path)
        : FPrevious(SetCalcImportFileDialog([path] { return path; }))
    {
    }
    ~ChosenFile() { SetCalcImportFileDialog(FPrevious); }

private:
    // The setter returns the dialog it replaces. Keeping it lets the destructor put it back even
    // when an import throws.
    CalcImportFileDialog FPrevious;
};

class CalcDataSetTest : public OfficeTest {
protected:
    table::CellContentType Type(const uno::Reference<lang::XComponent> &document, const char *name)
    {
        return Cell(document, QString::fromLatin1(name))->getType();
    }
    uno::Reference<beans::XPropertySet> Properties(const uno::Reference<lang::XComponent> &document, const char *name)
    {
        return uno::Reference<beans::XPropertySet>(Cell(document, QString::fromLatin1(name)), uno::UNO_QUERY_THROW);
    }
    // A side without a line has the width 0, so callers can test for a border by comparing with
    // zero.
    int BorderWidth(const uno::Reference<lang::XComponent> &document, const char *name, const char *side)
    {
        return Properties(document, name)->getPropertyValue(rtl::OUString::createFromAscii(side)).get<table::BorderLine>().OuterLineWidth;
    }

    // A sheet made cell by cell: rows of texts, and numbers where a text starts with "#".
    QString SheetFile(const QString &name, const std::vector<std::vector<const char *>> &rows)
    {
        // Numbers go in through setValue and the rest through setString, which keeps the content
        // as text. So "#20" becomes the number 20, while "10,5" stays a text that the import
        // itself has to convert.
        const OfficeParams params = NewSpreadsheet();
        const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(params.Calc);
        for (size_t row = 0; row < rows.size(); ++row) {
            for (size_t column = 0; column < rows[row].size(); ++column) {
                const QString text = QString::fromUtf8(rows[row][column]);
                const uno::Reference<table::XCell> cell = sheet->getCellByPosition(int(column), int(row));
                if (text.startsWith(QLatin1Char('#')))
                    cell->setValue(text.mid(1).toDouble());
                else
                    uno::Reference<text::XTextRange>(cell, uno::UNO_QUERY_THROW)->setString(ToOUString(text));
            }
        }
        return SaveAndClose(params.Calc, name);
    }
};

} // namespace

TEST_F(CalcDataSetTest, ExportedDataSetImportsBackEqual)
{
    auto original = Sample(5);
    // Moves off the first and last records, so that the check after the export would notice a
    // cursor left at either end.
    ASSERT_TRUE(original->Locate(QStringLiteral("ID"), 3));

    // No bookmarks means all records, and true includes the hidden field.
    const uno::Reference<lang::XComponent> document = ExportDataSetToCalc(*original, {}, true);
    EXPECT_EQ(original->FieldByName(QStringLiteral("ID"))->AsInteger(), 3); // the user's record stays current

    // The header of display labels in its style, numbers as numbers, the
    // empty number as an empty cell, binary data as Base64, thin borders.
    EXPECT_EQ(CellText(document, QStringLiteral("A1")), QStringLiteral("Код"));
    EXPECT_EQ(CellText(document, QStringLiteral("I1")), QStringLiteral("Скрыто"));
    EXPECT_EQ(Properties(document, "E1")->getPropertyValue("CellBackColor").get<qint32>(), 0x808080);
    EXPECT_EQ(Properties(document, "E1")->getPropertyValue("HoriJustify").get<table::CellHoriJustify>(),
              table::CellHoriJustify_CENTER);
    EXPECT_EQ(Type(document, "C2"), table::CellContentType_VALUE);
    EXPECT_DOUBLE_EQ(Cell(document, QStringLiteral("C2"))->getValue(), 1234.667);
    // Record 2 has no quantity and lies in sheet row 3, below the header and record 1.
    EXPECT_EQ(Type(document, "D3"), table::CellContentType_EMPTY);
    EXPECT_EQ(Type(document, "B2"), table::CellContentType_TEXT);
    EXPECT_EQ(CellText(document, QStringLiteral("E3")), QStringLiteral("строка 1\nстрока 2"));
    // Record 1 holds the six bytes 00 FF 89 50 4E 31. Base64 turns three bytes into four
    // characters: the first three give AP+J, the others UE4x.
    EXPECT_EQ(CellText(document, QStringLiteral("F2")), QStringLiteral("AP+JUE4x"));
    // Nine fields and five records below a header fill A1 to I6. The cells tried are the first
    // data cell, one inside and the last corner; J2 and A7 below lie just outside and must have no
    // lines.
    for (const char *name : {"A2", "E4", "I6"})
        for (const char *side : {"LeftBorder", "RightBorder", "TopBorder", "BottomBorder"})
            EXPECT_GT(BorderWidth(document, name, side), 0) << name << " " << side;
    EXPECT_EQ(BorderWidth(document, "J2", "LeftBorder"), 0);
    EXPECT_EQ(BorderWidth(document, "A7", "TopBorder"), 0);
    const QString file = SaveAndClose(document, QStringLiteral("sample.ods"));

    auto imported = Sample(1); // its row goes: the import empties it first
    {
        ChosenFile chosen(file);
        ImportCalcSheetToDataSet(*imported, true);
    }
    EXPECT_EQ(Rows(*imported), Rows(*original));

    // Only the rows of the bookmarks, only the visible fields.
    QList<Bookmark> bookmarks;
    // A bookmark is taken from the current record, so the record has to be located first. Rows has
    // just moved the cursor to the end.
    for (int id : {2, 4}) {
        ASSERT_TRUE(original->Locate(QStringLiteral("ID"), id));
        bookmarks.append(original->GetBookmark());
    }
    const uno::Reference<lang::XComponent> chosen = ExportDataSetToCalc(*original, bookmarks, false);
    EXPECT_EQ(CellText(chosen, QStringLiteral("H1")), QStringLiteral("Готово"));
    EXPECT_EQ(Type(chosen, "I1"), table::CellContentType_EMPTY);
    // The chosen records close up below the header: record 2 goes to row 2, record 4 to row 3, and
    // row 4 stays empty.
    EXPECT_EQ(Cell(chosen, QStringLiteral("A2"))->getValue(), 2);
    EXPECT_EQ(Cell(chosen, QStringLiteral("A3"))->getValue(), 4);
    EXPECT_EQ(Type(chosen, "A4"), table::CellContentType_EMPTY);
    Close(chosen);
}

TEST_F(CalcDataSetTest, ImportMapsHeadersAndStopsAtAnEmptyFirstCell)
{
    // Declared before items, whose lookup field is given its address, so it is destroyed after
    // items.
    DataSet groups;
    groups.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    groups.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    groups.CreateDataSet();
    for (const auto &[id, name] : {std::pair{7, "Окна"}, std::pair{9, "Двери"}}) {
        groups.Append();
        groups.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        groups.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(name));
        groups.Post();
    }

    DataSet items;
    items.SetName(QStringLiteral("ITEMS"));
    items.AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer))->SetDisplayLabel(QStringLiteral("Код"));
    items.AddField(std::make_unique<Field>(QStringLiteral("NAME"), FieldType::WideString, 40))
        ->SetDisplayLabel(QStringLiteral("Название"));
    items.AddField(std::make_unique<Field>(QStringLiteral("ALIAS"), FieldType::WideString, 40))
        ->SetDisplayLabel(QStringLiteral("Название")); // the same header: the first field takes the column
    items.AddField(std::make_unique<Field>(QStringLiteral("PRICE"), FieldType::Float))->SetDisplayLabel(QStringLiteral("Цена"));
    items.AddField(std::make_unique<Field>(QStringLiteral("GROUP_ID"), FieldType::Integer));
    Field *group = items.AddField(std::make_unique<Field>(QStringLiteral("GROUP"), FieldType::WideString, 20, FieldKind::Lookup));
    group->SetLookup(&groups, QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("GROUP_ID"));
    group->SetDisplayLabel(QStringLiteral("Группа"));
    items.CreateDataSet();
    // A record that is there beforehand shows that an import without emptying adds its rows after
    // the existing ones.
    items.Append();
    items.FieldByName(QStringLiteral("ID"))->SetAsInteger(100);
    items.Post();

    // "Лишний" matches no label and is passed over. The row whose first cell is empty ends the
    // data, so the row with 5 after it is not read although it is filled.
    const QString file = SheetFile(QStringLiteral("items.ods"),
                                   {{"Код", "Лишний", "Название", "Цена", "Группа"},
                                    {"#1", "x", "Рама", "10,5", "окна"},
                                    {"#2", "y", "#12", "#20", "ДВЕРИ"},
                                    {"#3", "", "", "", "нет такой"},
                                    {"", "z", "после пустой", "#1", "Окна"},
                                    {"#5", "", "не читается", "#1", ""}});
    // The chosen file lasts for a single import; the previous dialog is back when the lambda
    // returns or throws.
    auto importRows = [&](const QString &path, bool emptyFirst) {
        ChosenFile chosen(path);
        ImportCalcSheetToDataSet(items, emptyFirst);
    };
    importRows(file, false);
    // A lookup column is resolved to its key regardless of case: "окна" finds "Окна" and stores 7
    // in GROUP_ID, while "нет такой" finds nothing and leaves it null. The number 12 becomes the
    // text "12" in NAME. An empty cell gives an empty string in a text field but null in the
    // price.
    const std::vector<std::vector<QVariant>> expected = {
        // ID, NAME, ALIAS, PRICE, GROUP_ID, GROUP
        {100, {}, {}, {}, {}, {}},
        {1, QStringLiteral("Рама"), {}, 10.5, 7, QStringLiteral("Окна")},
        {2, QStringLiteral("12"), {}, 20.0, 9, QStringLiteral("Двери")},
        {3, QString(), {}, {}, {}, {}},
    };
    EXPECT_EQ(Rows(items), expected);

    // Bad input changes nothing, even when the import was to empty the data set first.
    const QString unknownHeader = SheetFile(QStringLiteral("unknown.ods"), {{"Артикул", "Вес"}, {"#1", "#2"}});
    EXPECT_THROW(importRows(unknownHeader, true), EConvertError);
    // The row with 4 is valid and comes before the bad one, so the comparison below also shows
    // that no part of a failing sheet is kept.
    const QString badNumber =
        SheetFile(QStringLiteral("bad.ods"), {{"Код", "Цена"}, {"#4", "#1"}, {"#5", "дорого"}});
    try {
        importRows(badNumber, true);
        ADD_FAILURE() << "a price that is no number imported";
    } catch (const EConvertError &error) {
        // The first argument names the cell at fault: the price is in column B, and the second
        // data row is sheet row 3.
        EXPECT_EQ(error.Arguments().value(0), QStringLiteral("B3"));
    }
    EXPECT_EQ(Rows(items), expected);

    // A sheet with its header alone empties the data set and adds nothing;
    // no file chosen does nothing.
    importRows(QString(), true);
    // The records 100, 1, 2 and 3 are still there although emptying was asked for.
    EXPECT_EQ(items.RecordCount(), 4);
    importRows(SheetFile(QStringLiteral("header.ods"), {{"Код", "Цена"}}), true);
    EXPECT_TRUE(items.IsEmpty());
}
