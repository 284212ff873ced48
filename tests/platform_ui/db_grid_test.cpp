/*
 * Exercises DBGrid as a user and a form would: clicks, keys, sorting, filters, selection, footer,
 * stored layouts and withheld columns. Most tests use one shown grid linked through a DataSource
 * to five items whose IDs are out of order, so that a row number cannot pass for an ID. Actions go
 * in through the grid, its view or the data set, and the result is read on the other side, since
 * current record and focused row must follow each other. Layout tests pass through an in-memory
 * store whose entries they can inspect or plant.
 */
#include "data_set_fixture.h"

#include "common/widget_support.h"

#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/layout_store.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMap>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps layouts as key, then value name, then text. A key exists once a value has been set under
// it, and reading a missing one gives an empty string.
class MemoryLayoutStore : public LayoutStore {
public:
    bool KeyExists(const QString &key) const override { return Keys.contains(key); }
    QString Value(const QString &key, const QString &name) const override { return Keys.value(key).value(name); }
    // Merges into the key: names given again are overwritten, others stay. A second StoreLayout
    // under the same key therefore updates the earlier entries.
    void SetValues(const QString &key, const Values &values) override
    {
        for (const auto &[name, value] : values)
            Keys[key][name] = value;
    }
    // Public so that tests can read what a grid stored and add entries of their own.
    QMap<QString, QMap<QString, QString>> Keys;
};

// A shown grid over five items.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        items = MakeItems({{3, QStringLiteral("Рама"), 2.5},
                           {1, QStringLiteral("Створка"), 1.0},
                           {5, QStringLiteral("Импост"), QVariant()},
                           {2, QStringLiteral("Стекло"), 4.0},
                           {4, QStringLiteral("Рамка"), 0.5}});
        source.SetDataSet(items.get());
        grid.SetDataSource(&source);
        grid.resize(500, 300);
        grid.show();
        // The clicks below aim at cell positions, so the window has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return int(mrOk);
        });
    }
    // The handler refers to this fixture's messages, so it must be gone before the members are.
    void TearDown() override { SetMessageDialogHandler(previous); }

    // Finds the column by field name, so the row and field stay right wherever the column stands.
    // The rectangle is in viewport coordinates, which is why clicks go to viewport() and not to
    // the view.
    QRect CellRect(int row, const char *field) const
    {
        return grid.View()->visualRect(grid.Model()->index(row, grid.Model()->ColumnOf(QString::fromLatin1(field))));
    }

    // The order of these members matters: they are destroyed in reverse, the grid before its
    // source and the source before the data set.
    std::unique_ptr<DataSet> items;
    DataSource source;
    DBGrid grid;
    QStringList messages;
    MessageDialogHandler previous;
};

TEST_F(GridTest, ShowsFieldsAndFollowsTheCurrentRecordBothWays)
{
    DataSetModel *model = grid.Model();
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("Створка"));
    EXPECT_EQ(model->data(model->index(2, 2), Qt::DisplayRole).toString(), QString());

    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, CellRect(3, "NAME").center());
    // Row 3 holds ID 2. The next step goes the other way: locating ID 5 must move the view to row
    // 2.
    EXPECT_EQ(CurrentId(*items), 2);
    items->Locate(QStringLiteral("ID"), 5);
    EXPECT_EQ(grid.View()->currentIndex().row(), 2);

    // Records added and removed show at once; columns keep their layout.
    grid.SetColumnWidth(QStringLiteral("NAME"), 140);
    grid.MoveColumn(QStringLiteral("QTY"), 0);
    AppendItem(*items, {6, QStringLiteral("Порог"), 1.5});
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(grid.View()->currentIndex().row(), 5);
    // Removes the record just appended, which is still the current one, so the count returns to 5.
    items->Delete();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(grid.ColumnWidth(QStringLiteral("NAME")), 140);
    EXPECT_EQ(grid.ColumnField(0)->FieldName(), QStringLiteral("QTY"));
}

