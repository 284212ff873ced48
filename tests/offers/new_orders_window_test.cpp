/*
 * Drives the map picker and the offers window through their own widgets and actions, with browser,
 * password prompt and dialogs replaced by recorded or prepared answers. A handler for a modal
 * dialog is registered before the action that opens it, because that action returns after the
 * dialog has closed. The password tests change settings shared by the process, so they set a known
 * state first and put it back at the end.
 */
#include "offers_window_support.h"

#include "common/widget_support.h"
#include "data/settings/access_passwords.h"
#include "foundation/utils/password_scrambling.h"
#include "offers/ui/dict_ctrl_f.h"
#include "offers/ui/gmap_f.h"
#include "offers/ui/move_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The map picker with its browser recorded instead of opened.
class MapPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures the fixture, so TearDown has to remove it before the list of
        // visited addresses is gone.
        SetMapBrowser([this](const QUrl &Url) { visited << Url.toString(); });
    }
    void TearDown() override { SetMapBrowser({}); }
    // Sets the address first and then calls the change handler, which splits the address and opens
    // the page, so visited already has an entry on return. The picker is shown because the
    // visibility of a child widget depends on its window.
    std::unique_ptr<TGMapF> Picker(const QString &Fields, const QString &Address)
    {
        auto picker = std::make_unique<TGMapF>(QStringLiteral("https://maps.example"), Fields);
        picker->EditAddr->setText(Address);
        picker->EditAddrChange();
        picker->show();
        return picker;
    }
    QStringList visited;
};

// Gives the prepared answer to the caller's check once and returns its verdict, so a wrong
// password ends the request instead of asking again.
class AnsweringPrompt : public AccessPasswordPrompt {
public:
    bool Ask(int, const QString &, const std::function<bool(const QString &)> &Accept) override
    {
        ++Asked;
        return Accept(Answer);
    }
    QString Answer;
    int Asked = 0;
};

} // namespace

TEST_F(MapPickerTest, AnEmptyAddressOpensTheStartPageAndNeedsNoFields)
{
    auto picker = Picker(QString(), QString());
    EXPECT_EQ(visited, QStringList{QStringLiteral("https://maps.example/maps")});
    EXPECT_TRUE(picker->BitBtnOk->isEnabled());
    // Without extra fields their edit boxes stay hidden and OK has nothing to wait for.
    EXPECT_FALSE(picker->findChild<QLineEdit *>(QStringLiteral("EditF0"))->isVisible());
}

TEST_F(MapPickerTest, OkWaitsForEveryExtraField)
{
    auto picker = Picker(QStringLiteral("Подъезд, Этаж"), QStringLiteral("Main street"));
    EXPECT_EQ(visited, QStringList{QStringLiteral("https://maps.example/maps/search/Main street")});
    // The field names are split at the comma and the space after it is dropped.
    EXPECT_EQ(picker->LabelF[1]->text(), QStringLiteral("Этаж"));
    EXPECT_FALSE(picker->BitBtnOk->isEnabled());
    TypeText(picker->EditF[0], QStringLiteral("2"));
    EXPECT_FALSE(picker->BitBtnOk->isEnabled());
    TypeText(picker->EditF[1], QStringLiteral("5"));
    EXPECT_TRUE(picker->BitBtnOk->isEnabled());
}

// The coordinates contain a comma too, so the confirmed text cannot simply be cut at its first
// comma. Handed back in, it has to yield the same address and the value 5, and a filled field
// makes OK available at once.
TEST_F(MapPickerTest, AConfirmedPlaceFallsApartWhenHandedBackIn)
{
    auto picker = Picker(QStringLiteral("Этаж"), QStringLiteral("P [50.45, 30.52]"));
    EXPECT_EQ(visited, QStringList{QStringLiteral("https://maps.example/maps/place/P/@50.45,30.52")});
    TypeText(picker->EditF[0], QStringLiteral("5"));
    picker->BitBtnOk->click();
    EXPECT_EQ(picker->Addr, QStringLiteral("P [50.45, 30.52], Этаж 5"));
    auto again = Picker(QStringLiteral("Этаж"), picker->Addr);
    EXPECT_EQ(again->EditAddr->text(), QStringLiteral("P [50.45, 30.52]"));
    EXPECT_EQ(again->EditF[0]->text(), QStringLiteral("5"));
    EXPECT_TRUE(again->BitBtnOk->isEnabled());
}

