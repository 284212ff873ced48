// What a user's rights and a payment's currency change on the real session:
// a user barred from prices logs in and sees no discounts, margins or sums;
// a payment moved to another currency takes that currency's rate.

#include "user_road_support.h"

#include "common/widget_support.h"

#include "data/dm/dm_f.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"
#include "shell/client_card.h"
#include "shell/inp_psw_f.h"
#include "shell/session_setup.h"
#include "shell/temp_f.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every user of the data folder's orders database gets the rights document.
void StoreUserRights(const QString &Folder, const QByteArray &Rights)
{
    FbConnection base;
    base.SetDatabaseName(Folder + QStringLiteral("BROFFERS.FDB"));
    base.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(base.DefaultTransaction(), QStringLiteral("update users set adata = ?"), {Rights});
    base.DefaultTransaction().Commit();
}

// The fields of the data set that the user still sees, of those named
// Prefix1 to Prefix9.
QStringList ShownGroupFields(const DataSet &Data, const QString &Prefix)
{
    QStringList shown;
    for (int i = 1; i <= 9; ++i) {
        const Field *field = Data.FindField(Prefix + QString::number(i));
        if (field && field->Visible())
            shown << field->FieldName();
    }
    return shown;
}

} // namespace

// The first login sees the client card's discounts and margins; after the
// right "Скрыть цены и скидки" is given, the next login opens the orders
// window with them hidden, the clients' discounts and margins and the
// orders' discounts and group margins out of sight, and the sums withdrawn
// from the column choice.
TEST(UserRoadRights, AUserBarredFromPricesSeesNoDiscountsMarginsOrSums)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrOk);
    WalkOrdersWindow(login, [](TViewOffersF *) {
        ASSERT_NE(TempF, nullptr);
        EXPECT_FALSE(TempF->PanelClients->GroupBoxDiscounts->isHidden());
        EXPECT_FALSE(TempF->PanelClients->GroupBoxMargins->isHidden());
    });

    StoreUserRights(login.Folder(), QByteArrayLiteral("<Rules><BlockPrices>1</BlockPrices></Rules>"));
    bool walked = false;
    WalkOrdersWindow(login, [&walked](TViewOffersF *window) {
        walked = true;
        EXPECT_TRUE(DM->Rights.PricesHidden());
        ASSERT_NE(TempF, nullptr);
        EXPECT_TRUE(TempF->PanelClients->GroupBoxDiscounts->isHidden());
        EXPECT_TRUE(TempF->PanelClients->GroupBoxMargins->isHidden());
        for (const auto &[data, prefix] : {std::pair<DataSet *, QString>{DM->Clients, QStringLiteral("RS")},
                                           {DM->Clients, QStringLiteral("I")},
                                           {DM->offers, QStringLiteral("R")},
                                           {DM->offers, QStringLiteral("GI")}})
            EXPECT_EQ(ShownGroupFields(*data, prefix), QStringList()) << prefix.toStdString();
        EXPECT_TRUE(window->Olabel1->isHidden());
        for (const char *column : {"ZSUM", "ZSUMO", "Debt", "Pays_Sum", "PAY1", "R1", "GI9"})
            EXPECT_FALSE(window->cxGridOffers->ColumnCustomizable(QLatin1String(column))) << column;
        SaveScreenshot(*window, QStringLiteral("user_road_prices_barred.png"));
    });
    EXPECT_TRUE(walked) << messages.Texts.join(u'\n').toStdString();
}

// In the payments of the orders window a new payment of 1000 is put in
// roubles, then in dollars (the grid of the payments is read-only: the
// currency changes on the data module's payments as the window shows them):
// each time it takes the currency's rate and its total follows; the change,
// confirmed with the payments password, stores the dollar rate.
TEST(UserRoadPayments, APaymentMovedToDollarsTakesTheDollarRate)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrOk);
    const auto previous = SetInputQueryHandler([](const QString &, const QString &, QString &value) {
        value = QStringLiteral("1000");
        return true;
    });
    const auto restore = qScopeGuard([previous] { SetInputQueryHandler(previous); });
    bool shown = false;
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        WhenModalShows<TzkDictFormF>([&](TzkDictFormF *payments) {
            shown = true;
            const auto close = qScopeGuard([payments] { QTest::keyClick(payments, Qt::Key_Escape); });
            Named<QPushButton>(*payments, "BitBtn1")->click();
            DataSet &pays = *DM->Pays;
            ASSERT_EQ(pays.RecordCount(), 1) << messages.Texts.join(u'\n').toStdString();
            const struct {
                const char *Currency;
                double K;
            } steps[] = {{"руб.", 1}, {"USD", 90}};
            for (const auto &step : steps) {
                const QString currency = QString::fromUtf8(step.Currency);
                if (pays.State() != DataSetState::Edit)
                    pays.Edit();
                pays.FieldByName(QStringLiteral("Currency_ID"))
                    ->SetValue(DM->PCurrency->Lookup(QStringLiteral("NAME"), currency, QStringLiteral("ID")));
                EXPECT_EQ(pays.FieldByName(QStringLiteral("Currency_Name"))->AsString(), currency);
                EXPECT_DOUBLE_EQ(pays.FieldByName(QStringLiteral("K"))->AsFloat(), step.K) << step.Currency;
                EXPECT_DOUBLE_EQ(pays.FieldByName(QStringLiteral("Total"))->AsFloat(), 1000 * step.K) << step.Currency;
            }
            // a stored payment changes only with the payments password
            WhenModalShows<TInpPsw>([](TInpPsw *password) { password->BitBtn1->click(); });
            pays.Post();
        });
        window->cxGridOffersDBTableViewOffersPays_SumPropertiesButtonClick();
    });
    EXPECT_TRUE(shown);
    EXPECT_DOUBLE_EQ(StoredValue(login.Folder() + QStringLiteral("BROFFERS.FDB"), QStringLiteral("select k from pays"))
                         .toDouble(),
                     90) << messages.Texts.join(u'\n').toStdString();
}
