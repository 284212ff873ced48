/*
 * Prepares the data of the selected orders and passes it to report scripts, and starts the
 * standard reports. The script commands share one pattern: ask where needed, lock the controls,
 * walk the selection order by order into an array, then run the script with the array and its
 * count as variables. The walk moves the shared offers and positions datasets, so an entry has to
 * be built while its order is the current one. Money is withheld while the entry is built, before
 * a script can see it. The order report also fills the session's shared report figures and saves
 * and reloads the main options around its work.
 */
#include "offers/reports/script_reports.h"

#include "data/dm/dm_f.h"
#include "data/settings/access_passwords.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "offers/combined_calculation.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/offer_commands.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/offer_script.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/offer/offer_money.h"

#include <QScopeGuard>

#include <cstdlib>

namespace {

// What the scripts are given of an order: nothing of its money for a user
// barred from prices.
QString TextOf(const DataSet &Set, const char *Name)
{
    // A missing field and a withheld one both give an empty text, so optional columns need no
    // check by the caller.
    const Field *field = Set.FindField(QLatin1String(Name));
    return field && !MoneyWithheld(*field) ? field->AsString() : QString();
}

double FloatOf(const DataSet &Set, const char *Name)
{
    const Field *field = Set.FindField(QLatin1String(Name));
    return field && !MoneyWithheld(*field) ? field->AsFloat() : 0;
}

bool Asked(const QString &Question)
{
    return MessageDlg(TranslateText(Question), TMsgDlgType::mtConfirmation, mbYes | mbCancel) == mrYes;
}

void Run(const std::function<void()> &Hook)
{
    if (Hook)
        Hook();
}

constexpr int ReportPositions = 10;

// The figures' columns that carry money: the discounted price, the cost, the
// mounting and the costs of the two cost lists.
constexpr int MoneyFigures[] = {2, 3, 4, 18, 19};

// The figures' sums (column 2) and mounting (column 4) in whole kopecks, the
// product's row taking what the other rows and the mounting leave of the
// order's total as the orders list shows it: the positions' figures are their
// lines' unrounded sums, where the list adds each position's rounded price.
void SettleToListTotal(OfferArray &Figures, double ListTotal)
{
    constexpr int Sum = 2;
    constexpr int Mounting = 4;
    // With a list total of 100, another row's sum of 20 and mounting of 5 in all, the product's
    // row gets 75, and both columns together again make 100.
    double rest = RoundMoney(ListTotal);
    for (int r = 1; r <= ReportDataTable::Rows; ++r)
        for (const int c : {Sum, Mounting}) {
            QVariant &cell = Figures.At(r, c);
            cell = RoundMoney(cell.toDouble());
            // The product's own sum is skipped because it is the value being derived; its mounting
            // still counts.
            if (r > 1 || c == Mounting)
                rest -= cell.toDouble();
        }
    Figures.At(1, Sum) = RoundMoney(rest);
}

} // namespace

ScriptReports::ScriptReports(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report)
    : FDM(DM)
    , FHost(Host)
    , FReport(Report)
{
}

void ScriptReports::RunStandardReport(int Tag)
{
    const int report = std::abs(Tag);
    FReport.SetCurrentStandardReport(report);
    // Takes the mark off also when the report raises an exception.
    const auto unmark = qScopeGuard([this] { FReport.SetCurrentStandardReport(-1); });
    FReport.ExecuteStandartReport(report, true);
}

// Tags count in hundreds and their sign is ignored: 200 gives 2, -300 gives 3, 400 gives 19. The
// jump by 15 is needed because scripts are numbered n + 606: 4 unshifted would load 610, which
// belongs to the first request.
int ScriptReports::ScriptNumber(int Tag)
{
    const int n = std::abs(Tag) / 100;
    return n > 3 ? n + 15 : n;
}