TEST_F(MapPickerTest, APastedPlaceAddressFillsTheBoxAndOthersLeaveIt)
{
    auto picker = Picker(QString(), QStringLiteral("typed"));
    const struct {
        const char *Pasted;
        const char *Address;
    } cases[] = {
        {"https://maps.example/maps/search/Other", "typed"},
        {"https://maps.example/maps/place/Bad%2", "typed"},
        {"https://maps.example/maps/place/Main+Street+5/@50.45,30.52,17z", "Main Street 5 [50.45, 30.52]"},
    };
    for (const auto &c : cases) {
        picker->EditWBAddr->setText(QString::fromUtf8(c.Pasted));
        EXPECT_EQ(picker->EditAddr->text(), QString::fromUtf8(c.Address)) << c.Pasted;
    }
    // Forgets the pages opened so far, so that the list shows just what Return opens.
    visited.clear();
    QTest::keyClick(picker->EditAddr, Qt::Key_Return);
    EXPECT_EQ(visited, QStringList{QStringLiteral("https://maps.example/maps/place/Main Street 5/@50.45,30.52")});
    // Return in the address box looks the address up and must not press a default button that
    // would close the picker.
    EXPECT_TRUE(picker->isVisible());
}

// A suite name of its own lets a test filter run or leave out the screenshots apart from the
// checks.
class MapPickerScreenshots : public MapPickerTest {};

TEST_F(MapPickerScreenshots, ThePickerWithItsExtraFields)
{
    auto picker = Picker(QStringLiteral("Подъезд, Этаж, Кв."), QStringLiteral("Main Street 5 [50.45, 30.52], Этаж 5"));
    picker->EditWBAddr->setText(QStringLiteral("https://maps.example/maps/place/Main+Street+5/@50.45,30.52,17z"));
    SaveScreenshot(*picker, QStringLiteral("offers_gmap_f.png"));
}

TEST_F(OffersWindowTest, ThePaymentColumnsToggleOnlyAfterThePassword)
{
    AnsweringPrompt prompt;
    SetAccessPasswordPrompt(&prompt);
    SetStoredAccessPassword(2, ScrambleStoredPassword(QStringLiteral("pay")));
    // Access granted earlier would let the action through without asking, so it is taken back
    // before the first trigger.
    SetAccessGranted(2, false);
    DBGrid &grid = *Window().cxGridOffers;
    // The starting state is read and not assumed, as the test is about the columns changing over.
    const bool shown = grid.ColumnVisible(QStringLiteral("PAY1"));
    prompt.Answer = QStringLiteral("wrong");
    Window().ShowPays->trigger();
    for (const char *column : {"PAY1", "PAY2", "PAY3"})
        EXPECT_EQ(grid.ColumnVisible(QLatin1String(column)), shown) << column;
    prompt.Answer = QStringLiteral("pay");
    Window().ShowPays->trigger();
    for (const char *column : {"PAY1", "PAY2", "PAY3"})
        EXPECT_EQ(grid.ColumnVisible(QLatin1String(column)), !shown) << column;
    EXPECT_EQ(grid.ColumnCaption(QStringLiteral("PAY1")), QStringLiteral("Оплата 1"));
    EXPECT_EQ(grid.ColumnCaption(QStringLiteral("PAY3")), QStringLiteral("Оплата 3"));
    EXPECT_EQ(prompt.Asked, 2);
    // The access, the password and the prompt are shared with later tests. The prompt is a local
    // object, so its pointer must not stay registered.
    SetAccessGranted(2, false);
    SetStoredAccessPassword(2, QString());
    SetAccessPasswordPrompt(nullptr);
}

