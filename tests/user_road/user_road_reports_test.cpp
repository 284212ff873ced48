// The road of a new user through the panel of a second construction and the
// printed documents of a discounted order: the offer, the order's change
// history and the request for special positions.

#include "user_road_office.h"
#include "user_road_support.h"

#include "common/widget_support.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "foundation/utils/keyboard_state.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/ui/db_grid.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/inp_psw_f.h"
#include "shell/login_f.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace css;

namespace {

// The user prices the panel's construction with Discount typed into
// "Изделие" and adds it to the order (Ctrl+D).
void PriceAndAdd(TCtrl &Panel, const QString &Discount)
{
    Type(Named<QLineEdit>(Panel, "RR1"), Discount);
    Named<QToolButton>(Panel, "ButtonPrice0")->click();
    AddToOrder(Panel);
}

} // namespace

// Two positions, the first with 10 % off the product: the second's panel,
// shown again after a pricing, names that price an earlier one; the offer
// names the discount, the change history names the order's fields and dates
// as the user knows them, only a position with nonstandard notes is a
// special position, with its sum after the discounts, and script report 1
// heads its figures, leaves out the report positions without any and sums
// the order as the orders list does; with no order marked it says so.
TEST(UserRoadReports, TheSecondPanelAndTheDocumentsOfADiscountedOrder)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WhenModalShows<TViewOffersF>([&](TViewOffersF *orders) {
        const auto walk = qScopeGuard([orders] { orders->done(QDialog::Accepted); });
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        AddTemplatePosition(*orders, [](TForm1 &designer) {
            WhenModalShows<TCtrl>([](TCtrl *panel) { PriceAndAdd(*panel, QStringLiteral("10")); });
            designer.BitBtnCalc->click();
        });
        ASSERT_EQ(PositionCount(), 1);
        {
            SCOPED_TRACE("a second position: Расчет цены, Выход, Расчет again: the price is no longer current; "
                         "the order's remark typed on its page");
            QString shown;
            AddTemplatePosition(*orders, [&shown](TForm1 &designer) {
                WhenModalShows<TCtrl>([](TCtrl *panel) {
                    Named<QToolButton>(*panel, "ButtonPrice0")->click();
                    Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                designer.BitBtnCalc->click();
                WhenModalShows<TCtrl>([&shown](TCtrl *panel) {
                    shown = Named<QLabel>(*panel, "LabelPriceInfo")->text();
                    SaveScreenshot(*panel, QStringLiteral("user_road_panel_shown_again.png"));
                    panel->findChild<QTabWidget *>(QStringLiteral("PageControl"))
                        ->setCurrentWidget(panel->findChild<QWidget *>(QStringLiteral("TabSheet7")));
                    Type(Named<QLineEdit>(*panel, "DBEdit7"), QStringLiteral("Call at 9-12"));
                    PriceAndAdd(*panel, QStringLiteral("0"));
                });
                designer.BitBtnCalc->click();
            });
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Предыдущие расчеты: "))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("Цена позиции"))) << shown.toStdString();
            ASSERT_EQ(PositionCount(), 2);
        }
        DM->constructions->Last();
        const double secondPrice = DM->constructions->FieldByName(QStringLiteral("ZSUMB"))->AsFloat();
        const QVariant second = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        NamedAction(*orders, "SelectAllA")->trigger();
        {
            SCOPED_TRACE("Предложение");
            const QString text = PrintedText([orders] { orders->BitBtnOffer->click(); });
            EXPECT_TRUE(text.contains(QStringLiteral("10 %"))) << text.toStdString();
        }
        {
            SCOPED_TRACE("Ctrl+H, the order's change history");
            const QString text = PrintedText([orders] { NamedAction(*orders, "StandartReport_26")->trigger(); });
            EXPECT_TRUE(text.contains(QStringLiteral("Примечание: Call at 9-12"))) << text.toStdString();
            // The edit's own stamp is logged when it moved on by a second.
            EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("SUDATE"))->DisplayLabel(),
                      QStringLiteral("Дата редактирования"));
            for (const QString &raw : {QStringLiteral("ZREM"), QStringLiteral("SUDATE")})
                EXPECT_FALSE(text.contains(raw)) << raw.toStdString() << '\n' << text.toStdString();
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d-\\d\\dT\\d")))) << "a date in its storage form";
        }
        {
            SCOPED_TRACE("50. Заявка на спец. позиции: two plain windows, then the second with a nonstandard note");
            QString text = PrintedText([] { OffersReport()->ExecuteStandartReport(50, true); });
            EXPECT_TRUE(text.contains(QStringLiteral("В выбранных заказах нет специальных позиций."))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("K1"))) << text.toStdString();
            {
                FbConnection orders;
                orders.SetDatabaseName(login.Folder() + QStringLiteral("BROFFERS.FDB"));
                orders.SetUserName(QStringLiteral("SYSDBA"));
                FbExecute(orders.DefaultTransaction(),
                          QStringLiteral("insert into constructions_nonstandart (constructions_id, name) values (?, ?)"),
                          {second, QStringLiteral("Арочное стекло")});
                orders.DefaultTransaction().Commit();
            }
            text = PrintedText([] { OffersReport()->ExecuteStandartReport(50, true); });
            EXPECT_TRUE(text.contains(QStringLiteral("Арочное стекло"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("K2"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("K1"))) << text.toStdString();
            EXPECT_TRUE(PrintsAmount(text, secondPrice)) << secondPrice << '\n' << text.toStdString();
        }
        {
            SCOPED_TRACE("Конструкции -> Редактировать on K2: the panel's drawing button, then with Shift, "
                         "and its offer button; Выход, Выход, Да");
            DM->constructions->Last();
            QString drawing;
            QString specification;
            QString offer;
            WhenModalShows<TCtrl>([&](TCtrl *panel) {
                auto *draft = Named<QPushButton>(*panel, "BitBtnDraft");
                drawing = PrintedText([draft] { draft->click(); });
                SetKeyboardModifiersForTests(Qt::ShiftModifier);
                specification = PrintedText([draft] { draft->click(); });
                SetKeyboardModifiersForTests(std::nullopt);
                offer = PrintedText([panel] { Named<QToolButton>(*panel, "ButtonOffer")->click(); });
                Named<QPushButton>(*panel, "BitBtnExit")->click();
                WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
            });
            NamedAction(*orders, "EditModelA")->trigger();
            for (const QString &text : {drawing, specification})
                EXPECT_TRUE(text.contains(QStringLiteral("позиция K2"))) << text.toStdString();
            EXPECT_TRUE(drawing.contains(QStringLiteral("Сборочный чертёж"))) << drawing.toStdString();
            EXPECT_TRUE(specification.contains(QStringLiteral("Спецификация материалов"))) << specification.toStdString();
            EXPECT_TRUE(offer.contains(QStringLiteral("Предложение на изделие"))) << offer.toStdString();
        }
        {
            SCOPED_TRACE("Отчеты -> Отчет №1, Да, no password: the sheet of the order in the office");
            OfficeOptions office;
            office.HeadlessOnly = true;
            SetOfficeOptions(office);
            if (!OfficeInstalled())
                return;
            const auto close = qScopeGuard([] { ShutdownOffice(); });
            const double total = OrderTotal();
            // no order marked: nothing is asked, the user is told to mark them
            orders->cxGridOffers->ClearSelectedRows();
            messages.Texts.clear();
            NamedAction(*orders, "Report1A")->trigger();
            EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Не обнаружена выделенная запись в наборе данных! "
                                                                 "Повторите выделение данных!")});
            NamedAction(*orders, "SelectAllA")->trigger();
            // The starter data sets no access passwords: OK with none typed.
            WhenModalShows<TInpPsw>([](TInpPsw *password) { password->BitBtn1->click(); });
            NamedAction(*orders, "Report1A")->trigger();
            uno::Reference<lang::XComponent> document;
            const uno::Reference<sheet::XSpreadsheet> sheet = LeftOpenSheet(document);
            ASSERT_TRUE(sheet.is()) << "no sheet left open";
            EXPECT_EQ(CellText(sheet, 0, 1), DM->offers->FieldByName(QStringLiteral("No"))->AsString());
            const QStringList heads = {CellText(sheet, 1, 2), CellText(sheet, 2, 2), CellText(sheet, 3, 2)};
            EXPECT_EQ(heads, (QStringList{QStringLiteral("Позиция"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")}));
            for (int column = 2; column <= 14; ++column)
                EXPECT_FALSE(CellText(sheet, column, 2).isEmpty()) << "a figure without a heading in column " << column;
            // The product's row alone: the other report positions hold nothing for two plain windows.
            EXPECT_EQ(CellText(sheet, 1, 3), QStringLiteral("изделие"));
            EXPECT_EQ(sheet->getCellByPosition(2, 3)->getValue(), 2);
            const double sum = sheet->getCellByPosition(3, 3)->getValue();
            // the sum the orders list shows, to the kopeck
            EXPECT_NEAR(sum, total, 1e-6);
            EXPECT_DOUBLE_EQ(sum, std::round(sum * 100) / 100) << "the sum in whole kopecks";
            // The cost is what the catalogue's purchase prices make, below
            // the sale sum.
            EXPECT_EQ(CellText(sheet, 4, 2), QStringLiteral("Себестоимость"));
            const double cost = sheet->getCellByPosition(4, 3)->getValue();
            EXPECT_GT(cost, 0);
            EXPECT_LT(cost, sum - 1);
            EXPECT_DOUBLE_EQ(cost, std::round(cost * 100) / 100);
            EXPECT_EQ(CellText(sheet, 1, 4), QString());
            uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
        }
    });
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}