// Expects offers to stand on the wanted order and leaves positions at their end. Elements that are
// not set, such as 24 to 30, stay empty.
OfferArray ScriptReports::OrderReportEntry()
{
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    OfferArray entry(0, 30);
    entry[0] = offers.FieldByName(QStringLiteral("ID"))->AsInteger();
    entry[1] = TextOf(offers, "No");
    entry[2] = TextOf(offers, "ClientName");
    entry[4] = TextOf(offers, "CUSTOMERADDR");

    // the stored report figures of the positions, summed
    ReportDataTable &figures = OfferReportData();
    // The figures are shared and summed over the loop below, so those of the previous order have
    // to go first.
    figures.Clear();
    QStringList lines;
    // Without the hook the local list stands in; it stays empty, and the script gets a count of 0.
    QStringList *systems = OffersHooks().ReportProfileSystems ? OffersHooks().ReportProfileSystems() : &lines;
    systems->clear();
    int count = 0;
    for (positions.First(); !positions.Eof(); positions.Next()) {
        GetRepDataOfConstr();
        ++count;
    }
    OfferArray matrix({1, ReportDataTable::Rows}, {1, ReportDataTable::Columns});
    for (int r = 1; r <= ReportDataTable::Rows; ++r)
        for (int c = 1; c <= ReportDataTable::Columns; ++c)
            matrix.At(r, c) = figures.Value(r, c);
    // This one cell is passed as the average over the positions, 30 over 3 positions giving 10;
    // the guard avoids dividing by zero for an order without positions.
    if (count > 0)
        matrix.At(1, 18) = figures.Value(1, 18) / count;
    if (const Field *total = offers.FindField(QStringLiteral("ZSUM")))
        SettleToListTotal(matrix, total->AsFloat());
    // Has to follow the settling, which would otherwise write the order's total back into the
    // zeroed sum column.
    if (MoneyHidden())
        for (int r = 1; r <= ReportDataTable::Rows; ++r)
            for (const int c : MoneyFigures)
                matrix.At(r, c) = 0.0;
    entry[3] = matrix;
    entry[5] = int(systems->size());
    OfferArray texts(1, int(systems->size()));
    for (int i = 0; i < systems->size(); ++i)
        texts[i + 1] = systems->at(i);
    entry[6] = texts;

    // The three amounts go to the script as one sum; a missing or withheld one counts as 0.
    entry[7] = FloatOf(offers, "PAY1") + FloatOf(offers, "Pays_Sum") + FloatOf(offers, "Pay_1C");
    entry[8] = FloatOf(offers, "PAY2");
    entry[9] = FloatOf(offers, "PAY3");
    // These eight texts fill elements 10 to 17 and the reserve fields follow from 18, so a ninth
    // name would run into them.
    const char *texts2[] = {"ACTDATE", "OS", "OSDATE", "ON", "ONDATE", "ZREADYD", "ManagerName", "ZREM"};
    for (int i = 0; i < 8; ++i)
        entry[10 + i] = TextOf(offers, texts2[i]);
    for (int i = 0; i <= 5; ++i)
        if (const Field *reserve = offers.FindField(QStringLiteral("ZRes") + QString::number(i)))
            entry[18 + i] = reserve->AsString();
    return entry;
}

OfferArray ScriptReports::CollectReportData(const QStringList &Selected)
{
    OfferArray rep(1, int(Selected.size()));
    for (int i = 0; i < Selected.size(); ++i) {
        // Put back for each order, so that index i keeps its meaning even if building the previous
        // entry changed the selection.
        FDM.SelectedOffers = Selected;
        FDM.LocateSelectedOffer(i);
        rep[i + 1] = OrderReportEntry();
    }
    return rep;
}

