// The money of a new user's road on the real session, third pass: a price the
// catalogue editor keeps, sashes and glass units too small to build, the
// client's telephone chosen in the calculation panel and the cost the panel
// shows.

#include "user_road_support.h"

#include "common/widget_support.h"

#include "calc/state/calc_state.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "data/dm/dm_f.h"
#include "designer/ui/vbm1.h"
#include "editor/query_size_f.h"
#include "foundation/ui/dict_u.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/login_f.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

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

// Windows too small for the starter catalogue: a turn-tilt sash in the right
// half of a 700 x 500 mm window, and a fixed window of 250 mm whose glass unit is
// smaller than any made. Each is refused with its sizes, and nothing reaches
// the order.
TEST(UserRoadMoneyThird, ASashOrGlassUnitBelowTheCataloguesSizesIsRefused)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const std::pair<const char *, std::function<void(TForm1 &)>> windows[] = {
        {"Створка ", [](TForm1 &Designer) {
             // The width is asked first, then the height.
             DrawWindowWithImpostAndSash(Designer, [asked = 0](TQuerySizeF &) mutable {
                 return QString::number(asked++ == 0 ? 700 : 500);
             });
         }},
        {"Стеклопакет ", [](TForm1 &Designer) { DrawFixedWindow(Designer, QStringLiteral("180")); }},
    };
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        for (const auto &[part, draw] : windows) {
            SCOPED_TRACE(part);
            messages.Texts.clear();
            WhenModalShows<TForm1>([&, draw = draw](TForm1 *designer) {
                draw(*designer);
                WhenModalShows<TCtrl>([](TCtrl *panel) { AddToOrder(*panel); });
                designer->BitBtnCalc->click();
                messages.Answer = mrNo;
                LeaveDesigner(*designer);
                messages.Answer = mrYes;
            });
            NamedAction(*orders, "AddToOfferA")->trigger();
            const QString refusal = messages.Texts.filter(QStringLiteral("мм меньше наименьше")).value(0);
            EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(part))) << messages.Texts.join(u'\n').toStdString();
            EXPECT_EQ(PositionCount(), 0);
        }
    });
}

// In the panel of a new order's first window: the order page, its "..."
// beside the customer, Иванов, OK; Ctrl+D. The order, as stored, and its
// information sheet (28) carry the client's telephone.
TEST(UserRoadMoneyThird, AClientChosenInThePanelBringsItsTelephone)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString telephone = QStringLiteral("+7 495 000-00-00");
    const QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("info_28.pdf"));
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        const int order = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
        QString shown;
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            DrawWindowWithImpostAndSash(*designer);
            CalculateAndAdd(*designer, [&](TCtrl &panel) {
                Named<QTabWidget>(panel, "PageControl")->setCurrentWidget(Named<QWidget>(panel, "TabSheet7"));
                WhenModalShows<TDictFrm>([](TDictFrm *picker) {
                    SaveScreenshot(*picker, QStringLiteral("road_panel_client_picker.png"));
                    EXPECT_TRUE(DM->Clients->Locate(QStringLiteral("NAME"), QStringLiteral("Иванов Иван Иванович")));
                    picker->ButtonOK->click();
                });
                Named<QPushButton>(panel, "CButton")->click();
                shown = Named<QLineEdit>(panel, "DBEdit6")->text();
                // No window manager gives the panel its focus back.
                panel.activateWindow();
            });
            LeaveDesigner(*designer);
        });
        NamedAction(*orders, "AddToOfferA")->trigger();
        ASSERT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
        EXPECT_EQ(shown, telephone);
        EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("CUSTOMERTEL"))->AsString(), telephone);
        EXPECT_EQ(StoredValue(login.Folder() + QStringLiteral("BROFFERS.FDB"),
                              QStringLiteral("select CUSTOMERTEL from OFFERS where ID = %1").arg(order))
                      .toString(),
                  telephone);
        ASSERT_TRUE(ExportShownReport([orders] { NamedAction(*orders, "StandartReport_28")->trigger(); }, pdf));
        EXPECT_TRUE(PdfText(pdf).contains(telephone)) << PdfText(pdf).toStdString();
    });
}