TEST_F(GridTest, HiddenFieldsHiddenColumnsAndCellEditsPost)
{
    auto other = MakeItems({{1, QStringLiteral("a"), 1}});
    // Hidden before the data set is linked, since the grid takes a column's first visibility from
    // its field.
    other->FieldByName(QStringLiteral("PID"))->SetVisible(false);
    source.SetDataSet(other.get());
    EXPECT_FALSE(grid.ColumnVisible(QStringLiteral("PID")));
    EXPECT_TRUE(grid.ColumnVisible(QStringLiteral("NAME")));

    DataSetModel *model = grid.Model();
    EXPECT_TRUE(model->setData(model->index(0, 2), QStringLiteral("7.5"), Qt::EditRole));
    EXPECT_EQ(other->FieldByName(QStringLiteral("QTY"))->AsFloat(), 7.5);
    // Back in Browse: an edit in a cell is posted with setData and does not wait for the record to
    // change.
    EXPECT_EQ(other->State(), DataSetState::Browse);
    // A value that does not convert is refused and reported; the record stays as it was.
    EXPECT_FALSE(model->setData(model->index(0, 2), QStringLiteral("много"), Qt::EditRole));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(other->FieldByName(QStringLiteral("QTY"))->AsFloat(), 7.5);
    EXPECT_EQ(other->State(), DataSetState::Browse);
}

// The title's menu offers what the user may show or hide by a name the user
// reads: a hidden column known only by its field name stays out.
TEST_F(GridTest, TheTitleMenuOffersCaptionedOrShownColumns)
{
    grid.SetColumnCaption(QStringLiteral("QTY"), QStringLiteral("Количество"));
    grid.SetColumnVisible(QStringLiteral("QTY"), false);
    grid.SetColumnVisible(QStringLiteral("ID"), false);
    grid.SetColumnCustomizable(QStringLiteral("NAME"), false);
    // QTY is hidden but has a caption, so it is offered; ID is hidden without one and is left out.
    // NAME is shown but not customizable, and PID is shown.
    EXPECT_EQ(grid.OfferedColumns(), (QStringList{QStringLiteral("QTY"), QStringLiteral("PID")}));
}

TEST_F(GridTest, TitleClickSortsThroughTheIndexAndCtrlAppends)
{
    grid.SetSortOnTitleClick(true);
    QHeaderView *header = grid.View()->horizontalHeader();
    // Aims five pixels inside the section's left edge at half the header's height. The position is
    // looked up at each click, since the header may have changed in between.
    auto clickTitle = [&](const char *field, Qt::KeyboardModifiers modifiers = {}) {
        const int column = grid.Model()->ColumnOf(QString::fromLatin1(field));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickTitle("NAME");
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("NAME"));
    // Order by name: Импост, Рама, Рамка, Створка, Стекло.
    EXPECT_EQ(ItemIds(*items), (QList<int>{5, 3, 4, 1, 2}));
    clickTitle("QTY", Qt::ControlModifier);
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("NAME;QTY"));
    // A second Ctrl click on a column already in the index must not add it twice.
    clickTitle("QTY", Qt::ControlModifier);
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("NAME;QTY"));
}

TEST_F(GridTest, SelectedRowsAreBookmarksThatSurviveSortingAndFiltering)
{
    grid.SetMultiSelect(true);
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, CellRect(0, "NAME").center());
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellRect(3, "NAME").center());
    // Visits each selected bookmark to read its ID, which moves the data set's current record. The
    // checks that follow also show that this moving does not disturb the selection.
    auto selectedIds = [&] {
        QList<int> ids;
        for (Bookmark bookmark : grid.SelectedRows()) {
            items->GotoBookmark(bookmark);
            ids << CurrentId(*items);
        }
        return ids;
    };
    EXPECT_EQ(selectedIds(), (QList<int>{3, 2}));
    items->SetIndexFieldNames(QStringLiteral("ID"));
    // The same two records, now listed in the order of the new index: selected rows come in data
    // set order, not in the order they were clicked.
    EXPECT_EQ(selectedIds(), (QList<int>{2, 3}));
    EXPECT_EQ(grid.View()->selectionModel()->selectedRows().size(), 2);

    // A selected record the grid's filter hides leaves the selection.
    grid.Filter().Add(QStringLiteral("NAME"), QStringLiteral("Р%"));
    grid.Filter().SetActive(true);
    grid.ApplyFilter();
    EXPECT_EQ(selectedIds(), (QList<int>{3}));
    grid.SelectAllRows();
    EXPECT_EQ(grid.SelectedRows().size(), 2);
    grid.ClearSelectedRows();
    EXPECT_TRUE(grid.SelectedRows().isEmpty());
}

