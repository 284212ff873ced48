/*
 * Drives the remnant stock window against test databases: filtering by workshop and profile,
 * adding rows, filling colour and side, clearing a key, sorting, and saving or restoring the stock
 * through its history. The selectors are the fields ID3 (workshop) and ID4 (profile) of IDTData,
 * and the window applies them when a selector closes. Tests trigger the window's own actions and
 * keys, then compare the data sets it shows with what the tables hold. The window relies on the
 * global DM and BRSRV, so these are set before it is created and cleared after it is gone.
 */
#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "foundation/ui/button_edit_delegate.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"
#include "production/stock_restore.h"
#include "production/ui/rec_form_f.h"
#include "common/widget_support.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QApplication>
#include <QTest>

namespace {

// The stock as "id:profile@workshop", by ID; a row without workshop shows "-".
QStringList Stock(TBRSRV &Module)
{
    // Reads the table itself and not the window's data set, so the filter chosen there has no
    // effect on the result. The order by ID puts a newly added row last.
    FbStatement rows(Module.IBTransactionO(), QStringLiteral("select id, pid, manid from ostprofiles order by id"));
    rows.Execute();
    QStringList stock;
    // A null workshop gives "-" and a stored 0 gives "0", a difference that the restore tests
    // depend on.
    while (rows.Fetch())
        stock << QStringLiteral("%1:%2@%3").arg(rows.Value(0).toInt()).arg(rows.Value(1).toInt())
                     .arg(rows.IsNull(2) ? QStringLiteral("-") : rows.Value(2).toString());
    return stock;
}

} // namespace

// Workshops 3 and 5; stock rows 1 (profile 10 at workshop 3), 2 (profile 11
// at 5) and 3 (profile 77, shared by all workshops, at 5); history entry -50
// of workshop 3 with profiles 12 and 77.
class RecFormTest : public DMTest {
protected:
    // The rows are stored before Start, and the window comes last, when the modules and both
    // selector fields are ready.
    void SetUp() override
    {
        DMTest::SetUp();
        for (const int workshop : {3, 5})
            Exec(Orders, QStringLiteral("insert into mans (id, name) values (?, ?)"),
                 {workshop, QStringLiteral("Цех %1").arg(workshop)});
        const QString row = QStringLiteral("insert into ostprofiles (id, pid, manid, zvalue, zqty) values (?, ?, ?, 900, 1)");
        Exec(Orders, row, {1, 10, 3});
        Exec(Orders, row, {2, 11, 5});
        Exec(Orders, row, {3, 77, 5});
        // New stock rows get IDs from 101 on, which tells them from the rows 1 to 3 stored here.
        Exec(Orders, QStringLiteral("set generator OstProfiles_Id to 100"));
        Exec(Orders, QStringLiteral("insert into OstProfilesHistory (id, pid, name, manid) values (-50, 0, 'утро', 3)"));
        // The pid of a saved row points to its history entry and p_id is the profile. The celno of
        // 4 should come back as nocel in the stock.
        const QString saved = QStringLiteral("insert into OstProfilesProfiles (id, pid, p_id, zvalue, zqty, celno, "
                                             "sidename) values (?, -50, ?, 1200, 2, 4, 'наружная')");
        Exec(Orders, saved, {1, 12});
        Exec(Orders, saved, {2, 77});
        Start();
        // Both globals only borrow the modules, which stay with the fixture.
        DM = dm.get();
        BRSRV = module.get();
        // Leaves IDTData in edit state, because Choose writes its fields without calling Edit. A 0
        // in either field means that nothing is chosen.
        DM->IDTData->Edit();
        DM->IDTData->FieldByName(QStringLiteral("ID3"))->SetAsInteger(0);
        DM->IDTData->FieldByName(QStringLiteral("ID4"))->SetAsInteger(0);
        window = std::make_unique<TRecFormF>();
    }
    void TearDown() override
    {
        // The window goes first, while DM and BRSRV still point to the modules; the pointers are
        // cleared before the base class tears down.
        window.reset();
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }

    // Stands in for the user's choice in the selectors: the fields are written first, since the
    // close-up handler filters the stock by what they hold. Either value may be 0 for no
    // restriction.
    void Choose(int Workshop, int Profile)
    {
        DM->IDTData->FieldByName(QStringLiteral("ID3"))->SetAsInteger(Workshop);
        DM->IDTData->FieldByName(QStringLiteral("ID4"))->SetAsInteger(Profile);
        window->MansComboBoxCloseUp();
    }

    std::unique_ptr<TRecFormF> window;
};

