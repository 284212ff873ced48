/*
 * Recalculates stored orders by loading each of their positions again through the
 * LoadConstructionFromBase hook. The commands differ in what they prepare: margins written to the
 * order, panel values placed in the recalculation session, or discounts written into the position
 * models. They meet in RecalcOrders, which locks the controls, gathers warnings and runs
 * RecalcOrder per order. Session, calculation state and the selection in the data module are
 * shared, so each temporary switch is tied to a scope guard and put back even when a position
 * throws.
 */
#include "offers/offer_recalc.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "data/settings/access_passwords.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/calc_warnings.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/offer_updates.h"
#include "offers/sum_fitting.h"
#include "offers/view_offers_hooks.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTime>

namespace {

using ScopedCalcMode = ScopedMode<CalcState, Calc>;

QString MarginField(int Group)
{
    return QStringLiteral("GI") + QString::number(Group);
}

int IntegerOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

// Translates the question itself, so callers pass the raw text. Closing the box in another way
// than OK counts as a refusal.
bool Confirmed(const QString &Question)
{
    return MessageDlg(TranslateText(Question), TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk;
}

// The milliseconds are added to midnight and printed as a time of day: 90500 ms with
// "hh:mm:ss.zzz" gives 00:01:30.500.
QString Elapsed(const QElapsedTimer &Timer, const QString &Format)
{
    return QTime(0, 0).addMSecs(int(Timer.elapsed())).toString(Format);
}

// The offer options of the table cache, where a capture keeps their states.
TXMLItem *CapturedOfferOptions()
{
    return Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"));
}

// The captured states of the offer options, put back as found: a capture
// leaves nothing for a later run to apply.
class RememberedOfferOptions {
public:
    // States are kept by position in the list, not by option ID, so the order of the options must
    // not change before the destructor runs.
    RememberedOfferOptions()
    {
        TXMLItem *options = CapturedOfferOptions();
        for (int i = 0; i < options->Count(); ++i)
            FStates << options->SubItems(i)->NamedItem(QStringLiteral("OC_Value"))->AsInteger();
    }
    ~RememberedOfferOptions()
    {
        TXMLItem *options = CapturedOfferOptions();
        // Bounded by both counts, as the list may have changed its length since; options added
        // after the snapshot are not touched.
        for (int i = 0; i < options->Count() && i < FStates.size(); ++i)
            options->SubItems(i)->NamedItem(QStringLiteral("OC_Value"))->SetAsInteger(FStates.at(i));
    }
    RememberedOfferOptions(const RememberedOfferOptions &) = delete;
    RememberedOfferOptions &operator=(const RememberedOfferOptions &) = delete;

private:
    QList<int> FStates;
};

// The remembered panel values and their accepted mark, put back as found.
class RememberedPanelValues {
public:
    // Copies the values at construction, so the object must be created before the session fields
    // are overwritten.
    RememberedPanelValues()
        : FSession(Recalc())
        , FMark(FSession.OptionsDialogMode)
        , FDiscounts(FSession.CapturedDiscounts)
        , FMV(FSession.CapturedMV)
        , FDV(FSession.CapturedDV)
        , FMPRG(FSession.CapturedMPRG)
        , FCheckBoxes(FSession.CapturedCheckBoxes)
    {
    }
    ~RememberedPanelValues()
    {
        FSession.OptionsDialogMode = FMark;
        FSession.CapturedDiscounts = FDiscounts;
        FSession.CapturedMV = FMV;
        FSession.CapturedDV = FDV;
        FSession.CapturedMPRG = FMPRG;
        FSession.CapturedCheckBoxes = FCheckBoxes;
    }
    RememberedPanelValues(const RememberedPanelValues &) = delete;
    RememberedPanelValues &operator=(const RememberedPanelValues &) = delete;

private:
    RecalcSession &FSession;
    bool FMark;
    std::array<double, 9> FDiscounts;
    std::array<double, 4> FMV;
    std::array<double, 4> FDV;
    int FMPRG;
    std::array<bool, 3> FCheckBoxes;
};

} // namespace

// One plain recalculation command. Question and Caption are untranslated texts; GCRed takes the
// margins from the client, GCleearRed sets them to zero, and with both off the order keeps its
// own.
struct OfferRecalc::Command {
    const char *Question;
    const char *Caption;
    bool GCRed;
    bool GCleearRed;
    bool Timed = false; // the log line tells how long it took
};

OfferRecalc::OfferRecalc(TDM &DM, OfferCommandHost &Host, CalcWarnings &Warnings, bool ShowGWarnings)
    : FDM(DM)
    , FHost(Host)
    , FWarnings(Warnings)
    , FShowGWarnings(ShowGWarnings)
{
}

// The change document is shared, so it is cleared first; otherwise entries of an earlier record
// would go into this one. RecalcOrder calls this with action 7 before its work and 9 after it.
void OfferRecalc::RecordChange(int OrderID, const QString &CMAKE, int Action)
{
    OffersChangeDoc().Clear();
    OffersChangeDoc().Root()->NamedItem(QStringLiteral("CMake"))->SetText(CMAKE);
    FDM.MakeOfferCH(OrderID, -1, Action);
}

// Margin gets the group number and the current value of GI1 to GI9 and returns the new value.
// Groups without a field in the dataset are skipped. An exception while setting or posting cancels
// the edit and is passed on, so the updates are applied only after a good post.
void OfferRecalc::SetOrderMargins(const std::function<double(int Group, double Value)> &Margin)
{
    DataSet &offers = *FDM.offers;
    FDM.OffersEdit();
    try {
        for (int group = 1; group <= 9; ++group) {
            if (Field *field = offers.FindField(MarginField(group)))
                field->SetAsFloat(Margin(group, field->AsFloat()));
        }
        offers.Post();
    } catch (...) {
        offers.Cancel();
        throw;
    }
    ApplyOrRaise(FDM, offers);
}

// Copies the client's I1 to I9 into the order's GI1 to GI9; where the client has no such field,
// the order's value stays. Returns false after a warning when the client is not found, with the
// margins unchanged.
bool OfferRecalc::TakeClientMargins()
{
    DataSet &offers = *FDM.offers;
    if (!FDM.Clients->Locate(QStringLiteral("ID"), IntegerOf(offers, "ClientID"))) {
        MessageDlg(FillPlaceholders(TranslateText(QStringLiteral("{Внимание}! {У заказа \"%s\" не установлен клиент}!")),
                                    {offers.FieldByName(QStringLiteral("No"))->AsString()}),
                   TMsgDlgType::mtWarning, mbOK);
        return false;
    }
    const DataSet &client = *FDM.Clients;
    SetOrderMargins([&client](int Group, double Value) {
        const Field *own = client.FindField(QStringLiteral("I") + QString::number(Group));
        return own ? own->AsFloat() : Value;
    });
    return true;
}

// Loads each position of the current order in turn; the load itself does the calculation. The
// caller decides through the session modes whether the results are kept, as TryPositions does with
// BatchLoad.
void OfferRecalc::RecalcPositions(bool GCRed)
{
    DataSet &positions = *FDM.constructions;
    for (positions.First(); !positions.Eof(); positions.Next()) {
        // unattended, and as a stored position the closing saves
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode save(&RecalcSession::ConstructionChanged);
        Recalc().Requests.OfferLoad = GCRed;
        Calc().ShowCalcWarnings = false;
        // Resets after each position, also when the load throws, so OfferLoad does not reach a
        // load outside this loop.
        const auto reset = qScopeGuard([] {
            Calc().ShowCalcWarnings = true;
            Recalc().Requests.OfferLoad = false;
        });
        if (OffersHooks().LoadConstructionFromBase)
            OffersHooks().LoadConstructionFromBase(false);
    }
}

// The margins have to be in the order before its positions are loaded. Clearing comes before the
// client's margins, so with both switches on the client's values would win. An order without a
// client is left at that point, and the run goes on with the next one.
void OfferRecalc::RecalcOrder(const QString &CMAKE, bool GCRed, bool GCleearRed)
{
    DataSet &offers = *FDM.offers;
    const int orderID = IntegerOf(offers, "ID");
    RecordChange(orderID, CMAKE, 7);
    if (GCleearRed)
        SetOrderMargins([](int, double) { return 0.0; });
    if (GCRed && !TakeClientMargins())
        return;
    // the order's row is re-read once, after all of its positions
    FDM.OffersEdit();
    {
        // Ends the edit opened above before the row is refreshed, also on an exception. The state
        // is checked because a position load may already have closed the edit.
        const auto reread = qScopeGuard([&] {
            if (offers.State() == DataSetState::Edit)
                offers.Cancel();
        });
        RecalcPositions(GCRed);
    }
    FDM.OffersrefreshCurrentRecord(false, false);
    RecordChange(orderID, CMAKE, 9);
}

// Runs from the guard in RecalcOrders, on success and on failure alike. The controls are unlocked
// before the message box opens. The summary goes to the log in either case, and to a box only when
// warnings are switched on.
void OfferRecalc::FinishRun()
{
    Recalc().QuietWarnings = false;
    FHost.UnlockControls();
    Calc().ShowCalcWarnings = FShowGWarnings;
    const QString summary = TranslateText(FWarnings.Summary());
    if (summary.isEmpty())
        return;
    FHost.Log(summary, MessageList::Warning);
    if (FShowGWarnings)
        MessageDlg(summary, TMsgDlgType::mtWarning, mbOK);
}

void OfferRecalc::RecalcOrders(const QStringList &OrderIDs, const QString &CMAKE, bool GCRed, bool GCleearRed)
{
    FHost.LockControls();
    // Declared before the batch mode, so on leaving, the mode ends first and FinishRun reports
    // afterwards.
    const auto finish = qScopeGuard([this] { FinishRun(); });
    ScopedRecalcMode batch(&RecalcSession::OrderBatchMode);
    Recalc().QuietWarnings = true;
    FWarnings.ClearSummary();
    // LocateSelectedOffer takes an index into this list, so the list has to hold exactly the
    // orders being run.
    FDM.SelectedOffers = OrderIDs;
    for (int i = 0; i < OrderIDs.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        RecalcOrder(CMAKE, GCRed, GCleearRed);
        // Counts finished orders from 1: a run of three reports 1, 2 and 3 of 3.
        if (Progress)
            Progress(i + 1, int(OrderIDs.size()));
    }
}

// Posts an open edit first, so that the row's typed values are in the dataset before the selection
// is collected and the orders are located.
void OfferRecalc::RecalcSelOffers(const QString &CMAKE, bool GCRed, bool GCleearRed)
{
    DataSet &offers = *FDM.offers;
    if (offers.State() == DataSetState::Edit || offers.State() == DataSetState::Insert)
        offers.Post();
    FDM.CollectSelectedOfferIds();
    RecalcOrders(FDM.SelectedOffers, CMAKE, GCRed, GCleearRed);
}

void OfferRecalc::RunCommand(const Command &C)
{
    if (!Confirmed(QString::fromUtf8(C.Question)))
        return;
    // Started after the confirmation, so the time the user takes to answer is not counted.
    QElapsedTimer timer;
    timer.start();
    RecalcSelOffers(TranslateText(QString::fromUtf8(C.Caption)), C.GCRed, C.GCleearRed);
    QString done = TranslateText(QStringLiteral("{Операция выполнена}."));
    if (C.Timed)
        done += u' ' + Elapsed(timer, QStringLiteral("hh:mm:ss.zzz"));
    FHost.Log(done, MessageList::Information);
}

void OfferRecalc::RecalcOfAExecute()
{
    RunCommand({"{Пересчитать выделенные заказы?}", "{пересчет}", false, false, true});
}

void OfferRecalc::ReCalcOfByClAExecute()
{
    FDM.Rights.CheckDiscountsRight();
    RunCommand({"{Пересчитать выделенные заказы с учетом скидок клиента?}", "{пересчет с учетом скидок клиента}", true, false});
}

void OfferRecalc::RecalcWithOutRedictsAExecute()
{
    RunCommand({"{Пересчитать выделенные заказы без наценок?}", "{пересчет без наценок}", false, true});
}

// Runs with the default margins at zero and the session's captured values replaced by the default
// discounts, as if a user had accepted them in the panel. The order's own margins are cleared too,
// by the last argument of RecalcSelOffers. Defaults that no hook supplies count as zeros.
void OfferRecalc::RecalcOfIntAExecute()
{
    FDM.Rights.CheckDiscountsRight();
    if (!Confirmed(QStringLiteral("{Пересчитать выделенные заказы по закупочным ценам?}")))
        return;
    const ViewOffersHooks &hooks = OffersHooks();
    const std::array<double, 9> margins = hooks.DefaultGroupMargins ? hooks.DefaultGroupMargins() : std::array<double, 9>{};
    const std::array<double, 9> discounts = hooks.DefaultDiscounts ? hooks.DefaultDiscounts() : std::array<double, 9>{};
    // Takes its own copy of the old margins and stands before the change, so the defaults come
    // back even if the recalculation throws.
    const auto restoreMargins = qScopeGuard([&hooks, margins] {
        if (hooks.SetDefaultMargins)
            hooks.SetDefaultMargins(margins);
    });
    if (hooks.SetDefaultMargins)
        hooks.SetDefaultMargins({});
    const RememberedPanelValues remembered;
    RecalcSession &session = Recalc();
    session.CapturedDiscounts = discounts;
    // Only the element at index 1 is zeroed; the other eight keep their default discounts.
    session.CapturedDiscounts[1] = 0;
    session.CapturedMV = {};
    session.CapturedDV = {};
    session.CapturedMPRG = 0;
    session.CapturedCheckBoxes = {};
    // Marks the captured values as accepted without a dialog; the snapshot above puts the earlier
    // mark back on return.
    session.OptionsDialogMode = true;
    RecalcSelOffers(TranslateText(QStringLiteral("{изменение скидок}")), false, true);
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

// Stops at the first order that has a position and leaves both cursors there, which the capture in
// ChProfilesAExecute relies on to load it. OrderIDs must equal FDM.SelectedOffers, since orders
// are located by index.
bool OfferRecalc::LocateFirstPosition(const QStringList &OrderIDs)
{
    for (int i = 0; i < OrderIDs.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        FDM.constructions->First();
        if (!FDM.constructions->Eof())
            return true;
    }
    return false;
}

// A rehearsal of the run: the same positions are loaded with BatchLoad on, without change records
// or new margins. An exception from a load passes through to the caller, and the guard restores
// the warnings and controls.
void OfferRecalc::TryPositions(const QStringList &OrderIDs)
{
    FHost.LockControls();
    const auto unlock = qScopeGuard([this] {
        Recalc().QuietWarnings = false;
        FHost.UnlockControls();
    });
    ScopedRecalcMode batch(&RecalcSession::OrderBatchMode);
    ScopedRecalcMode unsaved(&RecalcSession::BatchLoad);
    Recalc().QuietWarnings = true;
    for (int i = 0; i < OrderIDs.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        RecalcPositions(false);
    }
}

void OfferRecalc::ChProfilesAExecute()
{
    DataSet &offers = *FDM.offers;
    if (offers.State() == DataSetState::Edit || offers.State() == DataSetState::Insert)
        offers.Post();
    FDM.CollectSelectedOfferIds();
    const QStringList orders = FDM.SelectedOffers;
    if (!LocateFirstPosition(orders)) {
        MessageDlg(TranslateText(QStringLiteral("{В заказе нет позиций}!")), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // Both snapshots are taken before the capture load and live to the end of the method, so the
    // choices reach the trial and the real run but no later command.
    const RememberedPanelValues remembered;
    const RememberedOfferOptions rememberedOptions;
    RecalcSession &session = Recalc();
    ScopedRecalcMode articles(&RecalcSession::ArticlesDialogMode);
    session.OptionsDialogMode = true;
    session.CapturedArticles.clear();
    {
        // The first position only shows the user's choices; nothing of it
        // is saved before the run below.
        ScopedRecalcMode batch(&RecalcSession::OrderBatchMode);
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedLoadMode capture(&ModelLoadState::CapturePass);
        if (OffersHooks().LoadConstructionFromBase)
            OffersHooks().LoadConstructionFromBase(false);
    }
    // The mark was set before the load; finding it off afterwards means the choices were not
    // accepted, and nothing has been changed in the orders.
    if (!session.OptionsDialogMode)
        return;
    // A position that cannot take the choices stops the change before any
    // order is touched.
    TryPositions(orders);
    RecalcOrders(orders, TranslateText(QStringLiteral("{изменение профилей}")), false, false);
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

// Serves the fitting as its measuring step. RecalcOrder refreshes the row after the positions, so
// ZSUM is read with the new sum.
double OfferRecalc::RecalcCurrentOrder()
{
    RecalcOrders({FDM.offers->FieldByName(QStringLiteral("ID"))->AsString()},
                 TranslateText(QStringLiteral("{пересчет}")), false, false);
    return FDM.offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
}

// Adds d to R1, R2 and so on, for the given groups, in each position's stored model: with d = -2 a
// discount of 5 becomes 3. This does not recalculate the order; the sum follows with the next
// RecalcCurrentOrder.
void OfferRecalc::AddToPositionDiscounts(const QList<int> &Groups, double d)
{
    DataSet &positions = *FDM.constructions;
    for (positions.First(); !positions.Eof(); positions.Next()) {
        Field &stored = *positions.FieldByName(QStringLiteral("MODEL"));
        TECXMLParser model;
        ReadModelDocument(stored.AsBytes(), model);
        TXMLItem *prices = model.Root()->NamedItem(QStringLiteral("PRICEPARAM"));
        for (int group : Groups) {
            TXMLItem *discount = prices->NamedItem(QStringLiteral("R") + QString::number(group));
            discount->SetAsFloat(discount->AsFloat() + d);
        }
        positions.Edit();
        try {
            SaveToBlob(model, stored, 0, 0, 0);
            // Taken from the bytes just written to the field, so it has to follow SaveToBlob; the
            // other way round it would describe the old model.
            positions.FieldByName(QStringLiteral("CRCModel"))->SetAsInteger(int(CRC32OfBuffer(stored.AsBytes())));
            positions.Post();
        } catch (...) {
            positions.Cancel();
            throw;
        }
        ApplyOrRaise(FDM, positions);
    }
}

// Brings the current order to a sum the user enters. The order is first recalculated with zero
// margins to get the starting sum S0, then SumFitting works towards the target through two
// callbacks: one changes the lever by a step, the other recalculates and returns the sum.
void OfferRecalc::FitToSum(bool ByMargins)
{
    // the fitting shows the order's sum and works on its margins or discounts
    if (MoneyHidden())
        throw Exception(QStringLiteral("{Доступ закрыт}!"));
    if (!Confirmed(QStringLiteral("{В процессе выполнения операции заказ будет пересчитан 3 раза}. {Продолжить?}")))
        return;
    QElapsedTimer timer;
    timer.start();
    SetOrderMargins([](int, double) { return 0.0; });
    RecalcOrders({FDM.offers->FieldByName(QStringLiteral("ID"))->AsString()}, QStringLiteral("пересчет"), false, false);
    const double S0 = FDM.offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
    QString text = FloatToStr(S0);
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод новой суммы}")),
                    TranslateText(QStringLiteral("{Введите требуемую сумму заказа}")), text))
        return;
    const double target = StrToFloat(text);
    // Still empty while the steps are built; the callbacks hold it by reference and see the user's
    // choice once it is assigned, which must happen before Fit.
    QList<int> groups;
    SumFitting::Steps steps;
    steps.Recalculate = [this] { return RecalcCurrentOrder(); };
    if (ByMargins) {
        steps.AddStep = [this, &groups](double d) {
            // Groups not chosen keep their value: with groups 1 and 4 and d = 2.5, only GI1 and
            // GI4 rise by 2.5.
            SetOrderMargins([&groups, d](int Group, double Value) { return groups.contains(Group) ? Value + d : Value; });
        };
    } else {
        steps.AddStep = [this, &groups](double d) { AddToPositionDiscounts(groups, d); };
    }
    SumFitting fitting(ByMargins ? SumFitting::Lever::Margins : SumFitting::Lever::Discounts, steps);
    fitting.CheckTarget(S0, target);
    // Without a ChooseGroups callback the result is the same as a cancelled choice, and no step is
    // made.
    const std::optional<QList<int>> chosen = ChooseGroups ? ChooseGroups() : std::nullopt;
    if (!chosen)
        return;
    groups = *chosen;
    fitting.Fit(S0, target);
    if (ByMargins)
        FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}. ")) + Elapsed(timer, QStringLiteral("hh:mm:ss")),
                  MessageList::Information);
    else
        FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

void OfferRecalc::AdaptOfferSumAExecute()
{
    if (!CheckAccessPassword(4, QString(), QString()))
        return;
    FitToSum(true);
}

void OfferRecalc::AllignMarginsToSumAExecute()
{
    FDM.Rights.CheckDiscountsRight();
    FitToSum(false);
}