TEST_F(GridTest, FilterConditionsJoinWithAndOrOrAndKeepTheDataSetAlone)
{
    GridFilter &filter = grid.Filter();
    filter.Add(QStringLiteral("NAME"), QStringLiteral("%ам%"));
    filter.SetActive(true);
    grid.ApplyFilter();
    EXPECT_EQ(grid.RowCount(), 2); // Рама, Рамка: like ignores letter case
    EXPECT_EQ(CurrentId(*items), 3);
    filter.Add(QStringLiteral("QTY"), QStringLiteral("0.5"));
    // Changes to the conditions take effect with ApplyFilter. Joined by And, both conditions hold
    // only for Рамка, the one row with 0.5.
    grid.ApplyFilter();
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(CurrentId(*items), 4); // the current record no longer showed
    filter.SetJoin(GridFilter::Join::Or);
    grid.ApplyFilter();
    // Рама meets the name condition alone and Рамка meets both, so Or brings the count back to 2.
    EXPECT_EQ(grid.RowCount(), 2);
    // "%%" keeps every row with a value, NULL included in none.
    filter.Clear();
    filter.Add(QStringLiteral("QTY"), QStringLiteral("%%"));
    grid.ApplyFilter();
    EXPECT_EQ(grid.RowCount(), 4);
    // Filtering is the grid's own: the data set still has all five records and its Filtered flag
    // is off, so other users of it are not affected.
    EXPECT_FALSE(items->Filtered());
    EXPECT_EQ(items->RecordCount(), 5);

    // Works together with the "%%" condition still in force: IDs 3, 5 and 4 pass the callback, but
    // 5 has no QTY, which leaves two. It applies at once, without ApplyFilter.
    grid.SetOnFilterRecord([](const DataSet &ds, int record) { return ds.ValueAt(record, 0).toInt() > 2; });
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST_F(GridTest, TypingSearchesTheFocusedColumn)
{
    grid.SetIncSearch(true);
    grid.SetFocusedField(QStringLiteral("NAME"));
    grid.View()->setFocus();
    // Typed letters add up to one prefix: "ст", then "сте", then "стех". The first two find a row
    // each, ignoring letter case; the last finds none.
    TypeText(grid.View(), QStringLiteral("ст"));
    EXPECT_EQ(CurrentId(*items), 1); // Створка, the first starting with "ст"
    TypeText(grid.View(), QStringLiteral("е"));
    EXPECT_EQ(CurrentId(*items), 2); // Стекло
    TypeText(grid.View(), QStringLiteral("х"));
    EXPECT_EQ(CurrentId(*items), 2); // no such row: the record stays
}

// A Boolean column's check box toggles by mouse and by Space (typing search
// or not) and posts the record at once.
TEST_F(GridTest, ACheckBoxColumnTogglesByMouseAndBySpace)
{
    DataSet marks;
    marks.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    marks.FieldDefs().Add(QStringLiteral("SEL"), FieldType::Boolean);
    marks.CreateDataSet();
    for (const char *name : {"Рама", "Створка"}) {
        marks.Append();
        marks.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(name));
        marks.Post();
    }
    // Back to the first record, so that the click on row 1 must both change the record and toggle
    // the box.
    marks.First();
    source.SetDataSet(&marks);
    // Typing search is on so that Space has a rival use: it must toggle the box and not be taken
    // as a search letter.
    grid.SetIncSearch(true);
    Field *sel = marks.FieldByName(QStringLiteral("SEL"));

    // The indicator stands at the cell's left, inside the focus frame's margin.
    QTableView *view = grid.View();
    const QRect cell = CellRect(1, "SEL");
    const int inset = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int indicator = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
    // Hits the middle of the indicator, computed from the style's own metrics so that it holds
    // under different styles.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + inset + indicator / 2, cell.center().y()));
    EXPECT_EQ(marks.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Створка"));
    EXPECT_TRUE(sel->AsBoolean());
    EXPECT_EQ(marks.State(), DataSetState::Browse);

    // From the name of the clicked record to its box, then Space.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    // An assertion that stops the test: with the focus elsewhere, the Space presses below would
    // prove nothing.
    ASSERT_EQ(grid.FocusedField(), sel);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_FALSE(sel->AsBoolean());
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(sel->AsBoolean());
    EXPECT_EQ(marks.State(), DataSetState::Browse);
    EXPECT_TRUE(messages.isEmpty());

    // With the grid read-only the same key must leave the value true.
    grid.SetReadOnly(true);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(sel->AsBoolean());
}

TEST_F(GridTest, FooterSummariesOverRowsOrSelection)
{
    grid.SetFooterVisible(true);
    // Sum prints with two decimals through its "Σ %1" text; with -1 the count prints as plain 5
    // and, further down, the maximum as 2.5.
    grid.Summaries() << SummaryItem{QStringLiteral("QTY"), SummaryKind::Sum, QStringLiteral("Σ %1"), 2, {}}
                     << SummaryItem{QStringLiteral("NAME"), SummaryKind::Count, {}, -1, {}};
    grid.UpdateSummaries();
    // 2.5 + 1.0 + 4.0 + 0.5; the row whose QTY is NULL adds nothing.
    EXPECT_EQ(grid.FooterText(QStringLiteral("QTY")), QStringLiteral("Σ 8.00"));
    EXPECT_EQ(grid.FooterText(QStringLiteral("NAME")), QStringLiteral("5"));
    AppendItem(*items, {6, QStringLiteral("Порог"), 2});
    // No UpdateSummaries call comes before this: the footer follows changes of the records by
    // itself. It is needed only after the list of summaries has been edited.
    EXPECT_EQ(grid.FooterText(QStringLiteral("QTY")), QStringLiteral("Σ 10.00"));

    grid.SetMultiSelect(true);
    grid.SetSummaryOverSelected(true);
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, CellRect(0, "NAME").center());
    EXPECT_EQ(grid.FooterText(QStringLiteral("QTY")), QStringLiteral("Σ 10.00")); // one row: all rows
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellRect(1, "NAME").center());
    // From two selected rows on, the sum covers the selection alone: 2.5 + 1.0.
    EXPECT_EQ(grid.FooterText(QStringLiteral("QTY")), QStringLiteral("Σ 3.50"));
    // The callback replaces the text made from the format and receives the computed value, here
    // the count of the two selected rows.
    grid.Summaries()[1].OnGetText = [](const DBGrid &, const SummaryItem &, const QVariant &value, QString &text) {
        text = QStringLiteral("n=") + value.toString();
    };
    grid.UpdateSummaries();
    EXPECT_EQ(grid.FooterText(QStringLiteral("NAME")), QStringLiteral("n=2"));

    // Two summaries of one column: one under the other, in a footer two lines high.
    const int oneLine = grid.findChild<QWidget *>(QStringLiteral("Footer"))->height();
    grid.Summaries() << SummaryItem{QStringLiteral("QTY"), SummaryKind::Max, QStringLiteral("max %1"), -1, {}};
    grid.UpdateSummaries();
    EXPECT_EQ(grid.FooterText(QStringLiteral("QTY")), QStringLiteral("Σ 3.50\nmax 2.5"));
    // The second line adds exactly one text height to the height measured before the third summary
    // was added.
    EXPECT_EQ(grid.findChild<QWidget *>(QStringLiteral("Footer"))->height(), oneLine + grid.fontMetrics().height());
}

