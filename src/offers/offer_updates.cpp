#include "offers/offer_updates.h"

#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <utility>

void ClearRefusals(TDM &DM)
{
    DM.ReconcileMessages.clear();
}

void RaiseRefusals(TDM &DM)
{
    if (!DM.ReconcileMessages.isEmpty())
        throw EAbort(std::exchange(DM.ReconcileMessages, {}));
}

void ApplyOrRaise(TDM &DM, DataSet &Set)
{
    ClearRefusals(DM);
    if (&Set == DM.offers)
        DM.offersApplyUpdates(-1);
    else
        Set.ApplyUpdates(-1);
    RaiseRefusals(DM);
}
