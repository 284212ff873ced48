/*
 * Drives four small dialogs of the orders window without a person: moving documents, choosing
 * margin groups, the nesting criteria and the period. The tests put values in the registry, open a
 * dialog, click its real buttons, and then read the registry or open a second instance to see what
 * was kept. Dialogs that refuse OK must stay at Rejected until a valid choice is made. A last test
 * takes a picture of each.
 */
#include "offers_test_support.h"

#include "common/widget_support.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/ui/ch_date_f.h"
#include "offers/ui/dev_nest_f.h"
#include "offers/ui/move_offers_f.h"
#include "offers/ui/select_margins_f.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

namespace {

const QString Brelmox = QStringLiteral("\\Software\\Qel\\Brelmox");

class SmallDialogsTest : public OffersTest {};
class OffersDialogsScreenshots : public OffersTest {};

} // namespace

TEST_F(SmallDialogsTest, MoveOffersOffersNeitherABarredTabNorTheOwnKind)
{
    TECXMLParser rights;
    // Marks kind 3 as barred from receiving documents, in the same tree of named items that the
    // dialog takes as its rights.
    rights.Root()->NamedItem(QStringLiteral("Tabs"))->NamedItem(QStringLiteral("T3"))
        ->NamedItem(QStringLiteral("BlockMoveOffersTo"))->SetAsBoolean(true);
    // The key ends in the dialog's first and last arguments, 1 and 77, so the choice is remembered
    // separately for each such pair.
    const QString key = QStringLiteral("\\Software\\Qel\\Brelmox_1_77");
    SaveStringToRegistry(RegistryCurrentUser, key, QStringLiteral("MO1"), QStringLiteral("3"));
    // The dialog is opened for kind 1, which rules out T1, and the rights rule out T3, so T0 and
    // T2 remain.
    TMoveOffersF dialog(1, rights.Root(), QStringLiteral("77"));
    EXPECT_TRUE(dialog.T0->isEnabled());
    EXPECT_FALSE(dialog.T1->isEnabled());
    EXPECT_TRUE(dialog.T2->isEnabled());
    EXPECT_FALSE(dialog.T3->isEnabled());
    // the remembered choice is barred now, so nothing is on and OK is refused
    EXPECT_EQ(dialog.ChosenKind(), -1);
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.T2->click();
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting replaces the stored 3 with 2, and the next dialog for the same pair starts from
    // it.
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("MO1")), QStringLiteral("2"));
    TMoveOffersF again(1, rights.Root(), QStringLiteral("77"));
    EXPECT_EQ(again.ChosenKind(), 2);
}

TEST_F(SmallDialogsTest, SelectMarginsShowsNamedGroupsAndRefusesOKWithNoneChosen)
{
    SaveStringToRegistry(RegistryCurrentUser, Brelmox, QStringLiteral("SM_R_1"), QStringLiteral("1"));
    TSelectMarginsF dialog({QStringLiteral("Изделие"), QStringLiteral("Услуги")});
    // Number 2 has no box at all, while 3 to 9 have boxes that are hidden here. Code that walks
    // the groups by number has to expect a null pointer.
    EXPECT_EQ(dialog.Group(2), nullptr);
    EXPECT_FALSE(dialog.Group(1)->isHidden());
    EXPECT_EQ(dialog.Group(1)->text(), QStringLiteral("Изделие"));
    EXPECT_TRUE(dialog.Group(1)->isChecked());
    for (int i = 3; i <= 9; ++i)
        EXPECT_TRUE(dialog.Group(i)->isHidden()) << i;
    dialog.Group(1)->setChecked(false);
    // OK with nothing ticked is refused with a message, but the unticked state is already stored:
    // SM_R_1 goes from 1 to 0 although the dialog was not accepted.
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Не выбрана ни одна группа наценок!")});
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, Brelmox, QStringLiteral("SM_R_1")), QStringLiteral("0"));
    dialog.Group(1)->setChecked(true);
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenGroups(), QList<int>{1});
}