TEST_F(OffersWindowTest, ThePaymentsDictionaryAddsToTheCurrentOrderAndShowsOnlyItsPayments)
{
    Exec(Orders, QStringLiteral("insert into pays (id, offers_id, zsum) values (1, 2, 10)"));
    Exec(Orders, QStringLiteral("insert into pays (id, offers_id, zsum) values (2, 1, 20)"));
    Exec(Orders, QStringLiteral("set generator pays_id to 100"));
    TDictCtrlF holder;
    // The window reaches the dictionary through this global pointer. It is cleared again below,
    // before the local holder goes out of scope.
    DictCtrlF = &holder;
    Window().PageControl1->setCurrentWidget(Window().OTab);
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    const auto previous = SetInputQueryHandler([](const QString &, const QString &, QString &value) {
        value = QStringLiteral("75");
        return true;
    });
    // Starts at -1, so a dialog that never opened fails the check for two rows.
    int shownRows = -1;
    WhenModal([&](QWidget *modal) {
        auto *add = modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        ASSERT_NE(add, nullptr);
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Space);
        shownRows = dm->Pays->RecordCount();
        SaveScreenshot(*modal, QStringLiteral("offers_payments_dictionary.png"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    Window().cxGridOffersDBTableViewOffersPays_SumPropertiesButtonClick();
    SetInputQueryHandler(previous);
    DictCtrlF = nullptr;
    // Order 1 has its payment of 20 and the new 75, two rows that add up to 95. The payment of
    // order 2 must not be among them.
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select sum(zsum) from pays where offers_id = 1")).toDouble(), 95.0);
    EXPECT_FALSE(dm->Pays->Active());
}

TEST_F(OffersWindowTest, ACalculationMovesToTheOrdersChosenInTheMoveDialog)
{
    Window().PageControl1->setCurrentWidget(Window().OTab);
    // Going through the other tab makes this a real change of page even if the calculations were
    // already shown, since a tab widget signals nothing when the page stays the same.
    Window().PageControl1->setCurrentWidget(Window().PTab);
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 3));
    Window().cxGridOffers->SelectBookmark(dm->offers->GetBookmark(), true);
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TMoveOffersF *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The calculations are the kind the order already has, so they are not offered as a
        // target.
        EXPECT_FALSE(dialog->T1->isEnabled());
        dialog->T0->setChecked(true);
        dialog->BitBtn1->click();
    });
    Window().MoveToOffersA->trigger();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select ztype from offers where id = 3")).toInt(), 0);
}

// The password is checked first, and a wrong one leaves both orders in place. After the right one
// a single question covers the whole selection, not one for each order.
TEST_F(OffersWindowTest, SelectedOrdersAreDeletedOnlyWithThePasswordAndOneQuestion)
{
    AnsweringPrompt prompt;
    SetAccessPasswordPrompt(&prompt);
    SetStoredAccessPassword(5, ScrambleStoredPassword(QStringLiteral("del")));
    SetAccessGranted(5, false);
    QStringList questions;
    const auto previous = SetMessageDialogHandler([&questions](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        questions << text;
        return int(mrYes);
    });
    Window().PageControl1->setCurrentWidget(Window().OTab);
    for (int id : {1, 2}) {
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
        Window().cxGridOffers->SelectBookmark(dm->offers->GetBookmark(), true);
    }
    const QString count = QStringLiteral("select count(*) from offers where id in (1, 2)");
    prompt.Answer = QStringLiteral("wrong");
    Window().DeleSelctOA->trigger();
    EXPECT_EQ(Committed(Orders, count).toInt(), 2);
    prompt.Answer = QStringLiteral("del");
    // Questions from the refused attempt are dropped, so the list compared below belongs to the
    // successful one.
    questions.clear();
    Window().DeleSelctOA->trigger();
    EXPECT_EQ(Committed(Orders, count).toInt(), 0);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Удалить выделенные заказы?")});
    SetMessageDialogHandler(previous);
    SetAccessGranted(5, false);
    SetStoredAccessPassword(5, QString());
    SetAccessPasswordPrompt(nullptr);
}
