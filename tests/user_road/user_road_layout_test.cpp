// The road of a new user on the real session as the windows lay it out:
// texts shown whole and controls that stay where the user found them, in
// Russian and in German.

#include "user_road_support.h"

#include "common/event_wait.h"
#include "common/widget_support.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "editor/zk_image_control_f.h"
#include "foundation/lang/translation.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/login_f.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One letter from the range U+0400 to U+04FF is enough, so a half-translated text counts as
// Cyrillic. An empty text gives false.
bool Cyrillic(const QString &Text)
{
    static const QRegularExpression letters(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return Text.contains(letters);
}

// Every shown column of the grid is as wide as its title, and a number
// column as its values; a column cut is named with what it cuts.
void ExpectWholeColumns(DBGrid &Grid, const QString &Picture)
{
    QTableView &view = *Grid.View();
    const QHeaderView *header = view.horizontalHeader();
    const QFontMetrics metrics = view.fontMetrics();
    for (int column = 0; column < header->count(); ++column) {
        // A hidden section has width 0 and would fail the comparison with its size hint.
        if (header->isSectionHidden(column))
            continue;
        const QString title = view.model()->headerData(column, Qt::Horizontal).toString();
        const std::string where = Picture.toStdString() + ": " + title.toStdString();
        // The size hint is the width the header itself asks for to draw the title, so the style's
        // margins are counted in.
        EXPECT_GE(view.columnWidth(column), header->sectionSizeHint(column)) << where;
        const Field *field = Grid.Model()->FieldAt(column);
        // A column with no field behind it becomes Unknown, which leaves it with the title check
        // alone.
        const FieldType type = field ? field->DataType() : FieldType::Unknown;
        if (type != FieldType::Float && type != FieldType::Integer && type != FieldType::LargeInt &&
            type != FieldType::SmallInt)
            continue;
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            const QString shown = view.model()->index(row, column).data().toString();
            // The value has to leave 8 pixels of the column free: in a column of 80 pixels it may
            // be at most 72 wide.
            EXPECT_LE(metrics.horizontalAdvance(shown), view.columnWidth(column) - 8) << where << " " << shown.toStdString();
        }
    }
}

} // namespace

class UserRoadLayout : public ::testing::TestWithParam<const char *> {};