TEST_F(RecFormTest, SelectorsFilterAndAddRowsOfTheChosenProfile)
{
    EXPECT_EQ(DM->ostprofiles->RecordCount(), 3); // workshop 0 and profile 0: all
    // Workshop 5 has the rows 2 and 3; adding profile 11 leaves row 2 alone.
    Choose(5, 0);
    EXPECT_EQ(DM->ostprofiles->RecordCount(), 2);
    Choose(5, 11);
    EXPECT_EQ(DM->ostprofiles->RecordCount(), 1);

    Choose(3, 0);
    window->AddRecA->trigger(); // no profile chosen: nothing
    EXPECT_EQ(Stock(*module).size(), 3);
    // No stock row has profile 12 yet. The new row takes both its profile and its workshop from
    // the selectors.
    Choose(3, 12);
    window->AddRecA->trigger();
    EXPECT_EQ(Stock(*module).last(), "101:12@3");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(RecFormTest, SideForSelectedRowsAfterOneQuestion)
{
    window->show();
    window->VDBGrid1->SelectAllRows();
    window->SetColorA->trigger();
    QAction *both = nullptr;
    // The menu entry is found by its text, so the test does not depend on the order of the sides.
    for (QAction *action : window->ColorMenu->actions())
        if (action->text() == "двухсторонняя")
            both = action;
    ASSERT_NE(both, nullptr);
    window->ColorMenu->hide();
    both->trigger();
    // One question covers all three selected rows, followed by one closing message.
    EXPECT_EQ(messages, QStringList({"Выполнить операцию группового заполнения значений справочника?",
                                     "Операция выполнена."}));
    // Counts committed rows only, and asks for an empty colour too, so that filling the side is
    // shown to leave the colour alone.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from ostprofiles where sidename = 'двухсторонняя' "
                                               "and colorname is null")).toInt(),
              3);
}

// The colour and side columns carry a "…" button; it, or Ctrl+Enter, offers
// the column's values for the current row alone, without a question.
TEST_F(RecFormTest, TheColourColumnsButtonsSetTheCurrentRow)
{
    Exec(Catalogue, QStringLiteral("insert into lamtypes (id, name, code) values (7, 'Дуб', 7)"));
    // Closed so that its next opening reads the new colour; a data set already open would go on
    // showing its old rows.
    DM->LamTypes->Close();
    window->show();
    for (const char *name : {"ColorName", "SideName"}) {
        const int column = window->VDBGrid1->Model()->ColumnOf(QLatin1String(name));
        ASSERT_GE(column, 0) << name;
        EXPECT_NE(dynamic_cast<ButtonEditDelegate *>(window->VDBGrid1->View()->itemDelegateForColumn(column)), nullptr)
            << name;
    }
    // Focuses a column, opens its menu with Ctrl+Enter and triggers the entry with the given text.
    // The ASSERT inside leaves only the lambda, so after a missing entry the test itself goes on.
    const auto pick = [this](const char *Column, const QString &Value) {
        window->VDBGrid1->SetFocusedField(QLatin1String(Column));
        QTest::keyClick(window->VDBGrid1->View(), Qt::Key_Return, Qt::ControlModifier);
        QAction *chosen = nullptr;
        for (QAction *action : window->CellMenu->actions())
            if (action->text() == Value)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << Value.toStdString() << " among " << window->CellMenu->actions().size();
        window->CellMenu->hide();
        chosen->trigger();
    };
    // Makes row 2 current, the one row that the picks may change.
    ASSERT_TRUE(DM->ostprofiles->Locate(QStringLiteral("ID"), 2));
    pick("ColorName", QStringLiteral("Дуб"));
    pick("SideName", QStringLiteral("наружная"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // In SQL a null operand makes the whole concatenation null, so this text appears only if the
    // one row has received both its colour and its side.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select id || colorname || sidename from ostprofiles "
                                               "where colorname is not null or sidename is not null")).toString(),
              QStringLiteral("2Дубнаружная"));
}

TEST_F(RecFormTest, DeleteOnTheWorkshopColumnClearsItsKey)
{
    window->show();
    DM->ostprofiles->Locate(QStringLiteral("ID"), 2);
    // The grid shows the workshop's name, but Delete has to clear MANID, the key behind it.
    window->VDBGrid1->SetFocusedField(QStringLiteral("MANNAME"));
    QTest::keyClick(window->VDBGrid1->View(), Qt::Key_Delete);
    EXPECT_TRUE(DM->ostprofiles->FieldByName(QStringLiteral("MANID"))->IsNull());
    window->close();
    // The stock is read after the window has closed, and row 2 must have a null workshop there,
    // not 0.
    EXPECT_EQ(Stock(*module).at(1), "2:11@-");
}

// The sort button of a column title sorts the stock; the history grids keep
// the order of the saved entries and of their rows.
TEST_F(RecFormTest, OnlyTheStockGridSortsByAColumnTitle)
{
    window->show();
    // Clicks the title button of the column that shows the field, wherever the grid has placed it.
    const auto sortBy = [](TvDBGrid &Grid, const char *Field) {
        const int column = Grid.Model()->ColumnOf(QLatin1String(Field));
        ASSERT_GE(column, 0) << Field;
        Grid.GridOnButton1Click(column);
    };
    sortBy(*window->VDBGrid1, "ZQTY");
    EXPECT_EQ(DM->ostprofiles->IndexFieldNames(), QStringLiteral("ZQTY"));

    window->PageControl1->setCurrentIndex(1);
    // Both orders are noted before the clicks, so the test compares with whatever order the data
    // sets had and names none itself.
    const QString entries = DM->OstProfilesHistory->IndexFieldNames();
    const QString rows = DM->OstProfilesProfiles->IndexFieldNames();
    sortBy(*window->VDBGrid2, "NAME");
    sortBy(*window->VDBGrid3, "ZVALUE");
    EXPECT_EQ(DM->OstProfilesHistory->IndexFieldNames(), entries);
    EXPECT_EQ(DM->OstProfilesProfiles->IndexFieldNames(), rows);
}

