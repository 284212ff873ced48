/*
 * Runs two batch commands over stored clients and orders, each behind a confirmation and with the
 * window's controls locked for the run. The client merge issues its own SQL and commits client by
 * client, so it calls Refresh at the end for the window to catch up. The accounting mark goes
 * through the orders data set instead, one selected order after another. Both finish with the same
 * log line, which a failure skips because the exception leaves first.
 */
#include "offers/offer_services.h"

#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/rights/rights_checks.h"
#include "data/settings/access_passwords.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QList>
#include <QPair>
#include <QScopeGuard>

namespace {

constexpr int ClientMergeOperation = 5;

void LogDone(OfferCommandHost &Host)
{
    Host.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

} // namespace

OfferServices::OfferServices(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

int OfferServices::MergeDuplicateClients()
{
    // the merge deletes clients past the clients list: it asks the list's rights
    FDM.CheckUserRights(*FDM.Clients, QStringLiteral("delete"), -1);
    if (MessageDlg(TranslateText(QStringLiteral("{Удалить дубли клиентов?}")), TMsgDlgType::mtWarning,
                   mbYes | mbCancel) != mrYes)
        return 0;
    if (!CheckAccessPassword(ClientMergeOperation, QString(), QString()))
        return 0;

    TBRSRV &module = FDM.Module();
    FbTransaction &transaction = module.IBTransactionO();
    QList<QPair<int, QString>> clients;
    {
        // The list is read to its end before anything changes, and the inner scope ends the
        // statement before the merges commit on the same transaction.
        FbStatement list(transaction, QStringLiteral("select id, name from clients order by id"));
        list.Execute();
        while (list.Fetch())
            clients.append({list.Value(0).toInt(), list.Value(1).toString()});
    }
    ControlsLock lock(FHost);
    int removed = 0;
    // Going from the highest id down lets a chain of duplicates collapse onto its first: with 3, 7
    // and 9 alike, 9 goes to an earlier one and then 7 goes to 3.
    for (int i = int(clients.size()) - 1; i >= 0; --i) {
        const auto &[id, name] = clients.at(i);
        // every later client that matched is gone, so a match is an earlier one
        if (const int same = module.GetSameClientID(name, id); same > 0) {
            // the client's orders and payments go to the one kept, with the
            // client's removal or not at all
            CommitAllOrNothing(transaction, [&, id = id] {
                FbExecute(transaction, QStringLiteral("update offers set ClientID = ? where ClientID = ?"), {same, id});
                FbExecute(transaction, QStringLiteral("update pays set CLIENTS_ID = ? where CLIENTS_ID = ?"), {same, id});
                FbExecute(transaction, QStringLiteral("delete from clients where ID = ?"), {id});
            });
            ++removed;
        }
        // Counts clients examined, not removed: with 10 clients, i falls from 9 to 0 while Done
        // rises from 1 to 10.
        if (Progress)
            Progress(int(clients.size()) - i, int(clients.size()));
    }
    if (Refresh)
        Refresh();
    LogDone(FHost);
    return removed;
}

void OfferServices::HideFromAccounting()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Не показывать выделенные заказы в 1С?}")),
                   TMsgDlgType::mtConfirmation, mbYes | mbCancel) != mrYes)
        return;
    ControlsLock lock(FHost);
    DataSet &offers = *FDM.offers;
    // Edits still pending are applied here, while history logging is still on, so they are not
    // swept along with the silent posts below.
    FDM.offersApplyUpdates(-1);
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        // Declared before the edit and inside the loop, so logging is on again after each order,
        // also when the post or the apply raises.
        const auto logAgain = qScopeGuard([this] { FDM.LogOfferChanges = true; });
        EditRecord(offers, [&] {
            offers.FieldByName(QStringLiteral("NO1C"))->SetAsInteger(1);
            SkipNextRightsCheck(offers);
            FDM.LogOfferChanges = false;
        });
        ApplyOrRaise(FDM, offers);
    }
    LogDone(FHost);
}