TEST_F(SmallDialogsTest, DevNestKeepsItsCriteriaAlsoWhenCancelled)
{
    {
        TDevNestF dialog;
        EXPECT_FALSE(dialog.CBX_LT->isChecked());
        dialog.CBX_LT->setChecked(true);
        // Cancel is the way out on purpose, as the criteria have to be stored on this path too.
        dialog.BitBtnCancel->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, Brelmox, QStringLiteral("DN_3")), QStringLiteral("1"));
    // An unticked box is written as 0 rather than left out of the registry.
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, Brelmox, QStringLiteral("DN_1")), QStringLiteral("0"));
    // A stored text that is no number must not stop the dialog from opening, and CBX_ON stays
    // unticked.
    SaveStringToRegistry(RegistryCurrentUser, Brelmox, QStringLiteral("DN_4"), QStringLiteral("x"));
    TDevNestF again;
    EXPECT_TRUE(again.CBX_LT->isChecked());
    EXPECT_FALSE(again.CBX_ON->isChecked());
}

TEST_F(SmallDialogsTest, ThePeriodDialogRestoresCustomDatesAndRecomputesPresets)
{
    const QDateTime begin(QDate(2020, 3, 4), QTime(0, 0));
    // The end carries milliseconds, so a stored form that cut the time to whole seconds would fail
    // the comparison below.
    const QDateTime end(QDate(2020, 5, 6), QTime(23, 59, 59, 999));
    {
        TChDateF dialog;
        EXPECT_TRUE(dialog.PRB3Month->isChecked());
        // The date fields are locked while a preset is chosen and open up when the custom choice
        // is clicked.
        EXPECT_FALSE(dialog.DTPBegin->isEnabled());
        dialog.PRBCustom->click();
        EXPECT_TRUE(dialog.DTPBegin->isEnabled());
        dialog.DTPBegin->setDateTime(begin);
        dialog.DTPEnd->setDateTime(end);
        // The name passed in becomes part of the registry key, so each tab can keep a period of
        // its own. Loading has to use the same name.
        dialog.SaveParamsToRegistry(QStringLiteral("OfferTab_2"));
    }
    TChDateF custom;
    custom.LoadParamsFromRegistry(QStringLiteral("OfferTab_2"));
    EXPECT_TRUE(custom.PRBCustom->isChecked());
    EXPECT_EQ(custom.DTPBegin->dateTime(), begin);
    EXPECT_EQ(custom.DTPEnd->dateTime(), end);

    // Just the choice is changed, while the custom dates of 2020 were saved under the same name.
    // Choice 9 must therefore work out its beginning from today and not take the stored date.
    SaveStringToRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox\\PConfig\\OfferTab_2"),
                         QStringLiteral("PRIndex"), QStringLiteral("9"));
    TChDateF day;
    day.LoadParamsFromRegistry(QStringLiteral("OfferTab_2"));
    EXPECT_EQ(day.PRBValue(), 9);
    EXPECT_EQ(day.DTPBegin->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// The small dialogs as a person sees them (move_offers.png,
// select_margins.png, dev_nest.png, ch_date.png).
TEST_F(OffersDialogsScreenshots, TheSmallDialogs)
{
    // A null rights item is accepted here, so the dialog can be built without any rights tree.
    TMoveOffersF move(0, nullptr, QStringLiteral("1"));
    TSelectMarginsF margins({QStringLiteral("Изделие"), QStringLiteral("Услуги"), QStringLiteral("Комплектующие"),
                             QStringLiteral("Ламинат")});
    TDevNestF nest;
    TChDateF period;
    // The list holds plain pointers to the dialogs above, which live on the stack and stay alive
    // through the loop.
    const QList<std::pair<QDialog *, QString>> dialogs = {{&move, QStringLiteral("move_offers.png")},
                                                          {&margins, QStringLiteral("select_margins.png")},
                                                          {&nest, QStringLiteral("dev_nest.png")},
                                                          {&period, QStringLiteral("ch_date.png")}};
    for (const auto &[dialog, name] : dialogs) {
        dialog->show();
        EXPECT_FALSE(SaveScreenshot(*dialog, name).isNull()) << name.toStdString();
    }
}
