// What a user's rights and a payment's currency change on the real session:
// a user barred from prices logs in and sees no discounts, margins or sums,
// on any road, while what that user calculates and saves keeps its real
// prices; a payment moved to another currency takes that currency's rate.

#include "user_road_office.h"
#include "user_road_support.h"

#include "common/widget_support.h"

#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "designer/ui/vbm1.h"
#include "foundation/office/office_suite.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/client_card.h"
#include "shell/inp_psw_f.h"
#include "shell/main_f.h"
#include "shell/settings_f.h"
#include "shell/session_setup.h"
#include "shell/temp_f.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// A change of the data folder's orders database, made outside the program.
void StoreOnOrders(const QString &Folder, const QString &Sql, const QVariantList &Values)
{
    FbConnection base;
    base.SetDatabaseName(Folder + QStringLiteral("BROFFERS.FDB"));
    base.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(base.DefaultTransaction(), Sql, Values);
    base.DefaultTransaction().Commit();
}

// Every user of the data folder's orders database gets the rights document.
void StoreUserRights(const QString &Folder, const QByteArray &Rights)
{
    StoreOnOrders(Folder, QStringLiteral("update users set adata = ?"), {Rights});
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

// The commercial offer (the order button) of the selected orders, as printed.
QString PrintedOffer(TViewOffersF &Window)
{
    NamedAction(Window, "SelectAllA")->trigger();
    return PrintedText([&Window] { Window.BitBtnOffer->click(); });
}

// The standard reports that print the orders' and positions' sums: the
// orders list and the info sheet.
constexpr int SumReports[] = {14, 28};

// Standard report Number of the selected orders, as printed.
QString PrintedStandardReport(int Number)
{
    return PrintedText([Number] { OffersReport()->ExecuteStandartReport(Number, true); });
}

// The offer and the sum reports print the position's price, or, for a user
// barred from prices, none of it and a sum of nothing.
void ExpectPrintedPrices(TViewOffersF &Window, double Price, bool Shown)
{
    const QString offer = PrintedOffer(Window);
    EXPECT_EQ(PrintsAmount(offer, Price), Shown) << Price << '\n' << offer.toStdString();
    EXPECT_EQ(offer.contains(QStringLiteral("Сумма прописью: ноль")), !Shown) << offer.toStdString();
    for (int report : SumReports) {
        const QString text = PrintedStandardReport(report);
        EXPECT_EQ(PrintsAmount(text, Price), Shown) << report << ": " << Price << '\n' << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("№"))) << report << ": printed\n" << text.toStdString();
    }
}

bool MarginsPageShown()
{
    ClientCard &card = *TempF->PanelClients;
    return card.isTabVisible(card.indexOf(card.GroupBoxMargins->parentWidget()));
}

// What the calculation panel showed of a window's price.
struct PanelPrice {
    double Message = 0; // "Цена данной конструкции: ..."
    QString Caption;    // the panel's price lines
    double Stored = 0;  // the added position's ZSUMB
};

// Заказ -> Добавить позиции: a window with an impost and a sash, Расчет,
// "Расчет цены (R)" in the panel, Ctrl+D.
PanelPrice AddPricedWindow(TViewOffersF &Window, const MessageLog &Messages)
{
    PanelPrice shown;
    const int before = PositionCount();
    AddTemplatePosition(Window, [&](TForm1 &designer) {
        CalculateAndAdd(designer, [&](TCtrl &panel) {
            Named<QToolButton>(panel, "ButtonPrice0")->click();
            shown.Message = ShownPrice(Messages.Texts);
            shown.Caption = Named<QLabel>(panel, "LabelPriceInfo")->text();
        });
    });
    EXPECT_EQ(PositionCount(), before + 1) << Messages.Texts.join(u'\n').toStdString();
    DM->constructions->Last();
    shown.Stored = DM->constructions->FieldByName(QStringLiteral("ZSUMB"))->AsFloat();
    return shown;
}

