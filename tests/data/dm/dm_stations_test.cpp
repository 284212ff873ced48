#include "dm_test_support.h"

#include "data/brsrv.h"
#include "data/maintenance/writer_threads.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/reconcile_record.h"

namespace {

// This station shows order 1 (positions 11 and 12) beside order 2; another
// station's saves are committed through an attachment of their own between
// this station's read and its save. The reconcile dialog answers Answer.
class DMStationsTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        FPreviousDialog = SetReconcileDialog([this](DataSet &, const EReconcileError &E, UpdateKind, ReconcileRecord &) {
            refusals << E.Message();
            return Answer;
        });
        for (int order : {1, 2})
            Exec(Orders, QStringLiteral("insert into offers (id, ztype, zrem) values (?, 0, 'r')"), {order});
        const QString position =
            QStringLiteral("insert into constructions (id, pid, pos, qq, rpos, zsum) values (?, 1, ?, 1, 'a', 100)");
        Exec(Orders, position, {11, QStringLiteral("K1")});
        Exec(Orders, position, {12, QStringLiteral("K2")});
        Exec(Orders, QStringLiteral("set generator constructions_id to 100"));
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        dm->offers->Close();
        dm->offers->Open();
        GoTo(1);
    }
    void TearDown() override
    {
        JoinWriter(WriterThread::Statistics);
        SetReconcileDialog(FPreviousDialog);
        DMTest::TearDown();
    }

    void GoTo(int OrderID) { ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID)); }
    // This station sets a column of position 12 and saves it: the number of
    // refused changes.
    int Save(const char *Column, const QVariant &Value)
    {
        DataSet &positions = *dm->constructions;
        EXPECT_TRUE(positions.Locate(QStringLiteral("ID"), 12));
        positions.Edit();
        positions.FieldByName(QLatin1String(Column))->SetValue(Value);
        positions.Post();
        return Refused(positions);
    }
    // Applies the changes: the number of refused ones.
    static int Refused(DataSet &Changed)
    {
        try {
            Changed.ApplyUpdates(-1);
            return 0;
        } catch (const EUpdateRefused &refusal) {
            return refusal.Count();
        }
    }
    QVariant Stored(const char *Column)
    {
        return Committed(Orders, QStringLiteral("select ") + QLatin1String(Column) +
                                     QStringLiteral(" from constructions where id = 12"));
    }

    ReconcileAction Answer = ReconcileAction::Cancel;
    QStringList refusals;

private:
    ReconcileErrorEvent FPreviousDialog;
};

} // namespace

TEST_F(DMStationsTest, ASaveOverAPositionAnotherStationSavedMeanwhileIsRefused)
{
    const struct {
        const char *Column;
        QVariant Value;
    } cases[] = {{"RPOS", QStringLiteral("b")}, {"QQ", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Column);
        Exec(Orders, QStringLiteral("update constructions set qq = 1, rpos = 'a' where id = 12"));
        GoTo(2);
        GoTo(1);
        refusals.clear();
        // The other station sets the quantity 3.
        Exec(Orders, QStringLiteral("update constructions set qq = 3 where id = 12"));
        EXPECT_EQ(Save(c.Column, c.Value), 1);
        EXPECT_EQ(refusals, QStringList{QStringLiteral("Запись не найдена или изменена другим пользователем")});
        EXPECT_EQ(Stored("qq").toInt(), 3);
        EXPECT_EQ(Stored("rpos").toString(), QStringLiteral("a"));
    }
}

// The station's own saves follow one another: the renumbering trigger, the
// results writer and the order's summary change the rows behind the data
// sets, and none of that refuses the next save.
TEST_F(DMStationsTest, OneStationSavesAPositionTwiceAndThenItsOrder)
{
    EXPECT_EQ(Save("QQ", 3), 0);
    Exec(Orders, QStringLiteral("update constructions set crce2 = 77 where id = 12"));
    Exec(Orders, QStringLiteral("update constructions set pos = 'X' where id = 12"));
    EXPECT_EQ(Save("RPOS", QStringLiteral("b")), 0);
    EXPECT_EQ(Stored("qq").toInt(), 3);
    EXPECT_EQ(Stored("rpos").toString(), QStringLiteral("b"));
    EXPECT_EQ(Save("ZSUM", 250.25), 0);

    dm->UpdateOffersNonStandart(1);
    dm->offers->Edit();
    dm->offers->FieldByName(QStringLiteral("ZREM"))->SetAsString(QStringLiteral("z"));
    dm->offers->Post();
    EXPECT_EQ(dm->offers->ChangeCount(), 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zrem from offers where id = 1")).toString(), QStringLiteral("z"));
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u'\n').toStdString();
}

// The summary a position's save refreshes goes over the order as the other
// station left it.
TEST_F(DMStationsTest, APositionSavedAfterAnotherStationSavedItsOrderRefreshesTheSummary)
{
    Exec(Orders, QStringLiteral("update offers set zrem = 'other' where id = 1"));
    EXPECT_EQ(Save("ZSUM", 250.0), 0);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u'\n').toStdString();
    EXPECT_EQ(dm->offers->ChangeCount(), 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zrem from offers where id = 1")).toString(),
              QStringLiteral("other"));
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ZREM"))->AsString(), QStringLiteral("other"));
}

TEST_F(DMStationsTest, AnOrderSavedByAnotherStationMeanwhileIsRefused)
{
    Exec(Orders, QStringLiteral("update offers set zrem = 'other' where id = 1"));
    dm->offers->Edit();
    dm->offers->FieldByName(QStringLiteral("NOTEXT"))->SetAsString(QStringLiteral("mine"));
    EXPECT_THROW(dm->offers->Post(), EUpdateRefused);
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zrem from offers where id = 1")).toString(),
              QStringLiteral("other"));
    EXPECT_TRUE(Committed(Orders, QStringLiteral("select notext from offers where id = 1")).isNull());
}

// Skipped, the change stays over the row as the other station left it: the
// user is not asked again when the order is left, and the change is stored
// beside the other station's.
TEST_F(DMStationsTest, ASkippedRefusalIsAskedAboutOnce)
{
    Answer = ReconcileAction::Skip;
    Exec(Orders, QStringLiteral("update constructions set qq = 3 where id = 12"));
    EXPECT_EQ(Save("RPOS", QStringLiteral("b")), 1);
    GoTo(2);
    GoTo(1);
    GoTo(2);
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(Stored("qq").toInt(), 3);
    EXPECT_EQ(Stored("rpos").toString(), QStringLiteral("b"));
}

TEST_F(DMStationsTest, APositionIsNotStoredIntoAnOrderDeletedMeanwhile)
{
    Exec(Orders, QStringLiteral("delete from offers where id = 1"));
    DataSet &positions = *dm->constructions;
    positions.Append();
    positions.FieldByName(QStringLiteral("PID"))->SetAsInteger(1);
    positions.Post();
    EXPECT_EQ(Refused(positions), 1);
    EXPECT_EQ(Save("RPOS", QStringLiteral("b")), 1);
    EXPECT_EQ(refusals.size(), 2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 2);
    EXPECT_EQ(Stored("rpos").toString(), QStringLiteral("a"));
}
