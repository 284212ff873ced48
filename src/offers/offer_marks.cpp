/*
 * Sets colour and asterisk marks on the selected orders or batches after a confirmation. The order
 * marks share MarkSelectedOffers, which takes the field change as a callback and runs it inside an
 * edit on each order; batches go through the same sequence in a loop of their own. The controls
 * stay locked until the method is left, and the done line is logged only when the whole loop got
 * through.
 */
#include "offers/offer_marks.h"

#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

namespace {

bool Confirmed(const QString &Question)
{
    return MessageDlg(Question, TMsgDlgType::mtConfirmation, mbYes | mbCancel) == mrYes;
}

void LogDone(OfferCommandHost &Host)
{
    Host.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

} // namespace

OfferMarks::OfferMarks(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

// The case of the prefix changes after 10: j = 10 gives "ZRes10", j = 11 gives "ZRES11".
QString OfferMarks::ReserveFieldName(int j)
{
    return (j <= 10 ? QStringLiteral("ZRes") : QStringLiteral("ZRES")) + QString::number(j);
}

void OfferMarks::MarkSelectedOffers(const std::function<void(DataSet &)> &Change)
{
    DataSet &offers = *FDM.offers;
    // Pending changes are applied before CancelUpdates drops what is left, so the loop starts
    // without older edits.
    FDM.offersApplyUpdates(-1);
    offers.CancelUpdates();
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        EditRecord(offers, [&] { Change(offers); });
        // Each order is applied on its own, so a failure at the third leaves the first two marked.
        ApplyOrRaise(FDM, offers);
    }
}

void OfferMarks::ChColorsClick(int ColorID)
{
    if (!Confirmed(TranslateText(QStringLiteral("{Изменить цвет заказов?}"))))
        return;
    ControlsLock lock(FHost);
    MarkSelectedOffers([ColorID](DataSet &Offers) { Offers.FieldByName(QStringLiteral("Color"))->SetAsInteger(ColorID); });
    LogDone(FHost);
}

void OfferMarks::ChColorsClickParts(int ColorID)
{
    if (!Confirmed(TranslateText(QStringLiteral("{Изменить цвет партий?}"))))
        return;
    ControlsLock lock(FHost);
    DataSet &parts = *FDM.parts;
    parts.ApplyUpdates(-1);
    parts.CancelUpdates();
    FDM.CollectSelectedPartIds();
    for (int i = 0; i < FDM.SelectedParts.size(); ++i) {
        FDM.LocateSelectedPart(i);
        EditRecord(parts, [&] { parts.FieldByName(QStringLiteral("Color"))->SetAsInteger(ColorID); });
        ApplyOrRaise(FDM, parts);
    }
    LogDone(FHost);
}

void OfferMarks::PR0Click(int j, const QString &Label)
{
    if (!Confirmed(FillPlaceholders(TranslateText(QStringLiteral("{Пометить \"%s\" ?}")), {Label})))
        return;
    ControlsLock lock(FHost);
    const QString fieldName = ReserveFieldName(j);
    // a post that failed leaves the one-shot switch as the data layer wants it
    const auto track = qScopeGuard([this] { FDM.LogOfferChanges = true; });
    // The switch is turned off inside the edit of each order: being one-shot, a single setting
    // before the loop would not cover them all.
    MarkSelectedOffers([this, &fieldName](DataSet &Offers) {
        Field *field = Offers.FieldByName(fieldName);
        field->SetAsString(field->AsString() + u'*');
        // the mark is no change of the order's content
        FDM.LogOfferChanges = false;
    });
    LogDone(FHost);
}
