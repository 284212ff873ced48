// The money of a new user's road on the real session, third pass: prices the
// catalogue editor keeps, discounts within their bounds, real waste, the
// client's telephone, report 1's sums, sashes too small to build, the price
// matrix's ranges and offer options priced by the piece.

#include "user_road_support.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "data/maintenance/clear_thread.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "shell/login_f.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

// "ПВХ-70 Створка 77": its purchase price in roubles 290 -> 300, OK; reopened,
// its sale price is the 464 it had, the purchase price the one typed.
TEST(UserRoadMoneyThird, AnObjectWhoseCostAloneIsEditedKeepsItsSalePrice)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrOk);
    const QString name = QStringLiteral("ПВХ-70 Створка 77");
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        WhenModalShows<TConfigF>([&](TConfigF *catalogue) {
            const auto close = qScopeGuard([catalogue] { catalogue->reject(); });
            ASSERT_TRUE(DMC->goods->Locate(QStringLiteral("MAT_NAME"), name));
            WhenModalShows<TEditObjectF>([&](TEditObjectF *editor) {
                EXPECT_EQ(Named<QLineEdit>(*editor, "GoodP_o5")->text(), QStringLiteral("464"));
                Type(Named<QLineEdit>(*editor, "P_IN1"), QStringLiteral("300"));
                editor->OKButton->click();
                EXPECT_EQ(editor->result(), QDialog::Accepted) << messages.Texts.join(u'\n').toStdString();
            });
            catalogue->Action(QStringLiteral("EditObjectA"))->trigger();
            ASSERT_TRUE(DMC->goods->Locate(QStringLiteral("MAT_NAME"), name));
            WhenModalShows<TEditObjectF>([&](TEditObjectF *editor) {
                EXPECT_EQ(Named<QLineEdit>(*editor, "GoodP_o5")->text(), QStringLiteral("464"));
                EXPECT_EQ(Named<QLineEdit>(*editor, "P_IN1")->text(), QStringLiteral("300"));
                editor->CancelButton->click();
            });
            catalogue->Action(QStringLiteral("EditObjectA"))->trigger();
        });
        orders->MenuItem14->trigger();
    });
}
