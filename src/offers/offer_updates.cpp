/*
 * Sends pending changes through the one apply suited to the data set.
 */
#include "offers/offer_updates.h"

#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"

void ApplyOrRaise(TDM &DM, DataSet &Set)
{
    if (&Set == DM.offers)
        DM.offersApplyUpdates(-1);
    else
        Set.ApplyUpdates(-1);
}
