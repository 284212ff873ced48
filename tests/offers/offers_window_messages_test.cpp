#include "offers_window_support.h"

#include "calc/state/calc_hooks.h"
#include "calc/stored/recalc_session.h"
#include "common/widget_support.h"
#include "foundation/utils/registry.h"
#include "offers/ui/ch_date_f.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"

#include <QAction>
#include <QDateEdit>
#include <QRadioButton>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

namespace {

class OffersWindowMessagesTest : public OffersWindowTest {
protected:
    void TearDown() override
    {
        Recalc().QuietWarnings = false;
        OffersWindowTest::TearDown();
    }
};

} // namespace

// Information leaves the small log strip hidden, a warning shows it and the
// button hides it again; both views show the newest message first, as written.
TEST_F(OffersWindowMessagesTest, TheLogShowsItsStripOnlyForWarningsAndErrors)
{
    Window().Log(QStringLiteral("сведения"), 2);
    EXPECT_TRUE(Window().PanelLog->isHidden());
    EXPECT_EQ(Window().LogBig->toPlainText(), QStringLiteral("сведения\n"));
    Window().Log(QStringLiteral("a <b>b</b> & c"), 0);
    EXPECT_FALSE(Window().PanelLog->isHidden());
    EXPECT_TRUE(Window().LogSmall->toPlainText().startsWith(QStringLiteral("a <b>b</b> & c\nсведения")))
        << Window().LogSmall->toPlainText().toStdString();
    Window().BitBtnLog->click();
    EXPECT_TRUE(Window().PanelLog->isHidden());
}

// The calculation's warnings reach the window's collector while it lives.
TEST_F(OffersWindowMessagesTest, CalculationWarningsGoToTheWindowsLog)
{
    Recalc().QuietWarnings = true;
    AddCalcWarning(QStringLiteral("{Проверьте размеры}"));
    EXPECT_TRUE(Window().LogBig->toPlainText().startsWith(QStringLiteral("Проверьте размеры")));
    EXPECT_FALSE(Window().PanelLog->isHidden());
    EXPECT_TRUE(messages.isEmpty());
}

// With no notices the information tab shows the empty notice, its help
// topic and caption, and neither arrow.
TEST_F(OffersWindowMessagesTest, AnEmptyNoticeListShowsTheEmptyNotice)
{
    DM->Notice->Close();
    Window().ShowNotice(true);
    EXPECT_FALSE(Window().NoticePanel->isHidden());
    EXPECT_EQ(Window().ImageNotice->toolTip(), QStringLiteral("6071100"));
    EXPECT_EQ(Window().NoticePanelCaption->text(), QStringLiteral("Пользовательские уведомления"));
    EXPECT_FALSE(Window().BitBtnNoticePrior->isEnabled());
    EXPECT_FALSE(Window().BitBtnNoticeNext->isEnabled());
    const QSize natural = Window().ImageNotice->pixmap().size();
    Window().ImageNoticeClick();
    EXPECT_EQ(Window().ImageNotice->size(), natural);
}

// A colour chosen from the order colour menu marks the three selected
// orders and logs once.
TEST_F(OffersWindowMessagesTest, AColourFromTheMenuMarksTheSelectedOrdersAndLogsOnce)
{
    ReopenWindow([this] {
        Exec(Catalogue, QStringLiteral("insert into colors (id, name, fc, bc) values (4, 'Красный', 0, 255)"));
        DM->Colors->Close();
        DM->Colors->Open();
    });
    Window().PageControl1->setCurrentWidget(Window().OTab);
    QList<quint64> rows;
    for (int id : {1, 2, 4}) {
        ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id));
        rows << DM->offers->GetBookmark();
    }
    TDM::Hooks().SelectedOfferRows = [rows] { return rows; };
    QAction *red = nullptr;
    for (QAction *item : Window().s11->actions())
        if (item->property("Tag").toInt() == 4)
            red = item;
    ASSERT_NE(red, nullptr);
    messages.clear();
    SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrYes);
    });
    red->trigger();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where color = 4")).toInt(), 3);
    EXPECT_EQ(Window().LogBig->toPlainText().count(QStringLiteral("Операция выполнена.")), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Изменить цвет заказов?")});
}

// The period button takes the dialog's period into the filter bar and keeps
// it under the active tab's name.
TEST_F(OffersWindowMessagesTest, ThePeriodButtonTakesTheChosenPeriod)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TChDateF *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->PRBDay->click();
        dialog->BitBtnOk->click();
    });
    Window().BitBtn37->click();
    EXPECT_EQ(Window().DTOBegin->date(), QDate::currentDate());
    EXPECT_EQ(Window().DTOEnd->date(), QDate::currentDate());
    const QString key = QStringLiteral("\\Software\\Qel\\Brelmox\\PConfig\\OfferTab_%1").arg(TViewOffersF::OTabPage);
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("PRIndex")), QStringLiteral("9"));
}
