#include "production/stock_history.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

void SaveStockToHistory(const QString &name, int workshopId, int optProfile)
{
    TBRSRV &module = DM->Module();
    FbTransaction &orders = module.IBTransactionO();
    const int entry = -module.ReserveOId(QStringLiteral("OstProfilesHistory"), 1);
    FbExecute(orders, QStringLiteral("insert into OstProfilesHistory (ID, PID, NAME, ZDATE, ManID, Profile) "
                                     "values (?, 0, ?, ?, ?, ?)"),
              {entry, name, module.GetServerTime(), workshopId, optProfile});
    FbExecute(orders, QStringLiteral("insert into OstProfilesProfiles (ID, PID, P_ID, COLORNAME, SIDENAME, ZVALUE, "
                                     "ZQTY, ZREM, CelNo) select gen_id(OstProfilesProfiles_Id, 1), ?, PID, "
                                     "ColorName, SideName, ZVALUE, ZQTY, ZREM, NoCel from OstProfiles where ManID = ?"),
              {entry, workshopId});
    TBRSRV::CommitTransaction(orders);
    DM->OstProfilesHistory->Refresh();
}
