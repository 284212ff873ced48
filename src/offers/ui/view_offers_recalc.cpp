/*
 * Creates the window's recalculation commands and hands each one to a calculation object built for
 * that single run. SetupRecalcCommands makes the actions, fills S[0] and sends every trigger
 * through one handler that deals with exceptions. Most commands go through WindowRecalc, which
 * ties an OfferRecalc to the window's progress bar, warning box and margin dialog; the split and
 * the bulk change of parameters work with dialogs of their own. Both DM and FMessages are
 * dereferenced without a check, so they must exist before a command runs.
 */
#include "offers/ui/view_offers_f.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_params_change.h"
#include "offers/offer_recalc.h"
#include "offers/offer_split.h"
#include "offers/ui/ch_params_f.h"
#include "offers/ui/dev_nest_f.h"
#include "offers/ui/select_margins_f.h"
#include "offers/ui/view_offers_messages.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>

// The recalculation of orders, the fitting to a sum, the change of the
// parameters of all positions and the split of orders by construction kinds.

namespace {

// The price group names of groups 1 to 9.
QStringList GroupNames()
{
    QStringList names;
    // Reads texts 1001 to 1009, one for each group. Without DM the list still has nine entries,
    // all empty, so an index keeps its group.
    for (int n = 1; n <= 9; ++n)
        names << (DM ? DM->Values().Text(1000 + n) : QString());
    return names;
}

} // namespace

void TViewOffersF::SetupRecalcCommands()
{
    RecalcOfA = MakeAction(QStringLiteral("RecalcOfA"), QStringLiteral("{Пересчитать}"));
    RecalcOfA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ReCalcOfByClA = MakeAction(QStringLiteral("ReCalcOfByClA"), QStringLiteral("{Пересчитать с учетом скидок клиента}"));
    RecalcWithOutRedictsA = MakeAction(QStringLiteral("RecalcWithOutRedictsA"), QStringLiteral("{Пересчитать без наценок}"));
    RecalcOfIntA = MakeAction(QStringLiteral("RecalcOfIntA"), QStringLiteral("{Пересчитать по закупочным ценам}"));
    AdaptOfferSumA = MakeAction(QStringLiteral("AdaptOfferSumA"), QStringLiteral("{Подогнать заказ под сумму наценками}"));
    AllignMarginsToSumA =
        MakeAction(QStringLiteral("AllignMarginsToSumA"), QStringLiteral("{Подогнать заказ под сумму скидками}"));
    ChOfferParamsA =
        MakeAction(QStringLiteral("ChOfferParamsA"), QStringLiteral("{Изменить скидки, опции, параметры заказа}"));
    ChOfferParamsA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    ChProfilesA = MakeAction(QStringLiteral("ChProfilesA"), QStringLiteral("{Изменить профили}"));
    DevOffersA = MakeAction(QStringLiteral("DevOffersA"), QStringLiteral("{Разделить заказы по типам нестандартов}"));

    S[0]->addSeparator();
    S[0]->addActions({RecalcOfA, ReCalcOfByClA, RecalcWithOutRedictsA, RecalcOfIntA, AdaptOfferSumA,
                      AllignMarginsToSumA, ChOfferParamsA, ChProfilesA, DevOffersA});

    // Each row ties an action to its method. A new command needs a row here as well as its place
    // in the menu list above, or it shows in the menu and does nothing.
    const std::pair<QAction *, void (TViewOffersF::*)()> commands[] = {
        {RecalcOfA, &TViewOffersF::RecalcOfAExecute},
        {ReCalcOfByClA, &TViewOffersF::ReCalcOfByClAExecute},
        {RecalcWithOutRedictsA, &TViewOffersF::RecalcWithOutRedictsAExecute},
        {RecalcOfIntA, &TViewOffersF::RecalcOfIntAExecute},
        {AdaptOfferSumA, &TViewOffersF::AdaptOfferSumAExecute},
        {AllignMarginsToSumA, &TViewOffersF::AllignMarginsToSumAExecute},
        {ChOfferParamsA, &TViewOffersF::ChOfferParamsAExecute},
        {ChProfilesA, &TViewOffersF::ChProfilesAExecute},
        {DevOffersA, &TViewOffersF::DevOffersAExecute},
    };
    for (const auto &[action, run] : commands) {
        // The method pointer is copied into the lambda, which outlives this loop and its local
        // table. With the window as context, Qt drops the connection when the window is destroyed.
        connect(action, &QAction::triggered, this, [this, run = run] {
            // Qt does not support exceptions that leave a slot, so they have to end here. EAbort
            // closes the command silently, while other errors are shown to the user.
            try {
                (this->*run)();
            } catch (const EAbort &) {
                // the data module has reported the refusal
            } catch (const Exception &error) {
                ShowError(error);
            }
        });
    }
}