// A new order of two windows of sixty each, from the model library: the
// library shows whole names and a preview that fills its place after the
// window grows, "Расчет цены" stays where it was when the price lines
// appear, and the orders grid shows the order's sum and every title whole.
// In German the login's "Сервис" and the panel's fixed trim choices are
// translated.
TEST_P(UserRoadLayout, TheLibraryThePanelAndTheOrderShowTheirTextsWhole)
{
    const QString language = QString::fromLatin1(GetParam());
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    // The guard puts Russian back even when a failed ASSERT leaves the test early; otherwise a
    // test run later in the same process could start in German.
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    if (language == QStringLiteral("de")) {
        login.Window().DE->trigger();
        EXPECT_FALSE(Cyrillic(Named<QToolButton>(login.Window(), "ServiceButton")->text()));
    }
    SaveScreenshot(login.Window(), QStringLiteral("user_road_login_%1.png").arg(language));
    MessageLog messages(mrYes);
    // The handler is registered here but runs when ConnectA opens the window at the end of the
    // test. The nested handlers work alike: each is set before the action that opens its window,
    // because a modal window holds up the code that opened it.
    WhenModalShows<TViewOffersF>([&](TViewOffersF *window) {
        // A failed ASSERT returns from this lambda alone, so the guard has to close the window;
        // left open, it would keep the ConnectA trigger from returning.
        const auto walk = qScopeGuard([window] { window->done(QDialog::Accepted); });
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        for (int position = 1; position <= 2; ++position) {
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                TZkImageControlF &editor = designer->ZkImageControlF();
                ClickTab(editor, editor.TabSheetModel);
                QTableView *library = editor.DBGrid1->View();
                // The position number is also the row clicked in the library, rows 1 and 2 counted
                // from 0, which needs at least three rows.
                ASSERT_GT(library->model()->rowCount(), 2);
                // The field's index is used as the view's column number, which holds as long as
                // the grid shows the fields in the data set's order.
                const int name = DM->Models->FieldByName(QStringLiteral("NAME"))->Index();
                {
                    SCOPED_TRACE("the library's names, wrapped at their column, fit their rows");
                    for (int row = 0; row < library->model()->rowCount(); ++row) {
                        const QString text = library->model()->index(row, name).data().toString();
                        // The height 1000 is just room to lay the text out: the rectangle returned
                        // has the height of the wrapped lines, so a name that breaks into two
                        // lines needs a row two lines high.
                        const QRect needed = library->fontMetrics().boundingRect(
                            QRect(0, 0, library->columnWidth(name) - 8, 1000), Qt::TextWordWrap, text);
                        EXPECT_LE(needed.height(), library->rowHeight(row)) << text.toStdString();
                    }
                }
                {
                    SCOPED_TRACE("a click on a model: its preview fills its place, also after the window grows");
                    QTest::mouseClick(library->viewport(), Qt::LeftButton, {},
                                      library->visualRect(library->model()->index(position, name)).center());
                    QLabel *preview = editor.ZkImageModelI;
                    // The sizes must match exactly. A pixmap's size is in device pixels and a
                    // widget's is not, so this expects a screen scale of 1.
                    const auto fills = [preview] { return preview->pixmap().size() == preview->size(); };
                    EXPECT_TRUE(ServeEventsUntil(fills))
                        << preview->pixmap().width() << "x" << preview->pixmap().height() << " in " << preview->width()
                        << "x" << preview->height();
                    designer->resize(designer->size() + QSize(300, 200));
                    EXPECT_TRUE(ServeEventsUntil(fills))
                        << preview->pixmap().width() << "x" << preview->pixmap().height() << " in " << preview->width()
                        << "x" << preview->height();
                }
                if (position == 1)
                    SaveScreenshot(*designer, QStringLiteral("user_road_library_%1.png").arg(language));
                // Moves the current record off the row just clicked, so both positions are loaded
                // from the same model.
                EXPECT_TRUE(DM->Models->Locate(QStringLiteral("NAME"),
                                               QStringLiteral("Окно: глухое + поворотно-откидное 1200 x 1400")));
                // "Загрузить модель из базы?" asks with OK and Cancel.
                messages.Answer = mrOk;
                editor.Action(QStringLiteral("LoadModelA"))->trigger();
                messages.Answer = mrYes;
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    Type(Named<QSpinBox>(*panel, "SpinEditQty"), QStringLiteral("60"));
                    auto *calculate = Named<QToolButton>(*panel, "ButtonCP");
                    QWidget *box = Named<QWidget>(*panel, "GroupBoxRed");
                    // Measured inside the group box, so a move of the whole panel does not count,
                    // but a shift caused by new lines in the box does.
                    const QPoint before = calculate->mapTo(box, QPoint());
                    Named<QToolButton>(*panel, "ButtonPrice0")->click();
                    // Layout changes wait in the event queue; without serving them the button
                    // would be compared before it could move.
                    QApplication::processEvents();
                    // Proves that the price lines did appear, without which the unchanged position
                    // would mean nothing.
                    EXPECT_FALSE(Named<QLabel>(*panel, "LabelPriceInfo")->text().isEmpty());
                    EXPECT_EQ(calculate->mapTo(box, QPoint()), before);
                    if (language == QStringLiteral("de")) {
                        const QComboBox *trims = Named<QComboBox>(*panel, "ComboBoxDistLamTypes");
                        for (int item = 0; item < trims->count(); ++item)
                            EXPECT_FALSE(Cyrillic(trims->itemText(item))) << trims->itemText(item).toStdString();
                    }
                    if (position == 1)
                        SaveScreenshot(*panel, QStringLiteral("user_road_panel_%1.png").arg(language));
                    // Adding may already close the panel, so the exit button is pressed just when
                    // it is still visible.
                    PressShortcut(*panel, Qt::Key_D);
                    if (panel->isVisible())
                        Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                QTest::mouseClick(designer->BitBtnCalc, Qt::LeftButton);
                LeaveDesigner(*designer);
            });
            NamedAction(*window, "AddToOfferA")->trigger();
        }
        ASSERT_EQ(PositionCount(), 2);
        // A sum of at least six digits makes the width check of the number columns below a real
        // one.
        EXPECT_GT(OrderTotal(), 100000);
        const QString picture = QStringLiteral("user_road_orders_%1.png").arg(language);
        SaveScreenshot(*window, picture);
        ExpectWholeColumns(*window->cxGridOffers, picture);
    });
    // Runs the whole walk set up above and returns after the orders window is closed.
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}

// Each code is a test with its own first start. A further code would also need a branch that
// switches the login to it, as "de" has.
INSTANTIATE_TEST_SUITE_P(Languages, UserRoadLayout, ::testing::Values("ru", "de"));
