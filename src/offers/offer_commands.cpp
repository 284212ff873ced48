/*
 * Runs the orders window's commands on whatever order and position the data module's two sets
 * stand on. Each command first checks that there is something to work on, asks the user where
 * needed, and then either changes the sets itself or sets session modes and calls the loader.
 * Modes, control lock and permission flags are scope objects, so an exception resets them as well.
 * The loader takes its instructions from the shared session and not from arguments, so modes and
 * order values have to be set before it is called.
 */
#include "offers/offer_commands.h"

#include "calc/state/calc_state.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "calc/stored/session_order_values.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/message_list.h"
#include "offers/new_positions.h"
#include "offers/offer_updates.h"
#include "offers/offer_command_host.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

namespace {

using ScopedCalcMode = ScopedMode<CalcState, Calc>;

void ErrorBox(const QString &Text)
{
    MessageDlg(TranslateText(Text), TMsgDlgType::mtError, mbOK);
}

// A hook may be unset, and calling an empty std::function throws; an unset hook is skipped.
void Run(const std::function<void()> &Hook)
{
    if (Hook)
        Hook();
}

int IntegerOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

// The user edits the stored position in the designer: its closing asks to
// save the changes into that same position. The positions' pending changes
// are applied and the row read again first, so the edit starts from what
// the order holds.
void EditCurrentPosition()
{
    // Declared before the hook call so that the mode covers the whole load.
    ScopedRecalcMode editing(&RecalcSession::ConstructionChanged);
    if (OffersHooks().LoadConstructionFromBase)
        OffersHooks().LoadConstructionFromBase(true);
}

} // namespace

