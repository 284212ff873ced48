/*
 * Recalculates the positions of the selected orders while a collector gathers the item lists, then
 * hands the rows that match the configured prefixes to a request script. FCurrent takes the lists
 * of the position or order being calculated; they are then appended to FRun, and the origin lists
 * are extended so that each accessory or goods row knows its order and position. The rows can
 * therefore be built only after collecting, and by row number: names, parameters, counts and
 * origins have to stay in step. When the request ends, its lists are emptied.
 */
#include "offers/reports/request_exports.h"

#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/dm/dm_hooks.h"
#include "data/settings/settings_values.h"
#include "offers/offer_command_host.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/offer_script.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <QScopeGuard>

namespace {

// The commercial offer's item groups a request reads: accessories (name,
// parameter, count) and other goods (name, amount).
constexpr int AccessoryGroup = 3;
constexpr int GoodsGroup = 4;

// Gives an empty text for a row past the end, so a parameter or count list shorter than its names
// does no harm here.
QString Entry(const QStringList &List, int Row)
{
    return List.value(Row);
}

std::unique_ptr<OfferRequestCollector> PanelCollector(TDM &DM, RequestSummary &Lists)
{
    // Without a calculation panel there is nothing to collect from; the position is still
    // calculated, with no collector installed.
    if (!Ctrl)
        return nullptr;
    RequestRuleTables tables;
    tables.totnakld1 = DM.totnakld1;
    tables.totnakld2 = DM.totnakld2;
    tables.othergoods = DM.othergoods;
    tables.othergoods1 = DM.othergoods1;
    tables.othergoods2 = DM.othergoods2;
    return std::make_unique<RequestSummaryCollector>(Lists, *Ctrl, tables);
}

// Column 1 to 3 of a group of lists; the offer fills no further columns.
const QStringList *Column(const RequestSummary &Lists, int Group, int List)
{
    // An unknown group or list gives nullptr, which the result hook in MakeExtOffer turns into an
    // empty text.
    if (Group < 1 || Group > RequestSummary::GroupCount)
        return nullptr;
    const RequestSummary::Group &group = Lists[Group];
    switch (List) {
    case 1: return &group.Names;
    case 2: return &group.Params;
    case 3: return &group.Counts;
    default: return nullptr;
    }
}

} // namespace

RequestExports::RequestExports(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report)
    : FDM(DM)
    , FHost(Host)
    , FReport(Report)
{
}

RequestExports::~RequestExports() = default;

QStringList RequestExports::RequestPrefixes(const QString &Setting)
{
    // an empty prefix would request every row
    return Setting.split(u',', Qt::SkipEmptyParts);
}

void RequestExports::OfAExecute(int K)
{
    // Request 2, for example, takes its prefixes from setting 26, its grouping from flag 45 and
    // its script from "req2.txt".
    const SettingsValues &values = FDM.Values();
    MakeExtOffer(K, QStringLiteral("req%1.txt").arg(K), values.Flag(43 + K), RequestPrefixes(values.Text(24 + K)));
}

// Loads the current position twice: first silently with the external offer mode not yet switched
// on here, then again with the collector installed, so that its lists are filled during the second
// load. Without the load hook nothing is calculated or collected.
void RequestExports::LoadPosition()
{
    if (!OffersHooks().LoadConstructionFromBase)
        return;
    {
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        OffersHooks().LoadConstructionFromBase(false);
    }
    // Declared before the guard below, so that on leaving, also by an exception, the installed
    // pointer is reset before the collector it points to is destroyed.
    std::unique_ptr<OfferRequestCollector> collector =
        MakeCollector ? MakeCollector(FCurrent) : PanelCollector(FDM, FCurrent);
    OfferRequestCollector *&installed = RequestCollector();
    installed = collector.get();
    ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
    Recalc().Requests.ExternalOffer = true;
    const auto reset = qScopeGuard([&installed] {
        installed = nullptr;
        Recalc().Requests.ExternalOffer = false;
    });
    OffersHooks().LoadConstructionFromBase(false);
}

// Gives the rows added since the last call the current order and position; earlier rows keep
// theirs. With 3 origins and Rows = 5, two are appended. Both datasets must therefore still stand
// on the source of the new rows.
void RequestExports::AppendOrigins(QList<Origin> &Origins, int Rows) const
{
    if (Rows > MaxRows)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: %s"), {QString::number(Rows - 1)});
    const DataSet &offers = *FDM.offers;
    const DataSet &positions = *FDM.constructions;
    // An order without positions gives an empty POS and position ID 0 instead of reading fields of
    // an empty set.
    const bool positioned = positions.Active() && !positions.IsEmpty();
    const Origin origin{offers.FieldByName(QStringLiteral("No"))->AsString(),
                        positioned ? positions.FieldByName(QStringLiteral("POS"))->AsString() : QString(),
                        positioned ? positions.FieldByName(QStringLiteral("ID"))->AsInteger() : 0,
                        offers.FieldByName(QStringLiteral("ID"))->AsInteger()};
    while (Origins.size() < Rows)
        Origins.append(origin);
}