TEST_F(RecFormTest, RestoreReplacesTheWorkshopAndTheSharedProfiles)
{
    // Calls the restore directly with a rule that makes 77 a shared profile. Row 1 goes as stock
    // of workshop 3, and row 3 goes although it stands at workshop 5, because its profile is
    // shared. The two saved rows come back under the new IDs 101 and 102.
    RestoreStockFromHistory(module->IBTransactionO(), -50, 3, [](int Profile) { return Profile == 77; });
    // Workshop 5 keeps profile 11; profile 77 came back without a workshop.
    EXPECT_EQ(Stock(*module), QStringList({"2:11@5", "101:12@3", "102:77@-"}));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select nocel from ostprofiles where id = 101")).toInt(), 4);
}

TEST_F(RecFormTest, SaveAndRestoreFromTheWindow)
{
    // Answers yes to each question and keeps its text. The input handler below gives the name
    // under which the current stock is saved before it is replaced.
    const auto previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrYes);
    });
    const auto input = SetInputQueryHandler([](const QString &, const QString &, QString &value) {
        value = QStringLiteral("перед восстановлением");
        return true;
    });
    Choose(3, 0);
    window->PageControl1->setCurrentIndex(1);
    // The restore takes the current history entry, so the entry has to be located before the
    // action is triggered.
    DM->OstProfilesHistory->Locate(QStringLiteral("ID"), -50);
    window->LoadFromHistoryA->trigger();
    SetInputQueryHandler(input);
    SetMessageDialogHandler(previous);

    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from OstProfilesHistory where name = ?"),
                        {QStringLiteral("перед восстановлением")})
                  .toInt(),
              1);
    // The saved copy holds workshop 3's row.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select p_id from OstProfilesProfiles where pid <> -50")).toInt(), 10);
    // Here 77 does not count as shared: row 3 stays at workshop 5, and the saved 77 comes back at
    // workshop 3.
    EXPECT_EQ(Stock(*module), QStringList({"2:11@5", "3:77@5", "101:12@3", "102:77@3"}));
    EXPECT_EQ(DM->ostprofiles->RecordCount(), 2); // workshop 3's rows show
}

// With no workshop chosen, the rows without one (no workshop or 0) are the
// stock that is saved and restored: each comes back once, the other
// workshops' rows stay.
TEST_F(RecFormTest, WithNoWorkshopChosenARestoreReplacesTheRowsWithoutOne)
{
    // One row has a null workshop and the next has 0, the two forms of a row without one.
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty) values (4, 12, 700, 1)"));
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, manid, zvalue, zqty) values (5, 13, 0, 800, 1)"));
    // The rows were added behind the open data set, which shows them only after a refresh.
    DM->ostprofiles->Refresh();
    const auto previous = SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrYes); });
    const auto input = SetInputQueryHandler([](const QString &, const QString &, QString &value) {
        value = QStringLiteral("без цеха");
        return true;
    });
    Choose(0, 0);
    window->SaveCurrStockA->trigger();
    // The ID is read before the restore, which may save another copy under the same name.
    const int entry = Committed(Orders, QStringLiteral("select id from OstProfilesHistory where name = ?"),
                                {QStringLiteral("без цеха")})
                          .toInt();
    window->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(DM->OstProfilesHistory->Locate(QStringLiteral("ID"), entry));
    window->LoadFromHistoryA->trigger();
    SetInputQueryHandler(input);
    SetMessageDialogHandler(previous);

    // Rows 4 and 5 return as 101 and 102, both now with workshop 0, also the one that had null. A
    // row restored twice would add further IDs.
    EXPECT_EQ(Stock(*module), QStringList({"1:10@3", "2:11@5", "3:77@5", "101:12@0", "102:13@0"}));
    // With no workshop chosen the window shows the whole stock, although only the rows without a
    // workshop were saved and replaced.
    EXPECT_EQ(DM->ostprofiles->RecordCount(), 5);
}

// The remnant stock window over the three rows, workshop 5 chosen.
class RecFormScreenshots : public RecFormTest {};

TEST_F(RecFormScreenshots, StockPage)
{
    // A fixed size keeps the pictures comparable from run to run.
    window->resize(1000, 600);
    window->show();
    // Lets the pending show and paint events run, so that the picture holds the finished page; the
    // same is needed after the change of page.
    QApplication::processEvents();
    SaveScreenshot(*window, QStringLiteral("rec_form.png"));
    window->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    SaveScreenshot(*window, QStringLiteral("rec_form_history.png"));
}
