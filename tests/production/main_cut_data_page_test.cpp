// The cutting window's data page on a started main data module: its grids
// show the data module's lists, which the window fills from the input it
// cuts, and a run started from the page cuts the lists as they stand.

#include "../data/dm/dm_test_support.h"
#include "common/widget_support.h"
#include "cut_run_support.h"

#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"
#include "production/cut_input_loader.h"
#include "production/ui/main_cut_f.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class MainCutDataPageTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        DM = dm.get();
    }
    void TearDown() override
    {
        DM = nullptr;
        DMTest::TearDown();
    }

    // The shown texts of a grid's column, row by row.
    static QStringList Column(const DBGrid &Grid, const char *Field)
    {
        QStringList texts;
        const int column = Grid.Model()->ColumnOf(QLatin1String(Field));
        for (int row = 0; row < Grid.Model()->rowCount(); ++row)
            texts << Grid.Model()->data(Grid.Model()->index(row, column), Qt::DisplayRole).toString();
        return texts;
    }
};

} // namespace

// A bar of 6000 for 2 x 3700 and 1 x 2200: the page shows the rows, the
// grids are read-only while the models run and the stage texts stand in the
// panel above the result list. The user then asks for a second 2200 in the
// part list, and a run started by the page's button cuts that list.
TEST_F(MainCutDataPageTest, TheListsShowTheInputAndARunFromThePageCutsThem)
{
    TMainCut form;
    CutInput input = InputOf({SheetRow(6000, 1, 5)}, {PartRow(3700, 1, 2), PartRow(2200, 1, 1)});
    input.Stock.push_back({QStringLiteral("Стекло 4"), 1200, 1, 3, QStringLiteral("Партия 7"), QStringLiteral("12"), {}});
    form.CutPainExecute(input);
    EXPECT_TRUE(form.DBGrid1->ReadOnly() && form.DBGrid2->ReadOnly());
    EXPECT_EQ(Column(*form.DBGrid1, "X"), QStringList{QStringLiteral("6000")});
    EXPECT_EQ(Column(*form.DBGrid1, "ZQTY"), QStringList{QStringLiteral("5")});
    EXPECT_EQ(Column(*form.DBGrid2, "X"), (QStringList{QStringLiteral("3700"), QStringLiteral("2200")}));
    EXPECT_EQ(Column(*form.DBGrid2, "DrawNo"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(Column(*form.DBGrid3, "ZREM"), QStringList{QStringLiteral("Партия 7")});
    EXPECT_TRUE(form.Panel15->text().startsWith(QStringLiteral("Debug Info: 2-2-8-0-"))) << form.Panel15->text().toStdString();
    WaitForRun(form.Runner);
    EXPECT_FALSE(form.DBGrid1->ReadOnly() || form.DBGrid2->ReadOnly());

    // What the lists give back is the input the window cut, switches aside.
    const CutInput read = ReadCutInput(*dm);
    ASSERT_EQ(read.Parts.size(), 2u);
    EXPECT_EQ(read.Parts[1].X, 2200);
    EXPECT_EQ(read.Parts[1].ID, input.Parts[1].ID);
    EXPECT_EQ(read.Stock.size(), 1u);
    EXPECT_EQ(read.Params.MAT, QStringLiteral("Стекло 4"));

    DataSet &parts = *dm->cuttings;
    parts.Last();
    parts.Edit();
    parts.FieldByName(QStringLiteral("ZQTY"))->SetAsInteger(2);
    parts.Post();
    form.BitBtn2->click();
    WaitForRun(form.Runner);
    ASSERT_EQ(form.Input().Parts.size(), 2u);
    EXPECT_EQ(form.Input().Parts[1].ZQTY, 2);
    // Each of the four pieces laid out once, none missing.
    EXPECT_TRUE(form.CheckResult()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(form.Panel15->text(), QStringLiteral("Debug Info: 2-2-8-0-13"));
}

// The result header names the program's start-up folder and the part list's
// batch folder below it.
TEST_F(MainCutDataPageTest, TheResultHeaderNamesTheStartUpFolder)
{
    TMainCut form;
    CutInput input = InputOf({SheetRow(6000, 1, 5)}, {PartRow(3700, 1, 1)});
    input.Params.Offer = QStringLiteral("П-12");
    input.Params.OfferDate = QDate(2024, 3, 9);
    form.CutPainExecute(input);
    WaitForRun(form.Runner);
    QString shown;
    TECXMLParser::SetShowHandler([&shown](TECXMLParser &Document) {
        shown = Document.Root()->NamedItem(QStringLiteral("DefaultPartDir"))->Text();
    });
    form.Button1->click();
    TECXMLParser::SetShowHandler({});
    EXPECT_EQ(shown, QDir::currentPath() + QStringLiteral("/GLOPT/03.2024/П-12/"));
}

// The data page after the real-waste window's input was cut: its sheet and
// part lists as the user finds them.
TEST_F(MainCutDataPageTest, Screenshots)
{
    TMainCut form;
    form.CutPainExecute(InputOf({SheetRow(6000, 1, 10), SheetRow(3000, 1, 10)},
                                {PartRow(1216, 1, 4), PartRow(1416, 1, 4), PartRow(546, 1, 4)}));
    WaitForRun(form.Runner);
    form.PageControl1->setCurrentIndex(0);
    form.show();
    EXPECT_FALSE(SaveScreenshot(form, QStringLiteral("main_cut_data_lists.png")).isNull());
}