// Moves FCurrent to the end of FRun. All groups are copied, as the script can ask for any of them
// through the result hook, but origins are kept just for the two groups that become request rows.
// Emptying FCurrent at the end keeps a second call from adding the same rows again.
void RequestExports::CollectExtOfferLists()
{
    for (int g = 1; g <= RequestSummary::GroupCount; ++g) {
        RequestSummary::Group &run = FRun[g];
        const RequestSummary::Group &current = FCurrent[g];
        run.Names << current.Names;
        run.Params << current.Params;
        run.Counts << current.Counts;
    }
    AppendOrigins(FOrigins3, int(FRun[AccessoryGroup].Names.size()));
    AppendOrigins(FOrigins4, int(FRun[GoodsGroup].Names.size()));
    FCurrent = RequestSummary();
}

void RequestExports::CollectSelectedOrders(bool PerPosition)
{
    FCurrent = RequestSummary();
    FRun = RequestSummary();
    FOrigins3.clear();
    FOrigins4.clear();
    DataSet &positions = *FDM.constructions;
    FDM.CollectSelectedOfferIds();
    const QStringList selected = FDM.SelectedOffers;
    for (int i = 0; i < selected.size(); ++i) {
        // Restored before each locate, so that index i means the same order even if loading the
        // previous one changed the selection.
        FDM.SelectedOffers = selected;
        FDM.LocateSelectedOffer(i);
        FCurrent = RequestSummary();
        for (positions.First(); !positions.Eof(); positions.Next()) {
            // Grouped by position, the lists are taken over after each load, and the call after
            // the loop then finds FCurrent empty and adds nothing.
            LoadPosition();
            if (PerPosition)
                CollectExtOfferLists();
        }
        // without grouping by position, the order's rows carry its last position
        CollectExtOfferLists();
    }
}

void RequestExports::AddRows(OfferArray &ND, int &NC, int Group, const QList<Origin> &Origins,
                             const QStringList &Prefixes, bool WithParam) const
{
    const RequestSummary::Group &lists = FRun[Group];
    for (int row = 0; row < lists.Names.size(); ++row) {
        const QString name = lists.Names.at(row);
        for (const QString &prefix : Prefixes) {
            // The name is put in capitals but the prefix is not, so a prefix matches just when it
            // is written in capitals: "AB" finds "ab-10". A row is added once for each prefix it
            // matches.
            if (name.left(prefix.size()).toUpper() != prefix)
                continue;
            const Origin &origin = Origins.at(row);
            // Elements 7 to 10 stay empty.
            OfferArray entry(0, 10);
            entry[0] = origin.OrderID;
            entry[1] = name;
            entry[2] = WithParam ? Entry(lists.Params, row) : QString();
            entry[3] = Entry(lists.Counts, row);
            entry[4] = origin.OrderNo;
            entry[5] = origin.POS;
            entry[6] = origin.PositionID;
            ND[++NC] = entry;
        }
    }
}

RequestExports::RequestRows RequestExports::BuildRequestRows(const QStringList &Prefixes) const
{
    RequestRows rows;
    // the bound is the number of rows collected, which a row matching two
    // prefixes may pass; the array then grows to hold it
    int total = int(FRun[AccessoryGroup].Names.size() + FRun[GoodsGroup].Names.size());
    // Room for every row matching every prefix: 4 accessory and 2 goods rows with 2 prefixes give
    // 12. The result is then cut to 6, or to NC if that is larger; elements past NC are empty, so
    // a reader has to stop at NC.
    total *= qMax(1, int(Prefixes.size()));
    OfferArray all(1, total);
    AddRows(all, rows.NC, AccessoryGroup, FOrigins3, Prefixes, true);
    AddRows(all, rows.NC, GoodsGroup, FOrigins4, Prefixes, false);
    const int bound = qMax(rows.NC, int(FRun[AccessoryGroup].Names.size() + FRun[GoodsGroup].Names.size()));
    rows.ND = OfferArray(1, bound);
    for (int i = 1; i <= rows.NC; ++i)
        rows.ND[i] = all[i];
    return rows;
}

void RequestExports::MakeExtOffer(int K, const QString &FileName, bool PerPosition, const QStringList &Prefixes)
{
    // the question stands untranslated
    if (MessageDlg(QStringLiteral("Показать заявку?"), TMsgDlgType::mtWarning, mbYes | mbCancel) != mrYes)
        return;
    ControlsLock lock(FHost);
    auto &resultLists = TDM::Hooks().ExtOfferResultLists;
    // Lets the running script read the whole run's lists, including groups that give no request
    // rows. It has to stay installed until the script has ended.
    resultLists = [this](int Group, int List, int Row) {
        const QStringList *column = Column(FRun, Group, List);
        return column ? column->value(Row) : QString();
    };
    // The hook captures this object, so it is removed on every way out, together with the lists it
    // reads.
    const auto drop = qScopeGuard([this, &resultLists] {
        resultLists = nullptr;
        FCurrent = RequestSummary();
        FRun = RequestSummary();
    });
    CollectSelectedOrders(PerPosition);
    const RequestRows rows = BuildRequestRows(Prefixes);
    QString error;
    // Request 1 runs script 610 in slot 10, request 3 script 612 in slot 12.
    if (!RunOfferScript(FReport, {609 + K, 9 + K, FileName},
                        {{QStringLiteral("ND"), rows.ND}, {QStringLiteral("NC"), rows.NC}}, error))
        MessageDlg(error, TMsgDlgType::mtError, mbOK);
}

void RequestExports::CustomScriptAExecute()
{
    ControlsLock lock(FHost);
    QString error;
    if (!RunOfferScript(FReport, {628, 28, QStringLiteral("custscript1.txt")}, {}, error))
        MessageDlg(error, TMsgDlgType::mtError, mbOK);
}
