/*
 * Drives a grid over four records with real mouse clicks on its column titles and checks the sort
 * order, the search dialog and the stored layout. A test puts registry values or a file in place
 * first, then creates the grid and shows the form, which is the moment the layout is loaded.
 * Deleting a grid that has loaded writes its layout back.
 */
#include "ui_fixture.h"

#include "common/widget_support.h"
#include "foundation/ui/registry_layout_store.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/registry.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A form "GridForm" holding the grid "Grid1" over four items.
class VDBGridTest : public UiTest {
protected:
    // The base set-up has to run first, so that registry and file access already go to the test's
    // own folder when a grid appears. The records are added in the ID order 3, 1, 2, 4, which
    // differs from both the ID and the NAME order.
    void SetUp() override
    {
        UiTest::SetUp();
        items = MakeItems({{3, QStringLiteral("Рама"), 2.0}, {1, QStringLiteral("Створка"), 1.0},
                           {2, QStringLiteral("Импост"), 2.0}, {4, QStringLiteral("Рама"), 1.0}});
        source.SetDataSet(items.get());
        form.setObjectName(QStringLiteral("GridForm"));
        form.resize(640, 300);
        new QVBoxLayout(&form);
    }

    // The form's and the grid's object names make up the storage key, so the grid is named before
    // it gets its data. The form owns the grid; a test may still delete it earlier to trigger the
    // save.
    TvDBGrid *NewGrid()
    {
        auto *grid = new TvDBGrid(&form);
        grid->setObjectName(QStringLiteral("Grid1"));
        form.layout()->addWidget(grid);
        grid->SetDataSource(&source);
        return grid;
    }

    void ShowForm()
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QString Stored(const QString &name) const
    {
        return LoadStringFromRegistry(RegistryCurrentUser, Key(), name);
    }

    static QString Key() { return QStringLiteral("\\Software\\Qel\\Inf\\") + ProgramFileName() + QStringLiteral("\\GridForm\\Grid1"); }

    // Clicks button n (1 sort, 2 search) in the title of the field's column.
    static void ClickButton(TvDBGrid &grid, const char *field, int n, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView *header = grid.View()->horizontalHeader();
        const int column = grid.Model()->ColumnOf(QString::fromLatin1(field));
        // Offsets count from the column's right edge, 20 pixels per button. With the edge at x =
        // 160, button 1 is clicked at 149 and button 2 at 129.
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, QPoint(right - 20 * n + 9, 11));
    }

    // Members are destroyed in reverse order: the form with its grid goes first, then the source,
    // then the records they read.
    std::unique_ptr<DataSet> items;
    DataSource source;
    QWidget form;
};

TEST_F(VDBGridTest, SortButtonSortsByTheColumnThenBackByIdAndCtrlAppends)
{
    TvDBGrid *grid = NewGrid();
    ShowForm();
    // The width leaves room for clicks up to 31 pixels from the right edge.
    for (const char *field : {"NAME", "QTY"})
        grid->SetColumnWidth(QString::fromLatin1(field), 160);
    items->SetIndexFieldNames(QStringLiteral("ID"));
    // Record 2 is made current to show that re-sorting keeps the current record.
    items->Locate(QStringLiteral("ID"), 2);

    ClickButton(*grid, "NAME", 1);
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("NAME"));
    EXPECT_EQ(CurrentId(*items), 2);
    EXPECT_TRUE(grid->ColumnSorted(grid->Model()->ColumnOf(QStringLiteral("NAME"))));
    ClickButton(*grid, "NAME", 1);
    // A second click on the sorted column returns to ID order. The comparison is case-sensitive,
    // and the grid writes this name in lower case.
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("id"));
    ClickButton(*grid, "NAME", 1);
    ClickButton(*grid, "QTY", 1, Qt::ControlModifier);
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("NAME;QTY"));
    // Импост (2) comes first, then the two Рама rows by quantity, 1.0 (4) before 2.0 (3), then
    // Створка (1).
    EXPECT_EQ(ItemIds(*items), (QList<int>{2, 4, 3, 1}));
    EXPECT_EQ(CurrentId(*items), 2);

    // With this flag set, a plain click that would otherwise sort by QTY alone leaves the order
    // untouched.
    grid->NotChangeSort = true;
    ClickButton(*grid, "QTY", 1);
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("NAME;QTY"));
}

