// The order grid's export: what the grid shows, in its order and under its
// captions, into a spreadsheet file the office reads back.

#include "../foundation_office/office_test_support.h"

#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "offers/ui/grid_export.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"

#include <com/sun/star/table/XCell.hpp>

#include <QFileInfo>

namespace {

class GridExportTest : public OfficeTest {};

// The grid is arranged differently from its data set, with one column hidden, one moved and one
// renamed, so the file can only match if the export follows the grid.
TEST_F(GridExportTest, WritesTheShownColumnsAndRows)
{
    // Declared before the grid and therefore destroyed after it, as the grid keeps showing this
    // data set until its end.
    DataSet items;
    items.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    items.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    items.FieldDefs().Add(QStringLiteral("QTY"), FieldType::Float);
    items.CreateDataSet();
    for (const auto &[id, name, qty] : {std::tuple{1, "Окно", 2.5}, std::tuple{2, "Дверь", 1.0}}) {
        items.Append();
        items.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        items.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(name));
        items.FieldByName(QStringLiteral("QTY"))->SetAsFloat(qty);
        items.Post();
    }
    DBGrid grid;
    grid.SetDataSource(new DataSource(&grid));
    grid.GetDataSource()->SetDataSet(&items);
    grid.SetColumnVisible(QStringLiteral("ID"), false);
    grid.MoveColumn(QStringLiteral("QTY"), 0);
    // Only QTY gets a caption; NAME has none and is expected under its field name in B1.
    grid.SetColumnCaption(QStringLiteral("QTY"), QStringLiteral("Кол-во"));

    const QString file = folder.filePath(QStringLiteral("orders.xls"));
    ExportGridToSpreadsheet(grid, file);
    // A missing file also has size 0, so the test stops here before the office is asked to open
    // it.
    ASSERT_GT(QFileInfo(file).size(), 0);

    OfficeParams params;
    params.FileName = file;
    params.Hidden = true;
    OO_RunCalc(params);
    // Captions take row 1 and records start at row 2, so A2 holds the first record's quantity and
    // B3 the second record's name.
    EXPECT_EQ(CellText(params.Calc, QStringLiteral("A1")), QStringLiteral("Кол-во"));
    EXPECT_EQ(CellText(params.Calc, QStringLiteral("B1")), QStringLiteral("NAME"));
    EXPECT_DOUBLE_EQ(Cell(params.Calc, QStringLiteral("A2"))->getValue(), 2.5);
    EXPECT_EQ(CellText(params.Calc, QStringLiteral("B3")), QStringLiteral("Дверь"));
    // With ID hidden only two columns are written; a third caption would mean it had slipped in at
    // the end.
    EXPECT_TRUE(CellText(params.Calc, QStringLiteral("C1")).isEmpty());
    Close(params.Calc);
}

} // namespace