// The user opens the column menu of the orders grid: the captions of the
// columns it offers to show or hide. Item, when given, is chosen from it.
QStringList ColumnMenu(TViewOffersF &Window, const QString &Item = QString())
{
    QHeaderView *header = Window.cxGridOffers->View()->horizontalHeader();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(header, &event);
    QMenu *menu = Window.HeaderMenu(1);
    QStringList columns;
    QAction *chosen = nullptr;
    for (QAction *item : menu->actions()) {
        if (item->property("Column").toBool())
            columns << item->text();
        if (!Item.isEmpty() && item->text() == Item)
            chosen = item;
    }
    menu->close();
    if (!Item.isEmpty()) {
        EXPECT_NE(chosen, nullptr) << Item.toStdString();
        if (chosen)
            chosen->trigger();
    }
    return columns;
}

const char *const PaymentColumns[] = {"PAY1", "PAY2", "PAY3"};

bool ColumnShown(const TViewOffersF &Window, const char *Column)
{
    return Window.cxGridOffers->ColumnVisible(QLatin1String(Column));
}

// Whether Text shows none of the Amounts; Road names it in a failure.
void ExpectNoAmount(const QString &Road, const QString &Text, const QList<double> &Amounts)
{
    for (const double amount : Amounts)
        EXPECT_FALSE(PrintsAmount(Text, amount)) << Road.toStdString() << ": " << amount << '\n' << Text.toStdString();
}

// What a grid shows: the cells of its shown columns, a line a row.
QString ShownGridText(const DBGrid &Grid)
{
    const QTableView *view = Grid.View();
    const QAbstractItemModel *model = view->model();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            if (!view->isColumnHidden(column))
                cells << model->index(row, column).data().toString();
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

// The captions of the settings' pages the user sees.
QStringList ShownSettingsPages()
{
    QStringList pages;
    WhenModalShows<Tsettingsf>([&pages](Tsettingsf *settings) {
        for (int i = 0; i < settings->PageControl1->count(); ++i)
            if (settings->PageControl1->isTabVisible(i))
                pages << settings->PageControl1->tabText(i);
        settings->reject();
    });
    mainF->Action(QStringLiteral("SettingsA"))->trigger();
    return pages;
}

// Of the change records that the orders database keeps after the one of ID
// After: how many hold an order's sum, and how many there are.
std::pair<int, int> ChangeRecordsWithASum(const QString &Orders, int After)
{
    const int count =
        StoredValue(Orders, QStringLiteral("select count(*) from offers_ch where id > %1").arg(After)).toInt();
    int withSum = 0;
    for (int k = 0; k < count; ++k) {
        TECXMLParser record;
        record.LoadFromBytesCompressed(
            StoredValue(Orders, QStringLiteral("select first 1 skip %1 data from offers_ch where id > %2 order by id")
                                    .arg(k)
                                    .arg(After))
                .toByteArray(),
            0, 0, 0);
        if (record.Root()->IndexOfName(QStringLiteral("OSUM")) >= 0)
            ++withSum;
    }
    return {withSum, count};
}

} // namespace