TEST_F(VDBGridTest, SearchButtonOpensTheFieldSearchAndCtrlWidensTheColumn)
{
    TvDBGrid *grid = NewGrid();
    ShowForm();
    grid->SetColumnWidth(QStringLiteral("NAME"), 160);
    QString caption;
    // The handler is registered before the click that opens the dialog. Typing "им" finds "Импост"
    // despite the case, and the record stays current after Escape.
    WhenModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        TypeText(modal->findChild<QLineEdit *>(QStringLiteral("Edit1")), QStringLiteral("им"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    ClickButton(*grid, "NAME", 2);
    EXPECT_EQ(caption, QStringLiteral("Поиск по полю NAME"));
    EXPECT_EQ(CurrentId(*items), 2);

    // With Ctrl the same button sets the width to that of the title text plus two letters W.
    ClickButton(*grid, "NAME", 2, Qt::ControlModifier);
    EXPECT_EQ(grid->ColumnWidth(QStringLiteral("NAME")),
              grid->View()->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("NAMEWW")));
}

TEST_F(VDBGridTest, LayoutIsKeptOnlyOnceItWasLoaded)
{
    // P_ values are column positions, W_ values are widths and Index is the sort field. The
    // expected column order is NAME, QTY, PID, ID.
    SaveStringsToRegistry(RegistryCurrentUser, Key(),
                          {{QStringLiteral("P_ID"), QStringLiteral("3")}, {QStringLiteral("P_NAME"), QStringLiteral("0")},
                           {QStringLiteral("P_QTY"), QStringLiteral("1")}, {QStringLiteral("P_PID"), QStringLiteral("2")},
                           {QStringLiteral("W_ID"), QStringLiteral("40")}, {QStringLiteral("W_NAME"), QStringLiteral("170")},
                           {QStringLiteral("W_QTY"), QStringLiteral("60")}, {QStringLiteral("W_PID"), QStringLiteral("50")},
                           {QStringLiteral("Index"), QStringLiteral("NAME")}});
    // Destroyed before it was ever shown: the stored layout stays as it is.
    TvDBGrid *unseen = NewGrid();
    unseen->SetColumnWidth(QStringLiteral("NAME"), 300);
    delete unseen;
    EXPECT_EQ(Stored(QStringLiteral("W_NAME")), QStringLiteral("170"));

    TvDBGrid *grid = NewGrid();
    ShowForm();
    EXPECT_TRUE(grid->Saved);
    EXPECT_EQ(grid->ColumnField(0)->FieldName(), QStringLiteral("NAME"));
    EXPECT_EQ(grid->ColumnField(3)->FieldName(), QStringLiteral("ID"));
    EXPECT_EQ(grid->ColumnWidth(QStringLiteral("NAME")), 170);
    EXPECT_EQ(items->IndexFieldNames(), QStringLiteral("NAME"));
    grid->SetColumnWidth(QStringLiteral("QTY"), 90);
    delete grid;
    EXPECT_EQ(Stored(QStringLiteral("W_QTY")), QStringLiteral("90"));
    EXPECT_EQ(Stored(QStringLiteral("P_NAME")), QStringLiteral("0"));
}

TEST_F(VDBGridTest, AnUnreadableValueEndsTheRegistryPartAndTheIniFileOrdersColumns)
{
    // "x" is no number, so reading stops there and the width of 170 is not applied.
    SaveStringsToRegistry(RegistryCurrentUser, Key(),
                          {{QStringLiteral("P_ID"), QStringLiteral("x")}, {QStringLiteral("W_NAME"), QStringLiteral("170")}});
    QFile file(QStringLiteral("GridForm_Grid1.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The comment line is skipped, QTY comes first with a width of 80, and "name" matches NAME
    // regardless of case but gives no width.
    file.write("//comment\nQTY,80\nname\n");
    file.close();

    TvDBGrid *grid = NewGrid();
    // Taken before the form is shown, while no layout has been loaded yet, to prove later that
    // neither source changed it.
    const int nameWidth = grid->ColumnWidth(QStringLiteral("NAME"));
    ShowForm();
    EXPECT_EQ(grid->ColumnField(0)->FieldName(), QStringLiteral("QTY"));
    EXPECT_EQ(grid->ColumnField(1)->FieldName(), QStringLiteral("NAME"));
    EXPECT_EQ(grid->ColumnWidth(QStringLiteral("QTY")), 80);
    EXPECT_EQ(grid->ColumnWidth(QStringLiteral("NAME")), nameWidth);
}

} // namespace