// An order option of the catalogue (type 11) whose only charge is its
// mounting "За штуку" 500, the calculation base refreshed. In a new order's
// window: Цена; the option's box, Цена; Ctrl+D. The price rises by 500, and the offer (Предложение) lists the
// option with its 500.
TEST(UserRoadMoneyThird, AnOrderOptionChargedOnlyAPieceChangesThePriceAndTheOffer)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("offer_05.pdf"));
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        // The catalogue editor's row, saved beside the session; Сервис ->
        // Обновить расчетную базу данных takes it in.
        int option = 0;
        {
            FbConnection catalogue;
            catalogue.SetDatabaseName(login.Folder() + QStringLiteral("BRGLOBAL.FDB"));
            catalogue.SetUserName(QStringLiteral("SYSDBA"));
            option = FbSelectValue(catalogue.DefaultTransaction(), QStringLiteral("select max(ID) + 1 from KOMPL")).toInt();
            FbExecute(catalogue.DefaultTransaction(),
                      QStringLiteral("insert into KOMPL (ID, PID, NAME, ZDESC, TIP, MQTY, DEMONT, SORTID, HIA) "
                                     "select ?, ID, ?, ?, 11, 500, -3, 10, 0 from KOMLCAT where NAME = ?"),
                      {option, QStringLiteral("Вывоз мусора"), QStringLiteral("Вывоз мусора"), QStringLiteral("Услуги")});
            catalogue.DefaultTransaction().Commit();
        }
        NamedAction(*orders, "N29")->trigger();
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        double without = 0;
        double with = 0;
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            DrawWindowWithImpostAndSash(*designer);
            CalculateAndAdd(*designer, [&](TCtrl &panel) {
                messages.Texts.clear();
                Named<QToolButton>(panel, "ButtonPrice0")->click();
                without = ShownPrice(messages.Texts);
                auto *box = panel.findChild<QCheckBox *>(QStringLiteral("OC_%1").arg(option));
                ASSERT_NE(box, nullptr);
                box->click();
                messages.Texts.clear();
                Named<QToolButton>(panel, "ButtonPrice0")->click();
                with = ShownPrice(messages.Texts);
            });
            LeaveDesigner(*designer);
        });
        NamedAction(*orders, "AddToOfferA")->trigger();
        ASSERT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
        EXPECT_GT(without, 0);
        EXPECT_DOUBLE_EQ(with, without + 500);
        EXPECT_DOUBLE_EQ(OrderTotal(), with);
        ASSERT_TRUE(ExportShownReport([orders] { orders->BitBtnOffer->click(); }, pdf));
        const QString offer = PdfText(pdf);
        EXPECT_TRUE(offer.contains(QStringLiteral("Опция Вывоз мусора: 500"))) << offer.toStdString();
    });
}

// In a new order's window: Себестоимость, Цена; a discount of 10 % on
// "Изделие", Цена, Себестоимость. The cost is what the materials cost,
// below the price and untouched by the discount, which lowers the price.
TEST(UserRoadMoneyThird, TheCostButtonShowsTheConstructionsCostWhateverTheDiscount)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString costCaption = QStringLiteral("Себестоимость данной конструкции");
    double cost = 0;
    double discountedCost = 0;
    double summed = 0;
    double price = 0;
    double discounted = 0;
    QString caption;
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            DrawWindowWithImpostAndSash(*designer);
            CalculateAndAdd(*designer, [&](TCtrl &panel) {
                auto *costButton = Named<QToolButton>(panel, "BitBtn7");
                caption = costButton->text();
                costButton->click();
                cost = ShownAmount(messages.Texts, costCaption);
                summed = Calc().MatCostSum;
                Named<QToolButton>(panel, "ButtonPrice0")->click();
                price = ShownPrice(messages.Texts);
                Type(Named<QLineEdit>(panel, "RR1"), QStringLiteral("10"));
                Named<QToolButton>(panel, "ButtonPrice0")->click();
                discounted = ShownPrice(messages.Texts);
                costButton->click();
                discountedCost = ShownAmount(messages.Texts, costCaption);
            });
            LeaveDesigner(*designer);
        });
        NamedAction(*orders, "AddToOfferA")->trigger();
        EXPECT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
    });
    EXPECT_EQ(caption, QStringLiteral("Себестоимость"));
    EXPECT_GT(cost, 0) << messages.Texts.join(u'\n').toStdString();
    EXPECT_NEAR(cost, summed, 0.005);
    EXPECT_LT(cost, price);
    EXPECT_LT(discounted, price);
    EXPECT_EQ(discountedCost, cost);
}