void ScriptReports::ReportAExecute(int Tag)
{
    // Nothing marked: the user is told so, in the words of the reports that
    // print the selection, before anything is asked.
    FDM.CollectSelectedOfferIds();
    const QStringList selected = FDM.SelectedOffers;
    if (selected.isEmpty())
        throw EDatabaseError(
            QStringLiteral("{Не обнаружена выделенная запись в наборе данных}! {Повторите выделение данных}!"));
    if (!Asked(QStringLiteral("{Подготовить отчет?}")))
        return;
    // Refusing the question or the password leaves before the controls are locked or the options
    // saved, so there is nothing to undo.
    if (!CheckAccessPassword(1, QString(), QString()))
        return;
    // Destroyed after the guard below, so the main options are loaded back while the controls are
    // still locked.
    ControlsLock lock(FHost);
    const auto finish = qScopeGuard([] { Run(OffersHooks().LoadMainOptions); });
    Run(OffersHooks().SaveMainOptions);
    OfferCommands(FDM, FHost).LoadParFOf();
    const OfferArray rep = CollectReportData(selected);

    OfferArray names(1, ReportPositions);
    OfferArray idents(1, ReportPositions);
    OfferArray work(1, ReportPositions);
    for (int i = 1; i <= ReportPositions; ++i) {
        // the catalogue keeps nine report positions; the tenth stays empty
        const int setting = 500 + i;
        if (i <= 9) {
            const ReportPosition &position = FDM.Values().Value<ReportPosition>(SettingTable::Catalogue, setting);
            names[i] = position.Name;
            idents[i] = position.Ident;
            work[i] = position.Work;
        }
    }
    const int n = ScriptNumber(Tag);
    QString error;
    // Tag 400 gives n = 19 and so script 625, slot 25 and "report19.txt". QO is the array's upper
    // bound, which is the number of orders because the array starts at 1.
    const bool compiled =
        RunOfferScript(FReport, {n + 606, n + 6, QStringLiteral("report%1.txt").arg(n)},
                       {{QStringLiteral("REP"), rep},
                        {QStringLiteral("QO"), int(rep.High())},
                        {QStringLiteral("RN"), names},
                        {QStringLiteral("RI"), idents},
                        {QStringLiteral("KWork"), work},
                        {QStringLiteral("RepCount"), ReportPositions}},
                       error);
    if (!compiled)
        FHost.Log(error, MessageList::Error);
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

// Here an order's elements count from 1, not from 0 as in the order report, and 11 to 20 stay
// empty. Element 8 is PAY1 alone, without the two amounts the order report adds to it.
OfferArray ScriptReports::CollectPayments()
{
    FDM.CollectSelectedOfferIds();
    const QStringList selected = FDM.SelectedOffers;
    OfferArray orders(1, int(selected.size()));
    DataSet &offers = *FDM.offers;
    for (int i = 0; i < selected.size(); ++i) {
        FDM.SelectedOffers = selected;
        FDM.LocateSelectedOffer(i);
        OfferArray entry(1, 20);
        entry[1] = offers.FieldByName(QStringLiteral("ID"))->AsInteger();
        entry[2] = TextOf(offers, "No");
        entry[3] = TextOf(offers, "ACTDATE");
        entry[4] = TextOf(offers, "ClientName");
        entry[5] = TextOf(offers, "CUSTOMERADDR");
        entry[6] = TextOf(offers, "CUSTOMERTEL");
        entry[7] = FloatOf(offers, "ZSUM");
        entry[8] = FloatOf(offers, "PAY1");
        entry[9] = FloatOf(offers, "PAY2");
        entry[10] = FloatOf(offers, "PAY3");
        orders[i + 1] = entry;
    }
    return orders;
}

void ScriptReports::ShowCompileError(const QString &Error) const
{
    MessageDlg(Error, TMsgDlgType::mtError, mbOK);
}

void ScriptReports::ChPaysAExecute()
{
    if (!Asked(QStringLiteral("{Подготовить отчет?}")))
        return;
    ControlsLock lock(FHost);
    // Collected under the lock, as the walk moves the offers dataset from order to order.
    const OfferArray orders = CollectPayments();
    QString error;
    if (!RunOfferScript(FReport, {620, 20, QStringLiteral("comparepays.txt")},
                        {{QStringLiteral("O"), orders}, {QStringLiteral("CO"), int(orders.High())}}, error))
        ShowCompileError(error);
}

void ScriptReports::StorereadyAExecute()
{
    ControlsLock lock(FHost);
    QString error;
    if (!RunOfferScript(FReport, {631, 31, QStringLiteral("storeready.txt")}, {}, error)) {
        ShowCompileError(error);
        return;
    }
    // Reached just when the script compiled and ran to its end; a compile error has returned
    // above, and an exception would have left the method.
    FReport.HTTPStoreReady(1);
}