// The first login sees the client card's discounts and margins, makes an order
// whose offer prints the window's price and the sum in words, shows the
// payment columns (Производство -> Оплаты) and the first discount from the
// column menu, and leaves the orders window on its message log. After the
// right "Скрыть цены и скидки" is given, the next login opens the window on
// the log with the prices already hidden: the card's discounts, margins and
// margins' page, the clients' discounts and margins and the orders' discounts
// and group margins are out of sight. On the orders' tab the sums and payments
// are neither shown, though the layout shows them, nor offered in the column
// menu. A window the user prices there shows no price (the panel's message
// says 0, its price lines say nothing) and is stored at its real price, which
// the order's total takes. The offer prints no price and a sum of nothing, and
// the orders list and the info sheet print none. Ctrl+R on the order, and the
// first window opened, given a quantity of 2 and saved, keep their real
// prices. On the calculations' tab a reset of the columns shows no sum, and
// Оплаты shows no payments. When the right is taken back, the next login on
// the same account sees the orders' sums, discount and payments as the first
// login left them, the calculations' sum as the reset left it and their
// payments still hidden, and prices a window as the barred user's was stored.
TEST(UserRoadRights, AUserBarredFromPricesSeesNoDiscountsMarginsOrSums)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    double price = 0;
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        ASSERT_NE(TempF, nullptr);
        EXPECT_FALSE(TempF->PanelClients->GroupBoxDiscounts->isHidden());
        EXPECT_FALSE(TempF->PanelClients->GroupBoxMargins->isHidden());
        EXPECT_TRUE(MarginsPageShown());
        AddOrderWithWindow(*window);
        ASSERT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
        price = DM->constructions->FieldByName(QStringLiteral("ZSUMB"))->AsFloat();
        ASSERT_GT(price, 0);
        EXPECT_TRUE(window->cxGridOffers->ColumnVisible(QStringLiteral("ZSUM")));
        ExpectPrintedPrices(*window, price, true);
        // the payments password, empty until it is set
        WhenModalShows<TInpPsw>([](TInpPsw *password) { password->BitBtn1->click(); });
        NamedAction(*window, "ShowPays")->trigger();
        for (const char *column : PaymentColumns)
            EXPECT_TRUE(ColumnShown(*window, column)) << column;
        ColumnMenu(*window, window->cxGridOffers->ColumnCaption(QStringLiteral("R1")));
        EXPECT_TRUE(ColumnShown(*window, "R1"));
        window->PageControl1->setCurrentWidget(window->TabSheetLog);
    });

    StoreUserRights(login.Folder(), QByteArrayLiteral("<Rules><BlockPrices>1</BlockPrices></Rules>"));
    bool walked = false;
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        walked = true;
        EXPECT_TRUE(DM->Rights.PricesHidden());
        ASSERT_EQ(window->PageControl1->currentWidget(), window->TabSheetLog);
        ASSERT_NE(TempF, nullptr);
        EXPECT_TRUE(TempF->PanelClients->GroupBoxDiscounts->isHidden());
        EXPECT_TRUE(TempF->PanelClients->GroupBoxMargins->isHidden());
        EXPECT_FALSE(MarginsPageShown());
        for (const auto &[data, prefix] : {std::pair<DataSet *, QString>{DM->Clients, QStringLiteral("RS")},
                                           {DM->Clients, QStringLiteral("I")},
                                           {DM->offers, QStringLiteral("R")},
                                           {DM->offers, QStringLiteral("GI")}})
            EXPECT_EQ(ShownGroupFields(*data, prefix), QStringList()) << prefix.toStdString();
        EXPECT_TRUE(window->Olabel1->isHidden());

        window->PageControl1->setCurrentWidget(window->OTab);
        ASSERT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
        const QString sum = window->cxGridOffers->ColumnCaption(QStringLiteral("ZSUM"));
        for (const char *column : {"ZSUM", "ZSUMO", "ZSUMV", "Debt", "Pays_Sum", "PAY1", "PAY2", "PAY3", "R1", "GI9"}) {
            EXPECT_FALSE(window->cxGridOffers->ColumnCustomizable(QLatin1String(column))) << column;
            EXPECT_FALSE(ColumnShown(*window, column)) << column;
        }
        EXPECT_FALSE(ColumnMenu(*window).contains(sum));
        SaveScreenshot(*window, QStringLiteral("user_road_prices_barred.png"));

        const PanelPrice barred = AddPricedWindow(*window, messages);
        EXPECT_TRUE(std::isnan(barred.Message)) << messages.Texts.join(u'\n').toStdString();
        EXPECT_FALSE(messages.Texts.filter(QStringLiteral("Цена данной конструкции: Доступ закрыт")).isEmpty())
            << messages.Texts.join(u'\n').toStdString();
        EXPECT_EQ(barred.Caption.toStdString(), "");
        EXPECT_DOUBLE_EQ(barred.Stored, price);
        EXPECT_DOUBLE_EQ(OrderTotal(), 2 * price);
        ExpectPrintedPrices(*window, price, false);

        const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
        const auto stored = [&orders](const char *Sql) {
            return StoredValue(orders, QString::fromLatin1(Sql)).toDouble();
        };
        messages.Texts.clear();
        messages.Answer = mrOk;
        NamedAction(*window, "RecalcOfA")->trigger();
        messages.Answer = mrYes;
        EXPECT_DOUBLE_EQ(stored("select min(zsumb) from constructions"), price);
        EXPECT_DOUBLE_EQ(stored("select sum(zsumb) from constructions"), 2 * price);

        DM->constructions->First();
        QString caption = QStringLiteral("not shown");
        bool discountsShown = true;
        WhenModalShows<TCtrl>([&](TCtrl *panel) {
            Named<QToolButton>(*panel, "ButtonPrice0")->click();
            caption = Named<QLabel>(*panel, "LabelPriceInfo")->text();
            discountsShown = Named<QWidget>(*panel, "PanelRedicts")->isVisible();
            Type(Named<QSpinBox>(*panel, "SpinEditQty"), QStringLiteral("2"));
            Named<QPushButton>(*panel, "BitBtnExit")->click();
            WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
        });
        NamedAction(*window, "EditModelA")->trigger();
        EXPECT_EQ(caption, QString());
        EXPECT_FALSE(discountsShown);
        EXPECT_NEAR(stored("select max(zsumb) from constructions"), 2 * price, 0.015);
        EXPECT_NEAR(stored("select sum(zsumb) from constructions"), 3 * price, 0.015);

        window->PageControl1->setCurrentWidget(window->PTab);
        ColumnMenu(*window, QStringLiteral("Сбросить настройки"));
        EXPECT_FALSE(ColumnShown(*window, "ZSUM"));
        for (const char *command : {"ShowPays", "AdaptOfferSumA", "AllignMarginsToSumA"})
            EXPECT_FALSE(NamedAction(*window, command)->isVisible()) << command;
        NamedAction(*window, "ShowPays")->trigger();
        EXPECT_EQ(messages.Texts.last(), QStringLiteral("Доступ закрыт!"));
        for (const char *column : PaymentColumns)
            EXPECT_FALSE(ColumnShown(*window, column)) << column;
    });
    EXPECT_TRUE(walked) << messages.Texts.join(u'\n').toStdString();

    StoreUserRights(login.Folder(), QByteArrayLiteral("<Rules/>"));
    walked = false;
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        walked = true;
        EXPECT_FALSE(DM->PricesHidden());
        window->PageControl1->setCurrentWidget(window->PTab);
        EXPECT_TRUE(ColumnShown(*window, "ZSUM"));
        for (const char *column : PaymentColumns)
            EXPECT_FALSE(ColumnShown(*window, column)) << column;
        window->PageControl1->setCurrentWidget(window->OTab);
        ASSERT_EQ(PositionCount(), 2) << messages.Texts.join(u'\n').toStdString();
        for (const char *column : {"ZSUM", "R1", "PAY1", "PAY2", "PAY3"})
            EXPECT_TRUE(ColumnShown(*window, column)) << column;
        for (const char *command : {"ShowPays", "AdaptOfferSumA", "AllignMarginsToSumA"})
            EXPECT_TRUE(NamedAction(*window, command)->isVisible()) << command;
        const double total = OrderTotal();
        EXPECT_NEAR(total, 3 * price, 0.015);
        const PanelPrice priced = AddPricedWindow(*window, messages);
        EXPECT_GT(priced.Message, 0) << messages.Texts.join(u'\n').toStdString();
        EXPECT_TRUE(PrintsAmount(priced.Caption, priced.Message)) << priced.Caption.toStdString();
        EXPECT_DOUBLE_EQ(priced.Stored, price);
        EXPECT_DOUBLE_EQ(OrderTotal(), total + price);
    });
    EXPECT_TRUE(walked) << messages.Texts.join(u'\n').toStdString();
}