namespace {

// The window's recalculation: its progress bar, its option of showing
// warnings and the margin groups chosen in "{Выбор наценок}".
OfferRecalc WindowRecalc(TViewOffersF &Window, ViewOffersMessages &Messages)
{
    OfferRecalc recalc(*DM, Messages, Messages.Warnings, Window.CheckBox1->isChecked());
    // The maximum is set first because QProgressBar ignores a value outside its range: on a bar
    // still at 10, setting 15 of 20 would have no effect. Both callbacks hold the window by
    // reference, so it must outlive the recalculation.
    recalc.Progress = [&Window](int Done, int Count) {
        Window.ProgressBarOffers->setMaximum(Count);
        Window.ProgressBarOffers->setValue(Done);
    };
    // A cancelled dialog answers nullopt, which stays distinct from an accepted dialog with an
    // empty choice. The group names are read anew each time the dialog opens.
    recalc.ChooseGroups = [&Window]() -> std::optional<QList<int>> {
        TSelectMarginsF dialog(GroupNames(), &Window);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.ChosenGroups();
    };
    return recalc;
}

} // namespace

// This entry takes its mode from the caller and has no handler of its own, so errors travel up to
// whoever called it. ChOfferParamsAExecute uses it for the recalculation that its change asks for.
void TViewOffersF::RecalcSelOffers(const QString &CMAKE, bool GCRed, bool GCleearRed)
{
    WindowRecalc(*this, *FMessages).RecalcSelOffers(CMAKE, GCRed, GCleearRed);
}

// The OfferRecalc is a temporary that ends with the statement, so no setting or result in it
// reaches the next command.
void TViewOffersF::RecalcOfAExecute()
{
    WindowRecalc(*this, *FMessages).RecalcOfAExecute();
}

void TViewOffersF::ReCalcOfByClAExecute()
{
    WindowRecalc(*this, *FMessages).ReCalcOfByClAExecute();
}

void TViewOffersF::RecalcWithOutRedictsAExecute()
{
    WindowRecalc(*this, *FMessages).RecalcWithOutRedictsAExecute();
}

void TViewOffersF::RecalcOfIntAExecute()
{
    WindowRecalc(*this, *FMessages).RecalcOfIntAExecute();
}

void TViewOffersF::AdaptOfferSumAExecute()
{
    WindowRecalc(*this, *FMessages).AdaptOfferSumAExecute();
}

void TViewOffersF::AllignMarginsToSumAExecute()
{
    WindowRecalc(*this, *FMessages).AllignMarginsToSumAExecute();
}

void TViewOffersF::ChProfilesAExecute()
{
    WindowRecalc(*this, *FMessages).ChProfilesAExecute();
}

void TViewOffersF::DevOffersAExecute()
{
    // Cancelling returns before OfferSplit is created, so the orders stay as they were.
    TDevNestF dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The four boxes are copied independently. With none ticked, DevOffers receives four false
    // values.
    SplitCriteria criteria;
    criteria.ProfSys = dialog.CBX_PS->isChecked();
    criteria.ConstrTypes = dialog.CBX_CT->isChecked();
    criteria.Lamination = dialog.CBX_LT->isChecked();
    criteria.ObjectKinds = dialog.CBX_ON->isChecked();
    OfferSplit(*DM, *FMessages).DevOffers(criteria);
}

void TViewOffersF::ChOfferParamsAExecute()
{
    QStringList options;
    TXMLItem *cache = Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"));
    // Collects the ID of each cached order option in cache order, without filtering duplicates.
    for (int i = 0; i < cache->Count(); ++i)
        options << cache->SubItems(i)->NamedItem(QStringLiteral("ID"))->Text();
    OfferParamsChange change(*DM, *FMessages, options);
    // The change recalculates through the window's own method and so shares its progress bar and
    // margin dialog. Both flags stay false on this path; only the CMAKE text comes from the
    // change.
    change.RecalcSelOffers = [this](const QString &CMAKE) { RecalcSelOffers(CMAKE, false, false); };
    // The dialog is not opened here but reaches the change through the panels. It has to be
    // declared before them: locals are destroyed in reverse order, so the panels go while their
    // dialog still exists.
    TChParamsF dialog(this);
    ChParamsPanels panels(dialog);
    change.ChOfferParamsA(panels);
}
