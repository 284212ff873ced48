/*
 * Connects the actions on orders and positions to their commands and lets the user pick the period
 * of the active tab. The Execute methods hold no logic: each builds a short-lived OfferCommands
 * over *DM and *FMessages and calls it, so this window keeps nothing between two commands, and
 * both objects must exist before one runs. SetupOrderCommands uses actions, date editors and the
 * S[8] menu without creating them, so it has to come after their creation.
 */
#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "offers/offer_commands.h"
#include "offers/ui/ch_date_f.h"
#include "offers/ui/command_action.h"
#include "offers/ui/view_offers_messages.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

// The commands on orders and positions.

void TViewOffersF::SetupOrderCommands()
{
    ConnectCommand(DeleteA, this, [this] { DeleteAExecute(true); });
    ConnectCommand(DeleteConstrA, this, [this] { DeleteConstrAExecute(); });
    ConnectCommand(EditModelA, this, [this] { EditModelAExecute(); });
    ConnectCommand(ChSizeA, this, [this] { ChSizeAExecute(); });
    ConnectCommand(ChModelA, this, [this] { ChModelAExecute(); });
    ConnectCommand(AddToOfferA, this, [this] { AddToOfferAExecute(); });
    ConnectCommand(UngroupConstrA, this, [this] { UngroupConstrAExecute(); });
    ConnectCommand(AddRecyclersA, this, [this] { AddRecyclersAExecute(); });
    ConnectCommand(MontCostA, this, [this] { MontCostAExecute(); });
    connect(BitBtn37, &QPushButton::clicked, this, [this] {
        // the period of the active tab, kept under its own name
        const QString name = QStringLiteral("OfferTab_") + QString::number(PageControl1->currentIndex());
        // With tab index 2 the name is OfferTab_2, so a period saved on one tab is offered again
        // on that tab and not on the others.
        TChDateF dialog(this);
        dialog.LoadParamsFromRegistry(name);
        if (dialog.exec() != QDialog::Accepted)
            return;
        DTOBegin->setDate(dialog.DTPBegin->date());
        DTOEnd->setDate(dialog.DTPEnd->date());
        // The dates are already set in the window, so a failed save is reported and the chosen
        // period still stays in force.
        try {
            dialog.SaveParamsToRegistry(name);
        } catch (const Exception &error) {
            ShowError(error);
        }
    });
    // Sizes change only on constructions whose model type has them.
    connect(S[8], &QMenu::aboutToShow, this, [this] {
        // Worked out at each opening of the menu, since the current construction changes. No data
        // module, a closed dataset or a missing MT field gives 0 and hides the action; MT 3 shows
        // it, MT 2 or 7 hides it.
        const Field *type = DM && DM->constructions->Active() ? DM->constructions->FindField(QStringLiteral("MT")) : nullptr;
        const int kind = type ? type->AsInteger() : 0;
        ChSizeA->setVisible(kind != 0 && kind != 2 && kind != 7);
    });
}

void TViewOffersF::DeleteAExecute(bool FromUser)
{
    ::OfferCommands(*DM, *FMessages).DeleteAExecute(FromUser);
}

void TViewOffersF::DeleteConstrAExecute()
{
    ::OfferCommands(*DM, *FMessages).DeleteConstrAExecute();
}

void TViewOffersF::EditModelAExecute()
{
    ::OfferCommands(*DM, *FMessages).EditModelAExecute();
}

void TViewOffersF::ChSizeAExecute()
{
    ::OfferCommands(*DM, *FMessages).EditModelAExecute();
}

void TViewOffersF::ChModelAExecute()
{
    ::OfferCommands(*DM, *FMessages).ChModelAExecute();
}

void TViewOffersF::AddToOfferAExecute()
{
    ::OfferCommands(*DM, *FMessages).AddToOfferAExecute();
}

void TViewOffersF::UngroupConstrAExecute()
{
    ::OfferCommands(*DM, *FMessages).UngroupConstrAExecute();
}

void TViewOffersF::AddRecyclersAExecute()
{
    ::OfferCommands(*DM, *FMessages).AddRecyclersAExecute();
}

void TViewOffersF::MontCostAExecute()
{
    ::OfferCommands(*DM, *FMessages).MontCostAExecute();
}

void TViewOffersF::LoadParFOf()
{
    ::OfferCommands(*DM, *FMessages).LoadParFOf();
}
