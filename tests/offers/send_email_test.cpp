/*
 * Exercises the letters dialog through two instances in turn: choices made in the first must show
 * up in the second.
 */
#include "offers_test_support.h"

#include "common/widget_support.h"
#include "offers/ui/send_email_f.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

using SendEMailTest = OffersTest;
using SendEMailScreenshots = OffersTest;

} // namespace

TEST_F(SendEMailTest, ChoicesPersistAndOnlyNumbersNameReports)
{
    {
        TSendEMailF first;
        EXPECT_FALSE(first.PP1->isChecked() || first.PP2->isChecked() || first.PP3->isChecked())
            << "nothing is attached before the user chooses";
        EXPECT_FALSE(first.OneLetter());
        first.PP3->setChecked(true);
        first.GP1->setChecked(true);
        first.ReportsNo->setText(QStringLiteral(" 5, x,12 "));
        // The text is split at commas, blanks are trimmed and the part "x" is dropped as no
        // number, which leaves 5 and 12.
        EXPECT_EQ(first.Reports(), (QList<int>{5, 12}));
        EXPECT_TRUE(first.AttachFiles() && first.AttachOffers());
    }
    // The first dialog was destroyed without OK being pressed, yet its choices are there, the
    // report text exactly as typed.
    TSendEMailF again;
    EXPECT_TRUE(again.PP3->isChecked());
    EXPECT_TRUE(again.OneLetter());
    EXPECT_EQ(again.ReportsNo->text(), QStringLiteral(" 5, x,12 "));
}

TEST_F(SendEMailScreenshots, LettersDialog)
{
    TSendEMailF dialog;
    dialog.show();
    SaveScreenshot(dialog, QStringLiteral("send_email.png"));
}