TEST_F(GridTest, LayoutGoesToTheStoreAndComesBack)
{
    MemoryLayoutStore store;
    const QString key = QStringLiteral("Grids\\Test");
    // Nothing is stored under the key yet, and RestoreLayout tells so by returning false.
    EXPECT_FALSE(grid.RestoreLayout(store, key));
    grid.SetColumnWidth(QStringLiteral("NAME"), 150);
    grid.MoveColumn(QStringLiteral("QTY"), 0);
    grid.SetColumnVisible(QStringLiteral("PID"), false);
    items->SetIndexFieldNames(QStringLiteral("NAME"));
    grid.Filter().Add(QStringLiteral("NAME"), QStringLiteral("Р%"));
    grid.Filter().SetActive(true);
    grid.StoreLayout(store, key);
    // Entries for a column this data set does not have, as left by a field that has since gone.
    // Restoring must pass over them and not create the column.
    store.Keys[key][QStringLiteral("W_GONE")] = QStringLiteral("80");
    store.Keys[key][QStringLiteral("P_GONE")] = QStringLiteral("1");

    auto again = MakeItems({{1, QStringLiteral("Рама"), 1}, {2, QStringLiteral("Окно"), 2}});
    DataSource otherSource;
    otherSource.SetDataSet(again.get());
    DBGrid other;
    other.SetDataSource(&otherSource);
    store.Keys[key][QStringLiteral("W_ID")] = QStringLiteral("широкий"); // not a number: skipped
    // Read before restoring, to show that the unreadable width leaves the column as it was.
    const int idWidth = other.ColumnWidth(QStringLiteral("ID"));
    EXPECT_TRUE(other.RestoreLayout(store, key));
    EXPECT_EQ(other.ColumnWidth(QStringLiteral("NAME")), 150);
    EXPECT_EQ(other.ColumnWidth(QStringLiteral("ID")), idWidth);
    EXPECT_EQ(other.ColumnField(0)->FieldName(), QStringLiteral("QTY"));
    EXPECT_FALSE(other.ColumnVisible(QStringLiteral("PID")));
    // A layout holds more than columns: the sort order goes to the data set's index, and the
    // filter comes back active, so only Рама of the two rows is shown.
    EXPECT_EQ(again->IndexFieldNames(), QStringLiteral("NAME"));
    EXPECT_EQ(other.RowCount(), 1);
    EXPECT_EQ(other.ColumnPosition(QStringLiteral("GONE")), -1);
}