OfferCommands::OfferCommands(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

// Reports the missing position itself, so a caller only has to return. Active is tested first
// because a closed set has no rows to ask about.
bool OfferCommands::PositionChosen() const
{
    if (FDM.constructions->Active() && !FDM.constructions->IsEmpty())
        return true;
    ErrorBox(QStringLiteral("{Конструкция не выбрана}!"));
    return false;
}

void OfferCommands::DeleteAExecute(bool FromUser)
{
    DataSet &offers = *FDM.offers;
    if (!offers.Active() || offers.IsEmpty()) {
        ErrorBox(QStringLiteral("{Заказ не выбран}!"));
        return;
    }
    if (FromUser) {
        const QString question = FillPlaceholders(TranslateText(QStringLiteral("{Заказ \"%s\" будет удален}. {Продолжить?}")),
                                                  {offers.FieldByName(QStringLiteral("No"))->AsString()});
        if (MessageDlg(question, TMsgDlgType::mtWarning, mbYes | mbCancel) != mrYes)
            return;
    }
    // No result is looked at here: only an exception can stop the delete, so the check stands
    // before the record and the delete.
    FDM.CheckUserRights(offers, QStringLiteral("del"), -1);
    // Counted while the order still exists; an order with 3 positions is recorded with -3, one
    // whose positions set is closed with 0.
    const int positions = FDM.constructions->Active() ? FDM.constructions->RecordCount() : 0;
    OffersChangeDoc().Clear();
    FDM.MakeOfferDeletionCH(IntegerOf(offers, "ID"), -positions);
    FDM.AllowOfferDelete = true;
    // The permission holds for this delete only and is withdrawn even if the delete or its apply
    // throws.
    const auto forbid = qScopeGuard([this] { FDM.AllowOfferDelete = false; });
    offers.Delete();
    ApplyOrRaise(FDM, offers);
}

void OfferCommands::DeleteConstrAExecute()
{
    if (!PositionChosen())
        return;
    const QString question = TranslateText(QStringLiteral("{Конструкция будет удалена из заказа}! {Продолжить?}"));
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    DataSet &positions = *FDM.constructions;
    // the record names the deleted position, not the one the cursor moves to
    const int positionID = IntegerOf(positions, "ID");
    const int orderID = IntegerOf(*FDM.offers, "ID");
    positions.Delete();
    ApplyOrRaise(FDM, positions);
    OffersChangeDoc().Clear();
    // Recorded after the apply, so a delete that throws leaves no entry in the history.
    FDM.MakeOfferCH(orderID, positionID, 4);
    FHost.Log(TranslateText(QStringLiteral("{Конструкция удалена}.")), MessageList::Information);
}

void OfferCommands::EditModelAExecute()
{
    if (!PositionChosen())
        return;
    ControlsLock lock(FHost);
    Run(OffersHooks().SaveMainOptions);
    // The session must hold this order's header values before the loader runs.
    LoadParFOf();
    EditCurrentPosition();
    Run(OffersHooks().LoadMainOptions);
}

void OfferCommands::ChModelAExecute()
{
    if (!PositionChosen())
        return;
    ControlsLock lock(FHost);
    Run(OffersHooks().SaveMainOptions);
    LoadParFOf();
    // Stays set to the end of the method, so it covers both the choice and the load that follows
    // it.
    ScopedRecalcMode changeModel(&RecalcSession::ChangeModelMode);
    FHost.SetWindowShown(false);
    bool chosen = false;
    {
        // The inner block ends before the designer opens, so the window is visible again by then,
        // also when the choice throws.
        const auto show = qScopeGuard([this] { FHost.SetWindowShown(true); });
        // An unset hook counts as no choice, and the position stays as it is.
        chosen = OffersHooks().ChooseModel && OffersHooks().ChooseModel();
    }
    if (!chosen)
        return;
    EditCurrentPosition();
    Run(OffersHooks().LoadMainOptions);
}

void OfferCommands::AddToOfferAExecute()
{
    DataSet &offers = *FDM.offers;
    if (!offers.Active() || offers.IsEmpty()) {
        ErrorBox(QStringLiteral("{Для добавления позиций необходимо создать заказ}!"));
        return;
    }
    ControlsLock lock(FHost);
    // Set before the hook runs, so that the new position is calculated for this order.
    Recalc().CalcOrderID = IntegerOf(offers, "ID");
    Run(OffersHooks().LoadModelFromXML);
    // The hook may leave the order in edit state; posting it here keeps the change from staying
    // pending in the row.
    if (offers.State() == DataSetState::Edit)
        offers.Post();
}

void OfferCommands::UngroupConstrAExecute()
{
    if (!PositionChosen())
        return;
    ControlsLock lock(FHost);
    const QString question = TranslateText(QStringLiteral("{Разбить конструкцию на позиции?}")) + QStringLiteral("\r\r")
                             + TranslateText(QStringLiteral("{Результат работы функции требует обязательной проверки}!"));
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    RecalcSession &session = Recalc();
    // The session outlives the command, so the parts are dropped on each way out and cannot turn
    // up in a later split.
    const auto dropModels = qScopeGuard([&session] { session.SplitModels.clear(); });
    {
        // unattended: the position itself is only read
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedCalcMode stored(&CalcState::StoredRecalculation);
        // Under this mode the load yields the parts, which are read from SplitModels below.
        ScopedRecalcMode split(&RecalcSession::SplitIntoPositionsMode);
        LoadCurrentPosition();
    }
    // With one part or none there is nothing to split, and no position is added.
    if (session.SplitModels.size() > 1) {
        const int orderID = IntegerOf(*FDM.offers, "ID");
        for (const std::unique_ptr<TECXMLParser> &model : session.SplitModels) {
            // Appended before the modes are set, because the load below works on the current
            // position. The modes end with each turn, so the next append runs without them.
            AppendModelPosition(FDM, orderID, *model);
            // each part calculated, priced and saved as a position of its own
            ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
            ScopedRecalcMode save(&RecalcSession::ConstructionChanged);
            ScopedRecalcMode newPosition(&RecalcSession::NewPositionMode);
            ScopedCalcMode stored(&CalcState::StoredRecalculation);
            LoadCurrentPosition();
        }
    }
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

void OfferCommands::AddRecyclersAExecute()
{
    Run(OffersHooks().ShowRealWaste);
}

void OfferCommands::MontCostAExecute()
{
    DataSet &positions = *FDM.constructions;
    double sum = 0;
    // A closed set gives the sum 0.00. The loop moves the cursor, which ends on the first position
    // whichever one was current before.
    if (positions.Active()) {
        for (positions.First(); !positions.Eof(); positions.Next())
            sum += positions.FieldByName(QStringLiteral("ZSUMM"))->AsFloat();
        positions.First();
    }
    const QString sign = OffersHooks().CurrencySign ? OffersHooks().CurrencySign() : QString();
    MessageDlg(TranslateText(QStringLiteral("{Стоимость монтажа}: ")) + QString::number(sum, 'f', 2) + u' ' + sign,
               TMsgDlgType::mtInformation, mbOK);
}

void OfferCommands::LoadParFOf()
{
    const DataSet &offers = *FDM.offers;
    const auto text = [&offers](const char *Name) { return offers.FieldByName(QLatin1String(Name))->AsString(); };
    SessionOrderValues &values = OrderValues();
    values.ActDate = text("ACTDATE");
    values.NoNakl = text("NONAKL");
    values.NoText = text("NoText");
    values.NoBill = text("NOBILL");
    values.CustomerTel = text("CUSTOMERTEL");
    values.CustomerAddr = text("CUSTOMERADDR");
    values.DirectID = IntegerOf(offers, "DirectID");
    values.ClientID = IntegerOf(offers, "ClientID");
    // FindField is used because this column may be absent from the set, which gives an empty name;
    // the columns above are required.
    const Field *name = offers.FindField(QStringLiteral("CONSTRUCTNAME"));
    values.ConstructName = name ? name->AsString() : QString();
}
