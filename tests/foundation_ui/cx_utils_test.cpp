/*
 * Runs a grid over four records through the shared grid setup and the search dialog, using real
 * widgets and the registry. The fixture chains a data set, a data source and a grid; each test
 * then calls SetupGridView, with captions, summaries or stored strings put in place before that
 * call. Layout and dialog mode travel through the registry, so the tests also write or read its
 * values directly.
 */
#include "ui_fixture.h"

#include "common/widget_support.h"
#include "foundation/ui/cx_filter_form_f.h"
#include "foundation/ui/cx_utils.h"
#include "foundation/ui/registry_layout_store.h"
#include "foundation/utils/registry.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

class CxUtilsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Each row gives ID, name and quantity. The second quantity is null, so a sum passes over
        // it: 2.5 + 1.5 + 4.0 = 8.0, while a count over names still reaches 4.
        items = MakeItems({{1, QStringLiteral("Рама"), 2.5}, {2, QStringLiteral("Створка"), QVariant()},
                           {3, QStringLiteral("Импост"), 1.5}, {4, QStringLiteral("Рамка"), 4.0}});
        source.SetDataSet(items.get());
        grid = std::make_unique<DBGrid>();
        grid->setObjectName(QStringLiteral("OffersView"));
        grid->SetDataSource(&source);
        grid->resize(500, 300);
    }

    // Members are destroyed in reverse order, so the grid goes before the source it points to, and
    // the source before its data set.
    std::unique_ptr<DataSet> items;
    DataSource source;
    std::unique_ptr<DBGrid> grid;
};

TEST_F(CxUtilsTest, SetupGivesSumsTheirColumnCaptionAndTheStandardBehaviour)
{
    grid->SetColumnCaption(QStringLiteral("QTY"), QStringLiteral("Кол-во"));
    // Only the sum trades its SUM prefix for the column's caption, giving Кол-во=8.00 with two
    // decimals. The count text also starts with SUM but must stay as written.
    grid->Summaries() << SummaryItem{QStringLiteral("QTY"), SummaryKind::Sum, QStringLiteral("SUM=%1"), 2, {}}
                      << SummaryItem{QStringLiteral("NAME"), SummaryKind::Count, QStringLiteral("SUM: %1"), -1, {}};
    SetupGridView(grid.get());
    EXPECT_EQ(grid->FooterText(QStringLiteral("QTY")), QStringLiteral("Кол-во=8.00"));
    EXPECT_EQ(grid->FooterText(QStringLiteral("NAME")), QStringLiteral("SUM: 4"));
    EXPECT_TRUE(grid->FooterVisible());
    EXPECT_TRUE(grid->MultiSelect());
    EXPECT_TRUE(grid->IncSearch());

    // A double click opens the cell's editor.
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    QTableView *view = grid->View();
    const QRect cell = view->visualRect(grid->Model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // Item views create cell editors as children of the viewport, so a line edit found there shows
    // that the double click started editing.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(CxUtilsTest, StoredLayoutComesBackAndColumnsItLacksStay)
{
    const QString key = GridLayoutKey(*grid);
    const int designedId = grid->ColumnWidth(QStringLiteral("ID"));
    SetupGridView(grid.get()); // nothing stored: the design stays
    EXPECT_EQ(grid->ColumnWidth(QStringLiteral("ID")), designedId);

    // W_ holds a width, P_ a position and V_ a visibility, each followed by the field name. ID
    // must keep its designed width and QTY must stay visible, as neither has an entry.
    SaveStringsToRegistry(RegistryCurrentUser, key,
                          {{QStringLiteral("W_NAME"), QStringLiteral("210")}, {QStringLiteral("P_NAME"), QStringLiteral("0")},
                           {QStringLiteral("V_PID"), QStringLiteral("0")}});
    // The same object name leads this second grid to the same registry key.
    auto other = std::make_unique<DBGrid>();
    other->setObjectName(QStringLiteral("OffersView"));
    other->SetDataSource(&source);
    SetupGridView(other.get());
    EXPECT_EQ(other->ColumnWidth(QStringLiteral("NAME")), 210);
    EXPECT_EQ(other->ColumnField(0)->FieldName(), QStringLiteral("NAME"));
    EXPECT_TRUE(other->ColumnVisible(QStringLiteral("QTY")));
    EXPECT_EQ(other->ColumnWidth(QStringLiteral("ID")), designedId);
    EXPECT_FALSE(other->ColumnVisible(QStringLiteral("PID")));
    EXPECT_FALSE(other->ColumnCustomizable(QStringLiteral("PID"))); // hidden: the user cannot show it
    other->SetColumnWidth(QStringLiteral("QTY"), 77);
    // The grid is destroyed before the read, so the check sees what remains stored once it is
    // gone.
    other.reset();
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("W_QTY")), QStringLiteral("77"));
}

TEST_F(CxUtilsTest, FilterDialogFiltersOrSearchesTheFocusedColumnAndKeepsItsMode)
{
    SetupGridView(grid.get());
    grid->SetFocusedField(QStringLiteral("QTY"));
    grid->SetFocusedField(QStringLiteral("NAME"));
    QString caption;
    // The handler is queued first because ShowGridFilterForm returns only after the dialog closes.
    WhenModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        modal->findChild<QRadioButton *>(QStringLiteral("CRBFilter"))->click();
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("SearchEdit"));
        // Upper-case АМ finds both names, so matching ignores case and accepts a hit inside the
        // name.
        TypeText(edit, QStringLiteral("АМ"));
        EXPECT_EQ(grid->RowCount(), 2); // Рама, Рамка
        edit->clear();
        EXPECT_EQ(grid->RowCount(), 4);
        TypeText(edit, QStringLiteral("ст"));
        EXPECT_EQ(grid->RowCount(), 2); // Створка, Импост
        QTest::keyClick(modal, Qt::Key_Return);
    });
    ShowGridFilterForm(grid.get());
    EXPECT_EQ(caption, QStringLiteral("Поиск/фильтрация по полю NAME"));
    EXPECT_EQ(grid->RowCount(), 2); // the filter stays on the grid
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"), QStringLiteral("cxFMODE")),
              QStringLiteral("1"));

    WhenModal([&](QWidget *modal) {
        EXPECT_TRUE(modal->findChild<QRadioButton *>(QStringLiteral("CRBFilter"))->isChecked());
        modal->findChild<QRadioButton *>(QStringLiteral("CRBFind"))->click();
        // рамк fits only Рамка, so the search moves to ID 4 while all four rows stay listed.
        TypeText(modal->findChild<QLineEdit *>(QStringLiteral("SearchEdit")), QStringLiteral("рамк"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    ShowGridFilterForm(grid.get());
    EXPECT_EQ(grid->RowCount(), 4); // search mode removed the column's condition
    EXPECT_EQ(CurrentId(*items), 4);
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"), QStringLiteral("cxFMODE")),
              QStringLiteral("0"));
}

} // namespace