// A withheld column stays hidden and out of the title's menu on every road
// that shows columns: shown by name, by a layout, by a reopened data set
// with or without the kept columns. The layout it stores keeps the
// visibility the layout gave it, so a grid that does not withhold it shows
// it again.
TEST_F(GridTest, AWithheldColumnNeverShowsAndItsLayoutKeepsWhatTheUserLeft)
{
    MemoryLayoutStore store;
    const QString key = QStringLiteral("Grids\\Withheld");
    // Hidden and stored before anything is withheld, so the layout says PID is hidden and QTY is
    // shown. Restoring it must bring neither of them into view.
    grid.SetColumnVisible(QStringLiteral("PID"), false);
    grid.StoreLayout(store, key);
    grid.WithholdColumn(QStringLiteral("QTY"));
    grid.WithholdColumn(QStringLiteral("PID"));
    // Checks both withheld columns and the offered list; road names the step in a failure message,
    // as the same checks run after each one.
    const auto expectWithheld = [this](const char *road) {
        for (const char *column : {"QTY", "PID"}) {
            EXPECT_FALSE(grid.ColumnVisible(QLatin1String(column))) << road << ": " << column;
            EXPECT_FALSE(grid.ColumnCustomizable(QLatin1String(column))) << road << ": " << column;
        }
        EXPECT_EQ(grid.OfferedColumns(), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")})) << road;
    };
    expectWithheld("withheld");
    // Asked in lower case: the column name is matched without regard to case.
    EXPECT_TRUE(grid.ColumnWithheld(QStringLiteral("qty")));

    EXPECT_TRUE(grid.RestoreLayout(store, key));
    expectWithheld("restored");
    for (const bool keeps : {true, false}) {
        grid.SetKeepsColumns(keeps);
        items->Close();
        // Closing and creating again makes the grid lay its columns out anew, and it must withhold
        // the same ones whether it keeps its arrangement or not.
        items->CreateDataSet();
        expectWithheld(keeps ? "reopened, kept" : "reopened");
    }

    // While a column is withheld, showing or hiding it changes only the remembered wish. The store
    // therefore gets 1 for PID and 0 for QTY, though neither is visible.
    grid.SetColumnVisible(QStringLiteral("PID"), true);
    expectWithheld("shown by name");
    grid.SetColumnVisible(QStringLiteral("QTY"), false);
    grid.StoreLayout(store, key);
    EXPECT_EQ(store.Keys[key][QStringLiteral("V_PID")], QStringLiteral("1"));
    EXPECT_EQ(store.Keys[key][QStringLiteral("V_QTY")], QStringLiteral("0"));

    // This grid withholds nothing, so it shows what the stored wishes say.
    DBGrid other;
    other.SetDataSource(&source);
    EXPECT_TRUE(other.RestoreLayout(store, key));
    EXPECT_TRUE(other.ColumnVisible(QStringLiteral("PID")));
    EXPECT_FALSE(other.ColumnVisible(QStringLiteral("QTY")));
}

// The grids' one rule withholds a column by its field from every grid
// that lays its columns out while the rule holds, on every road a withheld
// column takes; the layout stored meanwhile keeps the column as it was, so a
// grid made once the rule is gone shows it.
TEST_F(GridTest, TheGridsRuleWithholdsAColumnByItsFieldsNameFromEveryGrid)
{
    // The rule is static and shared by all grids, so it is cleared however the test ends;
    // otherwise later tests would lose their QTY column.
    const auto restore = qScopeGuard([] { DBGrid::SetWithheldFieldRule({}); });
    DBGrid::SetWithheldFieldRule([](const Field &Column) { return Column.FieldName() == QLatin1String("QTY"); });
    MemoryLayoutStore store;
    const QString key = QStringLiteral("Grids\\Ruled");
    for (const bool keeps : {true, false}) {
        // A new grid for each pass, made while the rule holds, so its columns are laid out under
        // it from the start.
        DBGrid ruled;
        ruled.SetKeepsColumns(keeps);
        ruled.SetDataSource(&source);
        items->Close();
        items->CreateDataSet();
        EXPECT_TRUE(ruled.ColumnWithheld(QStringLiteral("QTY"))) << keeps;
        EXPECT_FALSE(ruled.ColumnVisible(QStringLiteral("QTY"))) << keeps;
        EXPECT_FALSE(ruled.OfferedColumns().contains(QStringLiteral("QTY"))) << keeps;
        ruled.StoreLayout(store, key);
        // The rule hides the column but is not the user's choice, so the layout still records it
        // as shown.
        EXPECT_EQ(store.Keys[key][QStringLiteral("V_QTY")], QStringLiteral("1")) << keeps;
    }
    // Cleared before the next grid is made, as that grid stands for one that never met the rule.
    DBGrid::SetWithheldFieldRule({});
    DBGrid free;
    free.SetDataSource(&source);
    EXPECT_TRUE(free.RestoreLayout(store, key));
    EXPECT_TRUE(free.ColumnVisible(QStringLiteral("QTY")));
}

// A grid that keeps its columns shows them as the user arranged them after
// its data set closed and opened again; other grids, and a data set that
// comes back with other fields, lay them out from the fields anew.
TEST_F(GridTest, AReopenedDataSetKeepsTheArrangedColumnsWhereTheGridKeepsThem)
{
    // Run again for each case, because a reopening that does not keep the columns has undone the
    // arrangement.
    const auto arrange = [this] {
        grid.SetColumnWidth(QStringLiteral("NAME"), 150);
        grid.MoveColumn(QStringLiteral("QTY"), 0);
        grid.SetColumnVisible(QStringLiteral("PID"), false);
    };
    const auto arranged = [this] {
        return grid.ColumnField(0)->FieldName() == QStringLiteral("QTY") &&
               !grid.ColumnVisible(QStringLiteral("PID")) && grid.ColumnWidth(QStringLiteral("NAME")) == 150;
    };
    // The case with other fields has to stay last: the CODE definition it adds remains in the data
    // set.
    const struct {
        bool Keeps;
        bool OtherFields;
        bool Arranged;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto &reopen : cases) {
        SCOPED_TRACE(testing::Message() << "keeps " << reopen.Keeps << ", other fields " << reopen.OtherFields);
        grid.SetKeepsColumns(reopen.Keeps);
        arrange();
        ASSERT_TRUE(arranged());
        items->Close();
        if (reopen.OtherFields)
            items->FieldDefs().Add(QStringLiteral("CODE"), FieldType::Integer);
        items->CreateDataSet();
        EXPECT_EQ(arranged(), reopen.Arranged);
        // Holds in the third case too, where the new layout must include the added CODE column.
        EXPECT_EQ(grid.ColumnCount(), items->FieldCount());
    }
}

// Its header still emits while the children go; under the sanitizers nothing
// may reach the destroyed grid.
TEST_F(GridTest, AShownTopLevelGridWithItsFooterIsDestroyedCleanly)
{
    // Held by a unique_ptr so that the test can destroy the grid at a chosen moment, while the
    // fixture's source and data set live on.
    auto other = std::make_unique<DBGrid>();
    other->SetDataSource(&source);
    other->SetFooterVisible(true);
    other->Summaries() << SummaryItem{QStringLiteral("QTY"), SummaryKind::Sum, {}, 2, {}};
    other->UpdateSummaries();
    other->resize(400, 200);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    other->View()->horizontalHeader()->resizeSection(1, 120);
    // QPointer turns null when the widget is deleted, so the check after reset shows that the
    // footer went with its grid.
    const QPointer<QWidget> footer = other->findChild<QWidget *>(QStringLiteral("Footer"));
    ASSERT_TRUE(footer && footer->isVisible());
    other.reset();
    EXPECT_TRUE(footer.isNull());
    EXPECT_EQ(grid.RowCount(), 5); // the source serves the other grid still
}

// A date column sized over no rows yet, as a new list is, still shows a
// whole date once a record comes; other columns fit their titles.
TEST(DBGridDates, ADateColumnIsNeverNarrowerThanADate)
{
    // No rows are added, so the widths measured below can come only from the titles and the field
    // types.
    DataSet dates;
    dates.FieldDefs().Add(QStringLiteral("ACTDATE"), FieldType::DateTime);
    dates.FieldDefs().Add(QStringLiteral("D"), FieldType::Date);
    dates.FieldDefs().Add(QStringLiteral("N"), FieldType::Integer);
    dates.CreateDataSet();
    DataSource source;
    source.SetDataSet(&dates);
    DBGrid grid;
    grid.SetDataSource(&source);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.SizeVisibleColumnsToContents();
    const QFontMetrics metrics = grid.View()->fontMetrics();
    // Month and day both have two digits, so the text measured is a date at its full length.
    const QDateTime date(QDate(2026, 12, 28), QTime(0, 0));
    for (const char *field : {"ACTDATE", "D"})
        EXPECT_GT(grid.ColumnWidth(QString::fromLatin1(field)),
                  metrics.horizontalAdvance(DataSetModel::DisplayText(*dates.FieldByName(QString::fromLatin1(field)), date)))
            << field;
    // The date minimum must not spread to other types: a one-letter integer column stays narrower
    // than a date.
    EXPECT_LT(grid.ColumnWidth(QStringLiteral("N")), metrics.horizontalAdvance(QStringLiteral("2026-12-28")));
}

TEST(DataSetModelTest, ServesRowsOnDemandWithoutCopies)
{
    auto items = MakeItems({});
    items->DisableControls();
    // Names repeat every 97 rows, so sorting by NAME leaves ties for ID to settle.
    for (int id = 1; id <= 20000; ++id)
        AppendItem(*items, {id, QStringLiteral("n%1").arg(id % 97), id / 2.0});
    items->EnableControls();
    DataSource source;
    source.SetDataSet(items.get());
    DataSetModel model;
    model.SetSource(&source);
    EXPECT_EQ(model.rowCount(), 20000);
    items->SetIndexFieldNames(QStringLiteral("NAME;ID"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("n0"));
    // "n0" belongs to the IDs divisible by 97, and the lowest of them is 97. The model returns it
    // right after the index changed, without being reset by the test.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("97"));
    EXPECT_EQ(model.BookmarkOf(0), items->BookmarkAt(0));
    // Unlinking the data set must leave the model empty, with no rows or columns still pointing at
    // it.
    source.SetDataSet(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