// An order priced, costed and paid as an ordinary user leaves it (the price
// and the position's cost stored, a payment of 1234.56, an offer printed);
// then a user barred from prices walks every road that shows or passes on
// money: each item of the Отчеты menu (the standard reports, the order's
// history among them, print; the script reports and the payment check leave
// their sheets in the office), the orders' spreadsheet export, the grids of
// the orders and of the positions, and the settings. None shows the order's
// price, cost, payment or rest, and the record of the user's own prints holds
// no sum; the settings show neither the discounts and margins nor the
// pricing.
TEST(UserRoadRights, NoRoadShowsAUserBarredFromPricesAnAmountOfTheOrder)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
    double price = 0;
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        price = OrderTotal();
        PrintedOffer(*window);
        WaitForPThreads();
        EXPECT_EQ(ChangeRecordsWithASum(orders, 0).first, 1);
    });
    ASSERT_GT(price, 0) << messages.Texts.join(u'\n').toStdString();
    const double cost = StoredValue(orders, QStringLiteral("select sum(zvalue) from offersrepd where cid = 3")).toDouble();
    ASSERT_GT(cost, 0);
    const double payment = 1234.56;
    StoreOnOrders(login.Folder(), QStringLiteral("update offers set pay1 = ?"), {payment});
    StoreUserRights(login.Folder(), QByteArrayLiteral("<Rules><BlockPrices>1</BlockPrices></Rules>"));
    const QList<double> amounts{price, cost, payment, price - payment};
    const int recorded = StoredValue(orders, QStringLiteral("select max(id) from offers_ch")).toInt();

    OfficeOptions office;
    office.HeadlessOnly = true;
    SetOfficeOptions(office);
    const bool sheets = OfficeInstalled();
    const auto close = qScopeGuard([sheets] {
        if (sheets)
            ShutdownOffice();
    });
    bool walked = false;
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        walked = true;
        window->PageControl1->setCurrentWidget(window->OTab);
        ASSERT_EQ(PositionCount(), 1);
        NamedAction(*window, "SelectAllA")->trigger();
        QStringList reports;
        bool passwordAsked = false;
        for (QAction *item : window->S[4]->actions()) {
            if (item->isSeparator() || !item->isVisible() || !item->isEnabled())
                continue;
            const QString road = item->text();
            reports << road;
            const QString name = item->objectName();
            if (name.startsWith(QLatin1String("StandartReport_")) || name.startsWith(QLatin1String("UserReport_"))) {
                ExpectNoAmount(road, PrintedText([item] { item->trigger(); }), amounts);
                continue;
            }
            if (!sheets)
                continue;
            // the script reports ask the reports' password once a session,
            // none set here
            if (!passwordAsked && name != QLatin1String("ChPaysA")) {
                passwordAsked = true;
                WhenModalShows<TInpPsw>([](TInpPsw *password) { password->BitBtn1->click(); });
            }
            item->trigger();
            const QString sheet = LeftOpenSheetText();
            EXPECT_FALSE(sheet.isEmpty()) << road.toStdString();
            ExpectNoAmount(road, sheet, amounts);
        }
        WaitForPThreads();
        const auto [withSum, prints] = ChangeRecordsWithASum(orders, recorded);
        EXPECT_GT(prints, 0);
        EXPECT_EQ(withSum, 0);
        EXPECT_TRUE(reports.contains(QStringLiteral("26. История изменений заказа"))) << reports.join(u'\n').toStdString();
        EXPECT_TRUE(reports.contains(QStringLiteral("Проверить оплаты"))) << reports.join(u'\n').toStdString();
        if (sheets) {
            NamedAction(*window, "OffersToExcelA")->trigger();
            ExpectNoAmount(QStringLiteral("Заказы в Excel"), LeftOpenSheetText(), amounts);
        }
        ExpectNoAmount(QStringLiteral("orders"), ShownGridText(*window->cxGridOffers), amounts);
        ExpectNoAmount(QStringLiteral("positions"), ShownGridText(*window->cxGridParts), amounts);
        const QStringList pages = ShownSettingsPages();
        EXPECT_TRUE(pages.contains(QStringLiteral("Основные"))) << pages.join(u'\n').toStdString();
        for (const QString &page : {QStringLiteral("Скидки и наценки"), QStringLiteral("Ценообразование")})
            EXPECT_FALSE(pages.contains(page)) << page.toStdString();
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
