/*
 * Checks two details of the orders window: a double click on a period label moves the start date
 * and leaves the end date alone, and the stock actions reach their hook and menu.
 */
#include "offers_window_support.h"

#include "foundation/lang/translation.h"
#include "offers/view_offers_hooks.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QTest>

// The period labels and the stock actions of the orders window.
using OffersWindowListsTest = OffersWindowTest;

TEST_F(OffersWindowListsTest, PeriodLabelsMoveThePeriodStart)
{
    const QDate end(2031, 5, 6);
    const struct {
        QLabel *Label;
        QDate Begin;
    } cases[] = {{Window().Label15, QDate(2000, 1, 1)}, {Window().Label16, QDate::currentDate()}};
    // Both dates are set again for each label. The start of 2010-02-03 differs from either
    // expected date, so a click that does nothing cannot pass.
    for (const auto &c : cases) {
        Window().DTOBegin->setDate(QDate(2010, 2, 3));
        Window().DTOEnd->setDate(end);
        QTest::mouseDClick(c.Label, Qt::LeftButton);
        EXPECT_EQ(Window().DTOBegin->date(), c.Begin) << c.Label->objectName().toStdString();
        EXPECT_EQ(Window().DTOEnd->date(), end);
    }
    EXPECT_EQ(Window().Label15->text(), TranslateText(QStringLiteral(" {от}:")));
    EXPECT_EQ(Window().Label16->buddy(), Window().DTOEnd);
}

TEST_F(OffersWindowListsTest, StockActionsSitInTheServiceMenu)
{
    int shown = 0;
    // The counter stands in for the stock window, so the test shows that one trigger calls the
    // hook exactly once.
    OffersHooks().ShowRemnantStock = [&shown] { ++shown; };
    Window().OstProfilesA->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Window().Ost1DimA->objectName(), QStringLiteral("Ost1DimA"));
    EXPECT_TRUE(Window().S[5]->actions().contains(Window().Ost1DimA));
    EXPECT_EQ(Window().SelectAllA->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
}
