// The copy of the remnant stock that the optimisation step keeps.

#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "production/stock_history.h"

namespace {

class StockHistoryTest : public DMTest {
protected:
    // A profile of the catalogue whose remnants all workshops share or not.
    void AddProfile(int ID, const char *Name, bool Shared)
    {
        Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name, optrwmans) values (?, ?, ?)"),
             {ID, QLatin1String(Name), Shared ? 1 : 0});
    }
    // A white offcut of side A in the stock.
    void AddOffcut(int ID, int ProfileID, int Length, int Count, const QString &Remark, int Cell, int WorkshopID)
    {
        Exec(Orders,
             QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, colorname, sidename, zrem, nocel, manid) "
                            "values (?, ?, ?, ?, 'Белый', 'A', ?, ?, ?)"),
             {ID, ProfileID, Length, Count, Remark, Cell, WorkshopID});
    }
    // A trigger of Table that refuses the inserts When holds, with Text.
    void RefuseInserts(const char *Table, const char *When, const char *Text)
    {
        Exec(Orders, QStringLiteral("create exception refused '%1'").arg(QLatin1String(Text)));
        Exec(Orders, QStringLiteral("create trigger refused for %1 before insert as begin if (%2) then exception "
                                    "refused; end")
                         .arg(QLatin1String(Table), QLatin1String(When)));
    }
    // The session's data module as the stock window has it.
    void StartWithStock()
    {
        Start();
        DM = dm.get();
        BRSRV = module.get();
        if (!dm->ostprofiles->Active())
            dm->ostprofiles->Open();
        messages.clear();
    }
    // The save ends with the refusal Text, shown once, and nothing of it is stored.
    void ExpectRefusedSave(const QString &Name, int WorkshopID, const char *Text)
    {
        EXPECT_THROW(SaveStockToHistory(Name, WorkshopID, 0), EUpdateRefused);
        EXPECT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(messages.value(0).contains(QLatin1String(Text))) << messages.value(0).toStdString();
        EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from OstProfilesHistory")).toInt(), 0);
        EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from OstProfilesProfiles")).toInt(), 0);
    }
};

TEST_F(StockHistoryTest, TheWorkshopsStockAndTheSharedProfilesAreCopied)
{
    // goods 51 keeps its remnants per workshop, 52 shares them
    AddProfile(51, "P-70", false);
    AddProfile(52, "P-60", true);
    AddOffcut(1, 51, 1200, 2, QStringLiteral("П1-1"), 4, 3);
    AddOffcut(2, 51, 900, 1, QStringLiteral("П1-1"), 5, 7); // another workshop's
    AddOffcut(3, 52, 800, 3, QStringLiteral("П1-2"), 6, 7); // shared
    Start();
    DM = dm.get();
    BRSRV = module.get();
    if (!dm->ostprofiles->Active())
        dm->ostprofiles->Open();
    SaveStockToHistory(QStringLiteral("П1-4"), 3, -2);
    DM = nullptr;
    BRSRV = nullptr;

    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from OstProfilesHistory where id < 0 and pid = 0 and "
                                               "name = 'П1-4' and manid = 3 and profile = -2"))
                  .toInt(),
              1);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select list(p_id || ':' || zvalue || ':' || zqty || ':' || zrem || ':' || "
                                               "celno, ',') from (select * from OstProfilesProfiles where pid = "
                                               "(select id from OstProfilesHistory) order by p_id)"))
                  .toString(),
              QStringLiteral("51:1200:2:П1-1:4,52:800:3:П1-2:6"));
}

TEST_F(StockHistoryTest, AnUpgradeKeepsTheNewestHundredSavedStocksOfEachWorkshop)
{
    Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name, optrwmans) values (51, 'P-70', 0)"));
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, nocel, manid) "
                                "values (1, 51, 1200, 2, 4, 3)"));
    Start();
    DM = dm.get();
    BRSRV = module.get();
    if (!dm->ostprofiles->Active())
        dm->ostprofiles->Open();
    for (int n = 1; n <= 105; ++n)
        SaveStockToHistory(QStringLiteral("W3-%1").arg(n), 3, 0);
    SaveStockToHistory(QStringLiteral("W5-1"), 5, 0);
    DM = nullptr;
    BRSRV = nullptr;
    Stop();
    module.reset();

    // The program was updated: the orders database is one version back.
    Exec(Orders, QStringLiteral("set generator base_version to 186"));
    Start();

    const auto names = [this](const char *condition) {
        return Committed(Orders, QStringLiteral("select count(*) from OstProfilesHistory h where ") +
                                     QLatin1String(condition))
            .toInt();
    };
    EXPECT_EQ(names("manid = 3"), 100);
    EXPECT_EQ(names("manid = 3 and name in ('W3-1', 'W3-2', 'W3-3', 'W3-4', 'W3-5')"), 0);
    EXPECT_EQ(names("manid = 3 and name in ('W3-6', 'W3-105')"), 2);
    EXPECT_EQ(names("manid = 5"), 1);
    // Every entry that stays keeps its stock rows; the removed ones' go.
    EXPECT_EQ(names("exists (select 1 from OstProfilesProfiles p where p.pid = h.id)"), 100);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from OstProfilesProfiles")).toInt(), 100);
}

// The database refuses the entry once: the save ends with the refusal,
// shown once, and no copy of the stock follows it.
TEST_F(StockHistoryTest, ARefusedEntryEndsTheSaveWithoutItsCopies)
{
    Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name, optrwmans) values (51, 'P-70', 0)"));
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, colorname, sidename, zrem, nocel, "
                                "manid) values (1, 51, 1200, 2, 'Белый', 'A', 'П1-1', 4, 3)"));
    RefuseInserts("OstProfilesHistory", "1 = 1", "history is closed");
    StartWithStock();
    ExpectRefusedSave(QStringLiteral("П1-4"), 3, "history is closed");
    DM = nullptr;
    BRSRV = nullptr;
}

// The database refuses one copied row after the entry was stored: the save
// ends with the refusal, and neither the entry nor any of its rows stays, in
// the database or in the window's list; nothing of it comes back with the
// next save.
TEST_F(StockHistoryTest, ARefusedCopyTakesBackTheWholeEntry)
{
    AddProfile(51, "P-70", false);
    AddProfile(52, "P-60", false);
    AddOffcut(1, 51, 1200, 2, QStringLiteral("П1-1"), 4, 3);
    AddOffcut(2, 52, 800, 3, QStringLiteral("П1-2"), 6, 3);
    AddOffcut(3, 51, 700, 1, QStringLiteral("П2-1"), 1, 4);
    RefuseInserts("OstProfilesProfiles", "new.p_id = 52", "copy of 52 is closed");
    StartWithStock();
    ExpectRefusedSave(QStringLiteral("П1-4"), 3, "copy of 52 is closed");
    EXPECT_FALSE(dm->OstProfilesHistory->Locate(QStringLiteral("NAME"), QStringLiteral("П1-4")));

    SaveStockToHistory(QStringLiteral("П2-5"), 4, 0);
    DM = nullptr;
    BRSRV = nullptr;
    EXPECT_EQ(Committed(Orders, QStringLiteral("select list(name) from OstProfilesHistory")).toString(),
              QStringLiteral("П2-5"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select list(p_id, ',') from (select p_id from OstProfilesProfiles "
                                               "where pid = (select id from OstProfilesHistory) order by p_id)"))
                  .toString(),
              QStringLiteral("51"));
}

} // namespace
