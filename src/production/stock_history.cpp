/*
 * Copies the current remnant stock into the history: one entry, and below it a copy of each stock
 * row that belongs to the workshop or to a shared profile. Entry and copies are first collected in
 * two data sets and then sent to the database, the entry before the rows that refer to it. If the
 * rows are refused, the entry already written is taken back.
 */
#include "stock_history.h"

#include "production/dataset_values.h"

#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QHash>

namespace {

// Turns a missing data module into a readable database error instead of a null access further on.
TDM &Module()
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

// Whether the offcuts of a profile are shared by all workshops, per profile.
class SharedRemnantProfiles {
public:
    explicit SharedRemnantProfiles(TBRSRV &Module) : FModule(Module) {}
    // Asks the catalogue once per profile and remembers the answer, negative ones too, since many
    // stock rows can have the same profile. Only a flag of 1 means shared; a null flag converts to
    // 0.
    bool Contains(int ProfileID)
    {
        if (const auto found = FKnown.constFind(ProfileID); found != FKnown.constEnd())
            return *found;
        const bool shared = FbSelectValue(FModule.Transaction(dbCatalogue),
                                          QStringLiteral("select optrwmans from goods where id = ?"), {ProfileID})
                                .toInt() == 1;
        FKnown.insert(ProfileID, shared);
        return shared;
    }

private:
    TBRSRV &FModule;
    QHash<int, bool> FKnown;
};

void SetField(DataSet &Set, const char *Name, const QVariant &Value)
{
    Set.FieldByName(QLatin1String(Name))->SetValue(Value);
}

// The stock's filter switched off and its controls disabled for a scope.
class UnfilteredStock {
public:
    // The copying has to see rows of other workshops as well, which a filter could hide; the
    // controls would otherwise follow each step of the loop.
    explicit UnfilteredStock(DataSet &Stock) : FStock(Stock)
    {
        FStock.SetFiltered(false);
        FStock.DisableControls();
    }
    ~UnfilteredStock()
    {
        FStock.SetFiltered(true);
        FStock.EnableControls();
    }
    UnfilteredStock(const UnfilteredStock &) = delete;
    UnfilteredStock &operator=(const UnfilteredStock &) = delete;

private:
    DataSet &FStock;
};

// Removes the history entry and whatever of its rows the database took,
// from the database and from the lists.
void TakeBackHistory(TDM &DM, int HistoryID)
{
    // Drops the changes still pending in the data set, so that a later apply does not send the
    // refused rows again.
    DM.OstProfilesProfiles->CancelUpdates();
    FbTransaction &orders = DM.Module().IBTransactionO();
    CommitAllOrNothing(orders, [&] {
        FbExecute(orders, QStringLiteral("delete from OstProfilesProfiles where pid = ?"), {HistoryID});
        FbExecute(orders, QStringLiteral("delete from OstProfilesHistory where id = ?"), {HistoryID});
    });
    DM.OstProfilesHistory->Refresh();
}

} // namespace

void SaveStockToHistory(const QString &Name, int WorkshopID, int OptProfile)
{
    TDM &dm = Module();
    TBRSRV &module = dm.Module();
    DataSet &history = *dm.OstProfilesHistory;
    DataSet &copies = *dm.OstProfilesProfiles;
    if (!history.Active())
        history.Open();
    // A reserved 41 gives the entry the ID -41, and its copies carry the same -41 as their PID.
    const int historyID = -module.ReserveOId(QStringLiteral("OstProfilesHistory"), 1);
    // the copies' provider reads the rows of one history: the new one's
    if (module.SetOstProfilesHistoryFLT(historyID) || !copies.Active()) {
        copies.Close();
        copies.Open();
    }
    history.Append();
    SetField(history, "ID", historyID);
    SetField(history, "PID", 0);
    SetField(history, "NAME", Name);
    SetField(history, "ZDATE", module.GetServerTime());
    SetField(history, "ManID", WorkshopID);
    SetField(history, "Profile", OptProfile);
    history.Post();

    DataSet &stock = *dm.ostprofiles;
    SharedRemnantProfiles shared(module);
    {
        UnfilteredStock unfiltered(stock);
        for (stock.First(); !stock.Eof(); stock.Next()) {
            // For workshop 2 a row of workshop 2 is copied at once, a row of workshop 3 only if
            // its profile is shared. The catalogue is asked just for rows of other workshops.
            if (IntOf(stock, "MANID") != WorkshopID && !shared.Contains(IntOf(stock, "PID")))
                continue;
            copies.Append();
            SetField(copies, "ID", module.ReserveOId(QStringLiteral("OstProfilesProfiles"), 1));
            SetField(copies, "PID", historyID);
            // PID in a copy names the history entry, so the profile, which is the stock row's PID,
            // moves to P_ID.
            SetField(copies, "P_ID", IntOf(stock, "PID"));
            for (const char *name : {"ColorName", "SideName", "ZVALUE", "ZQTY", "ZREM"})
                SetField(copies, name, stock.FieldByName(QLatin1String(name))->Value());
            SetField(copies, "CelNO", IntOf(stock, "NoCel"));
            copies.Post();
        }
    }
    // Stands outside the try: when the entry itself is refused, none of its rows has been sent
    // yet.
    ApplyOrRaise(dm, history);
    try {
        ApplyOrRaise(dm, copies);
    } catch (const EUpdateRefused &) {
        // an entry without all of its rows would restore a stock that never was
        TakeBackHistory(dm, historyID);
        throw;
    }
}
