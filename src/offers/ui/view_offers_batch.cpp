// The orders window's production batch commands.

#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "offers/batch_window_mode.h"
#include "offers/ui/command_action.h"
#include "offers/view_offers_hooks.h"
#include "foundation/lang/translation.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

void TViewOffersF::SetupBatchActions()
{
    MoveToManA = MakeAction(QStringLiteral("MoveToManA"), QStringLiteral("{Оптимизировать выделенные заказы}"));
    OptSelectPartsA =
        MakeAction(QStringLiteral("OptSelectPartsA"), QStringLiteral("{Оптимизировать выделенные партии}"));
    S[2]->addActions({MoveToManA, OptSelectPartsA});
    // without the batch window of the session nothing is offered
    for (QAction *action : {MoveToManA, OptSelectPartsA})
        action->setVisible(bool(OffersHooks().ShowBatchWindow));
    ConnectCommand(MoveToManA, this, [this] { MoveToManAExecute(); });
    ConnectCommand(OptSelectPartsA, this, [this] { OptSelectPartsAExecute(); });
}

void TViewOffersF::MoveToManAExecute()
{
    // Tested at each call, because OptSelectPartsAExecute comes here directly, without regard to
    // whether the action is visible.
    if (OffersHooks().ShowBatchWindow)
        OffersHooks().ShowBatchWindow();
}

// Handles the selected batches one by one, with the automatic mode switched on for the whole run.
void TViewOffersF::OptSelectPartsAExecute()
{
    AutomaticBatchMode() = true;
    NoMarkWarningCarry() = false;
    // Switches the mode off on each way out, the early return for an empty selection and
    // exceptions included. NoMarkWarningCarry is cleared once before the loop, not for each batch.
    const auto manual = qScopeGuard([] { AutomaticBatchMode() = false; });
    DM->CollectSelectedPartIds();
    const int count = int(DM->SelectedParts.size());
    if (count == 0) {
        MessageDlg(TranslateText(QStringLiteral("{Не выделено ни одной партии}")), TMsgDlgType::mtInformation,
                   mbOK);
        return;
    }
    for (int n = 0; n < count; ++n) {
        // The order matters: the batch is located first, then SelectAllA is triggered, and only
        // then does the batch window open. Three selected batches open it three times, for n from
        // 0 to 2.
        DM->LocateSelectedPart(n);
        SelectAllA->trigger();
        MoveToManAExecute();
    }
}
