/*
 * Drives the data module's order list and its positions against a real test database and checks
 * both what the datasets show and what is committed. Moving the current order swaps the positions
 * shown, so the tests leave an order and return to it to force a reload, a resend of pending
 * changes or a read from the file cache. Rows written with Exec bypass the module, which tells
 * reread data from cached data. Change records in offers_ch come from the Statistics writer
 * thread, so a test joins that thread before it reads them.
 */
#include "dm_test_support.h"

#include "data/brsrv.h"
#include "data/dm/offers_change_log.h"
#include "data/dm/session_cache.h"
#include "data/maintenance/writer_threads.h"
#include "data/settings/settings_values.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDateTime>
#include <QFile>

#include <functional>

namespace {

// One fixed day keeps the date comparisons exact; At(0, 0) is its midnight.
QDateTime At(int hour, int minute)
{
    return QDateTime(QDate(2025, 4, 7), QTime(hour, minute));
}

// Two orders: 1 with three positions (QQ 1, 2, 3), 2 with one; clients 17 and 18.
class DMOffersTest : public DMTest {
protected:
    // The rows go in between the base set-up and Start, so both orders exist before the module
    // starts. The list is then narrowed to orders 1 and 2.
    void SetUp() override
    {
        DMTest::SetUp();
        const QString order = QStringLiteral("insert into offers (id, ztype, clientid, actdate, guid, zrem) "
                                             "values (?, 0, 17, ?, ?, 'r')");
        Exec(Orders, order, {1, At(0, 0), QStringLiteral("{G1}")});
        Exec(Orders, order, {2, At(0, 0), QStringLiteral("{G2}")});
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, qq, profname) "
                                                "values (?, ?, ?, ?, ?)");
        // The tens digit of a position's ID is its order. The quantities of order 1 add up to 1 +
        // 2 + 3 = 6, the total that the summary test relies on.
        Exec(Orders, position, {11, 1, QStringLiteral("K1"), 1, QStringLiteral("P70")});
        Exec(Orders, position, {12, 1, QStringLiteral("K2"), 2, QStringLiteral("P70")});
        Exec(Orders, position, {13, 1, QStringLiteral("K3"), 3, QStringLiteral("P70")});
        Exec(Orders, position, {21, 2, QStringLiteral("K1"), 1, QStringLiteral("P70")});
        // Puts the generator above the IDs written by hand, so a generated position ID cannot
        // collide with 11 to 21.
        Exec(Orders, QStringLiteral("set generator constructions_id to 100"));
        Exec(Orders, QStringLiteral("insert into clients (id, name) values (17, 'Первый')"));
        Exec(Orders, QStringLiteral("insert into clients (id, name) values (18, 'Второй')"));
        Start();
        ShowOrders(QStringLiteral("offers.ID in (1, 2)"));
    }
    // The writer thread may still be busy with a change record, so it is joined before the base
    // class takes the fixture down. ServiceMode is reset because it would otherwise stay set for
    // the next test in the same process.
    void TearDown() override
    {
        JoinWriter(WriterThread::Statistics);
        Flags().ServiceMode = false;
        DMTest::TearDown();
    }

    // Takes an SQL condition on the offers table. The close and open make the list read its rows
    // again, so this also brings in rows that a test changed through Exec.
    void ShowOrders(const QString &Condition)
    {
        module->ReFilterOffersByQuery(Condition);
        dm->offers->Close();
        dm->offers->Open();
    }
    // A failed ASSERT_TRUE returns from this helper, not from the test that called it. Tests use
    // the move itself as the trigger for leaving one order and loading the next.
    void GoTo(int OrderID) { ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID)); }
    Field *Offer(const char *name) { return dm->offers->FieldByName(QLatin1String(name)); }
    // Leaves the dataset past its last row, so a caller that needs a certain position must locate
    // it afterwards.
    QStringList Positions()
    {
        QStringList ids;
        for (dm->constructions->First(); !dm->constructions->Eof(); dm->constructions->Next())
            ids << dm->constructions->FieldByName(QStringLiteral("ID"))->AsString();
        return ids;
    }
    // Every field of every position: its name, the type of its value and the value.
    QStringList PositionValues()
    {
        QStringList rows;
        DataSet &positions = *dm->constructions;
        for (positions.First(); !positions.Eof(); positions.Next()) {
            QStringList row;
            for (const auto &field : positions.Fields()) {
                const QVariant value = field->Value();
                // The type name is part of the text so that a number and a string of the same
                // digits compare as different. Byte arrays are written as hex because they can
                // hold zeros and bytes that are not text.
                row << field->FieldName() + QLatin1Char('=') + QLatin1String(value.typeName()) + QLatin1Char(':') +
                           (value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                                    : value.toString());
            }
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }
};

} // namespace

// The label is worked out when a position is posted and overrides what was typed. A row appended
// to three positions becomes K4, and position 12, renamed to X, returns to K2 because it stands
// second.
TEST_F(DMOffersTest, APositionIsLabelledByItsPlaceInTheOrder)
{
    GoTo(1);
    DataSet &positions = *dm->constructions;
    ASSERT_EQ(positions.RecordCount(), 3);
    positions.Append();
    positions.Post();
    EXPECT_EQ(positions.FieldByName(QStringLiteral("POS"))->AsString(), QStringLiteral("K4"));
    EXPECT_GT(positions.FieldByName(QStringLiteral("ID"))->AsInteger(), 0);
    ASSERT_TRUE(positions.Locate(QStringLiteral("ID"), 12));
    positions.Edit();
    positions.FieldByName(QStringLiteral("POS"))->SetAsString(QStringLiteral("X"));
    positions.Post();
    EXPECT_EQ(positions.FieldByName(QStringLiteral("POS"))->AsString(), QStringLiteral("K2"));
}

// A change of a position refused because another attachment holds the order
// is shown and stays pending; leaving the order sends it again, so it is not
// dropped unseen with the order's positions.
TEST_F(DMOffersTest, ARefusedPositionChangeIsSentAgainWhenItsOrderIsLeft)
{
    FbConnection other;
    other.SetDatabaseName(folder.Path(Orders));
    other.SetUserName(QStringLiteral("SYSDBA"));
    // The transaction stays open, so the other attachment keeps its hold. It touched position 11
    // while the user changes 12, so the refusal does not come from two edits of one row.
    FbExecute(other.DefaultTransaction(), QStringLiteral("update constructions set r3 = 1 where id = 11"));
    GoTo(1);
    DataSet &positions = *dm->constructions;
    ASSERT_TRUE(positions.Locate(QStringLiteral("ID"), 12));
    positions.Edit();
    positions.FieldByName(QStringLiteral("QQ"))->SetAsInteger(7);
    positions.Post();
    // Drops earlier messages, so the check below sees those of this apply alone.
    dm->ReconcileMessages.clear();
    EXPECT_THROW(positions.ApplyUpdates(-1), EUpdateRefused);
    EXPECT_FALSE(dm->ReconcileMessages.isEmpty());
    // The refused edit is still counted as pending while the database keeps the old quantity of 2.
    EXPECT_EQ(positions.ChangeCount(), 1);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select qq from constructions where id = 12")).toInt(), 2);

    // The commit releases the order. Moving to order 2 then has to send the pending quantity by
    // itself, since nothing here calls ApplyUpdates again.
    other.DefaultTransaction().Commit();
    GoTo(2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select qq from constructions where id = 12")).toInt(), 7);
}

// The time typed into ACTDATE is not kept: 15:30 is read back as 0:00 of the same day. A cleared
// GUID is filled again by the post, reaches the database, and must survive the next post
// unchanged.
TEST_F(DMOffersTest, PostingAnOrderFillsItsDatesAndKeepsItsGUID)
{
    GoTo(1);
    dm->offers->Edit();
    Offer("ACTDATE")->SetAsDateTime(At(15, 30));
    Offer("GUID")->Clear();
    dm->offers->Post();
    EXPECT_EQ(Offer("ACTDATE")->AsDateTime(), At(0, 0));
    const QString guid = Offer("GUID")->AsString();
    EXPECT_TRUE(guid.startsWith(QLatin1Char('{')));
    EXPECT_FALSE(Offer("SUDATE")->IsNull());
    EXPECT_FALSE(Offer("SCDATE")->IsNull());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select guid from offers where id = 1")).toString(), guid);
    dm->offers->Edit();
    Offer("ZREM")->SetAsString(QStringLiteral("again"));
    dm->offers->Post();
    EXPECT_EQ(Offer("GUID")->AsString(), guid);
}

TEST_F(DMOffersTest, TheSummaryFollowsAChangeOfClientEvenOutsideTheListsCondition)
{
    // Both orders match at first, but the new remark takes order 1 out of this condition. The
    // later refresh of its summary therefore must not depend on the list's condition.
    ShowOrders(QStringLiteral("offers.ZREM = 'r'"));
    GoTo(1);
    // A position written elsewhere: only a summary refresh shows it.
    Exec(Orders, QStringLiteral("insert into constructions (id, pid, qq) values (14, 1, 10)"));
    dm->offers->Edit();
    Offer("ZREM")->SetAsString(QStringLiteral("remark"));
    dm->offers->Post();
    // Still 1 + 2 + 3: a post that changes just the remark does not reread the summary.
    EXPECT_EQ(Offer("ZQTY")->AsInteger(), 6);
    dm->offers->Edit();
    Offer("ClientID")->SetAsInteger(18);
    dm->offers->Post();
    // The change of client rereads the summary, which now includes the position written elsewhere:
    // 6 + 10 = 16.
    EXPECT_EQ(Offer("ZQTY")->AsInteger(), 16);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select clientid from offers where id = 1")).toInt(), 18);
}

TEST_F(DMOffersTest, DifferentProfileSystemsAreWarnedOfOutsideTheService)
{
    // Order 1 now mixes P70 (positions 11 and 12) with P58 (position 13), while order 2 has a
    // single position and so cannot be mixed.
    Exec(Orders, QStringLiteral("update constructions set profname = 'P58' where id = 13"));
    GoTo(1);
    dm->Values().Value<bool>(SettingTable::Catalogue, 56) = true;
    const QString warning = QStringLiteral("Внимание! В заказе разные профильные системы!");
    // Cleared after the move, so the comparison covers what the direct call below reports and
    // nothing from GoTo.
    messages.clear();
    dm->OffersrefreshCurrentRecord(false, false);
    EXPECT_EQ(messages, QStringList{warning});
    messages.clear();
    Flags().ServiceMode = true;
    dm->OffersrefreshCurrentRecord(false, false);
    EXPECT_TRUE(messages.isEmpty());
    // The service flag is switched off again here, so the silence for order 2 comes from its
    // positions and not from the flag.
    GoTo(2);
    Flags().ServiceMode = false;
    dm->OffersrefreshCurrentRecord(false, false);
    EXPECT_TRUE(messages.isEmpty());
}

// Without the permission both operations raise EAbort before anything changes: the list stays in
// Browse and the order stays in the database. With AllowOfferDelete set, the deletion is stored
// and leaves a change record.
TEST_F(DMOffersTest, OrdersAreMadeAndDeletedOnlyWithTheWindowsPermission)
{
    EXPECT_THROW(dm->offers->Append(), EAbort);
    EXPECT_EQ(dm->offers->State(), DataSetState::Browse);
    GoTo(2);
    EXPECT_THROW(dm->offers->Delete(), EAbort);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where id = 2")).toInt(), 1);

    dm->AllowOfferDelete = true;
    dm->offers->Delete();
    // The record is written on another thread; without the join the query below could run before
    // it exists.
    JoinWriter(WriterThread::Statistics);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where id = 2")).toInt(), 0);
    const QByteArray data = Committed(Orders, QStringLiteral("select data from offers_ch where oid = 2")).toByteArray();
    TECXMLParser record;
    // The data column holds compressed XML, so it has to go through the parser before its items
    // can be read.
    record.LoadFromBytesCompressed(data, 0, 0, 0);
    EXPECT_EQ(record.Root()->NamedItem(QStringLiteral("Action"))->AsInteger(), 4);
    EXPECT_EQ(record.Root()->NamedItem(QStringLiteral("CID"))->AsInteger(), 1);
}

// Another user holds the order while it is changed or deleted: the post or
// delete raises, and its change record waits with the pending change; the
// change stored later writes it, the change undone drops it.
TEST_F(DMOffersTest, AChangeRecordIsWrittenOnlyOnceTheDatabaseStoredTheChange)
{
    const auto changeRemark = [](DataSet &Offers) {
        Offers.Edit();
        Offers.FieldByName(QStringLiteral("ZREM"))->SetAsString(QStringLiteral("mine"));
        Offers.Post();
    };
    const auto deleteOrder = [](DataSet &Offers) { Offers.Delete(); };
    // Pairs each kind of change with both answers to the refusal. Skip keeps the change pending
    // for the later apply, and Cancel undoes it, so that apply has nothing to store or record.
    const struct {
        const char *What;
        ReconcileAction Answer;
        std::function<void(DataSet &)> Change;
        const char *Stored; // after the later apply
        const char *Value;  // what it gives then
        int Records;        // of that order then
        // The code expected in the record: 6 for a changed order, 4 for a deleted one. The undone
        // cases carry 0, which is not compared because the loop moves on when no record is
        // expected.
        int Action;
    } cases[] = {
        {"changed, kept", ReconcileAction::Skip, changeRemark, "select zrem from offers where id = 2", "mine", 1, 6},
        {"changed, undone", ReconcileAction::Cancel, changeRemark, "select zrem from offers where id = 2", "r", 0, 0},
        {"deleted, kept", ReconcileAction::Skip, deleteOrder, "select count(*) from offers where id = 2", "0", 1, 4},
        {"deleted, undone", ReconcileAction::Cancel, deleteOrder, "select count(*) from offers where id = 2", "1", 0, 0},
    };
    dm->AllowOfferDelete = true;
    const QString records = QStringLiteral("select count(*) from offers_ch where oid = 2");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts without records, so the count after it belongs to that case alone.
        Exec(Orders, QStringLiteral("delete from offers_ch"));
        // Restores order 2 whether the previous case changed it or deleted it: a missing row is
        // inserted, an existing one is set back to the remark 'r'.
        Exec(Orders, QStringLiteral("update or insert into offers (id, ztype, clientid, actdate, guid, zrem) "
                                    "values (2, 0, 17, ?, '{G2}', 'r') matching (id)"),
             {At(0, 0)});
        ShowOrders(QStringLiteral("offers.ID in (1, 2)"));
        GoTo(2);
        // The dialog holds a reference to the current case, so the previous one is put back before
        // the loop goes on.
        const ReconcileErrorEvent previous = SetReconcileDialog(
            [&c](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) { return c.Answer; });
        {
            // This scope ends the other attachment before the later apply, so that apply meets no
            // competitor.
            FbConnection other;
            other.SetDatabaseName(folder.Path(Orders));
            other.SetUserName(QStringLiteral("SYSDBA"));
            FbExecute(other.DefaultTransaction(), QStringLiteral("update offers set zrem = 'other' where id = 2"));
            EXPECT_THROW(c.Change(*dm->offers), EUpdateRefused);
            // Joined before counting, so a record written too early would already be in the table
            // and fail the check for zero.
            JoinWriter(WriterThread::Statistics);
            EXPECT_EQ(Committed(Orders, records).toInt(), 0);
            // The rollback frees the row and discards 'other'. That is why the undone change reads
            // 'r' afterwards and the kept one reads 'mine'.
            other.DefaultTransaction().Rollback();
        }
        SetReconcileDialog(previous);
        // Sends whatever the answer left pending; a kept change now succeeds and brings its record
        // with it.
        dm->offersApplyUpdates(-1);
        JoinWriter(WriterThread::Statistics);
        EXPECT_EQ(Committed(Orders, QString::fromLatin1(c.Stored)).toString(), QString::fromLatin1(c.Value));
        ASSERT_EQ(Committed(Orders, records).toInt(), c.Records);
        if (c.Records == 0)
            continue;
        TECXMLParser record;
        record.LoadFromBytesCompressed(
            Committed(Orders, QStringLiteral("select data from offers_ch where oid = 2")).toByteArray(), 0, 0, 0);
        EXPECT_EQ(record.Root()->NamedItem(QStringLiteral("Action"))->AsInteger(), c.Action);
    }
}

TEST_F(DMOffersTest, VisitedOrdersComeBackFromTheFileCacheOnlyWhileItIsUsed)
{
    GoTo(1);
    GoTo(2);
    // Added while order 2 is current. With the cache off, returning to order 1 reads the database,
    // so position 15 shows up.
    Exec(Orders, QStringLiteral("insert into constructions (id, pid) values (15, 1)"));
    GoTo(1);
    EXPECT_EQ(Positions(), (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                                        QStringLiteral("15")}));

    // The first return to order 1 after this reads its rows and leaves them for the cache; the
    // second return finds them there.
    dm->EnableOffersCache();
    GoTo(2);
    GoTo(1);
    // This fifth position is in the database but not in the cached copy, so seeing four rows below
    // proves where they came from.
    Exec(Orders, QStringLiteral("insert into constructions (id, pid) values (16, 1)"));
    GoTo(2);
    GoTo(1);
    // The visit before the row was added, read from its file.
    EXPECT_EQ(dm->constructions->Provider(), nullptr);
    EXPECT_EQ(Positions().size(), 4);
    // The session document keeps a record for the order under Offers, found by its ID, and that
    // record names the file holding the positions.
    const QString file = SessionCacheDoc()
                             .Root()
                             ->NamedItem(QStringLiteral("Offers"))
                             ->GetSortedRecord(QStringLiteral("ID"), QStringLiteral("1"))
                             ->NamedItem(QStringLiteral("FileName"))
                             ->Text();
    EXPECT_TRUE(QFile::exists(file));

    // Switching the cache off takes effect on the order being shown: its rows are read again, now
    // five, the provider is back and the cache file is gone.
    dm->DisableOffersCache();
    EXPECT_EQ(Positions().size(), 5);
    EXPECT_NE(dm->constructions->Provider(), nullptr);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(DMOffersTest, ReloadingAnOrdersPositionsForgetsWhichOfThemPassedTheStoredDataCheck)
{
    // Finds an order's record under Constr, where each checked position is an item named by its
    // ID.
    const auto checked = [](const char *Order) {
        return SessionCacheDoc()
            .Root()
            ->NamedItem(QStringLiteral("Constr"))
            ->GetSortedRecord(QStringLiteral("ID"), QLatin1String(Order));
    };
    GoTo(1);
    // Both marks are set while order 1 is current, so each move below shows which order's marks a
    // load clears.
    checked("1")->NamedItem(QStringLiteral("11"))->SetAsBoolean(true);
    checked("2")->NamedItem(QStringLiteral("21"))->SetAsBoolean(true);
    GoTo(2);
    // Loading order 2 clears its own mark and leaves that of order 1 alone. IndexOfName is used
    // because it gives a negative index for a missing item, whereas NamedItem is used above to add
    // one.
    EXPECT_GE(checked("1")->IndexOfName(QStringLiteral("11"), 0), 0);
    EXPECT_LT(checked("2")->IndexOfName(QStringLiteral("21"), 0), 0);
    GoTo(1);
    EXPECT_LT(checked("1")->IndexOfName(QStringLiteral("11"), 0), 0);
    // Just the marks go; the record itself and its ID remain.
    EXPECT_EQ(checked("1")->NamedItem(QStringLiteral("ID"))->Text(), QStringLiteral("1"));
}

TEST_F(DMOffersTest, PositionsAreNumberedAndDescribedAlsoWhenReadFromTheFileCache)
{
    Exec(Orders, QStringLiteral("update constructions set rpos = 'R2' where id = 12"));
    // Joins the number and the description of each row. The description is the label, followed by
    // " // " and RPOS where that is filled, as in "2 K2 // R2".
    const auto shown = [this] {
        QStringList rows;
        for (dm->constructions->First(); !dm->constructions->Eof(); dm->constructions->Next())
            rows << dm->constructions->FieldByName(QStringLiteral("ZNO"))->AsString() + QLatin1Char(' ') +
                        dm->constructions->FieldByName(QStringLiteral("POSDSC"))->AsString();
        return rows;
    };
    const QStringList expected{QStringLiteral("1 K1"), QStringLiteral("2 K2 // R2"), QStringLiteral("3 K3")};
    // Leaving and returning makes the positions load after the update of RPOS above.
    GoTo(2);
    GoTo(1);
    EXPECT_EQ(shown(), expected);

    dm->EnableOffersCache();
    GoTo(2);
    GoTo(1);
    // Both orders have been visited since the cache was switched on, so the visits from here on
    // can be served from files and must show the same numbers and descriptions.
    GoTo(2);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("1 K1")});
    GoTo(1);
    ASSERT_EQ(dm->constructions->Provider(), nullptr);
    EXPECT_EQ(shown(), expected);
    dm->DisableOffersCache();
}

TEST_F(DMOffersTest, AnOrderFromTheFileCacheHoldsExactlyWhatTheDatabaseGives)
{
    // Values that a careless text format would spoil: -0.1 and 1e-7 have no exact binary form, and
    // the bytes begin with a zero and end with 0xff. The length of 7 is given because the leading
    // zero would otherwise end the string at once.
    Exec(Orders, QStringLiteral("update constructions set f1 = 1.25, zsum = -0.1, weight = 1e-7, rpos = 'R2', "
                                "c0 = ?, c1 = ? where id = 12"),
         {QByteArray("\0model\xff", 7), QByteArray("")});
    GoTo(2);
    GoTo(1);
    // Taken before the cache is switched on, so this is the reference read from the database.
    // Types are compared along with values.
    const QStringList fromDatabase = PositionValues();
    ASSERT_EQ(fromDatabase.size(), 3);

    dm->EnableOffersCache();
    GoTo(2);
    GoTo(1);
    GoTo(2);
    GoTo(1);
    ASSERT_EQ(dm->constructions->Provider(), nullptr);
    EXPECT_EQ(PositionValues(), fromDatabase);
    dm->DisableOffersCache();
}

// A change to positions read back from the file cache reads the order's
// stored rows first, so that it is stored; once stored, the cache reads the
// order anew instead of its earlier file.
TEST_F(DMOffersTest, PositionsFromTheFileCacheAreChangedAddedToAndDeletedAsStored)
{
    dm->EnableOffersCache();
    DataSet &positions = *dm->constructions;
    // Two round trips are needed: the first loads the order and leaves its file, the second reads
    // that file. Returns whether the positions now shown came from the cache.
    const auto fromCache = [this, &positions] {
        GoTo(2);
        GoTo(1);
        GoTo(2);
        GoTo(1);
        return positions.Provider() == nullptr;
    };
    const auto stored = [this](const char *Sql) { return Committed(Orders, QLatin1String(Sql)); };
    // The steps run in this order and build on each other. The edit leaves R9 on position 12,
    // which is checked after every step; the append brings the order to four positions, and the
    // deletion leaves 12, 13 and 14.
    const struct {
        const char *Step;
        std::function<void()> Change;
        const char *Check;
        QVariant Stored;
    } cases[] = {
        {"edited",
         [&positions] {
             ASSERT_TRUE(positions.Locate(QStringLiteral("ID"), 12));
             positions.Edit();
             positions.FieldByName(QStringLiteral("RPOS"))->SetAsString(QStringLiteral("R9"));
             positions.Post();
         },
         "select rpos from constructions where id = 12", QStringLiteral("R9")},
        {"appended",
         [&positions] {
             positions.Append();
             positions.FieldByName(QStringLiteral("ID"))->SetAsInteger(14);
             positions.FieldByName(QStringLiteral("PID"))->SetAsInteger(1);
             positions.Post();
         },
         "select count(*) from constructions where pid = 1", 4},
        {"deleted",
         [&positions] {
             ASSERT_TRUE(positions.Locate(QStringLiteral("ID"), 11));
             positions.Delete();
         },
         "select count(*) from constructions where id = 11", 0},
    };
    for (const auto &step : cases) {
        SCOPED_TRACE(step.Step);
        // Each change must start from cached positions, or the step would not exercise the switch
        // back to stored rows.
        ASSERT_TRUE(fromCache());
        step.Change();
        EXPECT_NO_THROW(positions.ApplyUpdates(0));
        EXPECT_EQ(stored(step.Check).toString(), step.Stored.toString());
        // the order shown again from the cache, as it is stored
        ASSERT_TRUE(fromCache());
        QStringList shown = Positions();
        // Sorting as text matches the database's order by number because the IDs here all have two
        // digits.
        shown.sort();
        EXPECT_EQ(shown.join(u','),
                  stored("select list(id) from (select id from constructions where pid = 1 order by id)").toString());
        // Located again because Positions ran to the end of the dataset.
        ASSERT_TRUE(positions.Locate(QStringLiteral("ID"), 12));
        EXPECT_EQ(positions.FieldByName(QStringLiteral("RPOS"))->AsString(), QStringLiteral("R9"));
    }
    dm->DisableOffersCache();
}

TEST_F(DMOffersTest, CopiedRowsTakeTheNewParentAndPrefix)
{
    // In base 36, 46 is 1A (36 + 10) and 47 is 1B, which matches the prefixes in the names before
    // and after the copy.
    Exec(Orders, QStringLiteral("insert into constructions_arc (constructions_id, name, r, img) values (46, '1A_draw', 5, ?)"),
         {QByteArray("picture")});
    Exec(Orders, QStringLiteral("insert into constructions_arc (constructions_id, name, r) values (46, 'x1A_1A_', 6)"));
    Exec(Orders, QStringLiteral("insert into constructions_arc (constructions_id, name) values (47, 'old')"));
    // The new parent 47 comes before the source 46. The old row of 47 is replaced, so it ends with
    // two rows, and the source keeps its own two.
    dm->CopyConstructionsTable(QStringLiteral("constructions_arc"), QStringLiteral("name"), 47, 46,
                               QStringLiteral("constructions_id"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions_arc where constructions_id = 47")).toInt(), 2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select img from constructions_arc where name = '1B_draw'")).toByteArray(),
              QByteArray("picture"));
    // Both occurrences of the prefix change, also in the middle of a name: x1A_1A_ becomes
    // x1B_1B_. The missing picture of this row stays null.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select r from constructions_arc where name = 'x1B_1B_'")).toInt(), 6);
    EXPECT_TRUE(Committed(Orders, QStringLiteral("select img from constructions_arc where name = 'x1B_1B_'")).isNull());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions_arc where constructions_id = 46")).toInt(), 2);

    // Names are checked before any SQL goes out.
    for (const char *bad : {"constructions_arc; delete from offers", "constructions_arc where 1=1 --"})
        EXPECT_THROW(dm->CopyConstructionsTable(QLatin1String(bad), QString(), 47, 46, QStringLiteral("constructions_id")),
                     EDatabaseError);
    // The column name is checked like the table name, so an expression in its place is refused.
    EXPECT_THROW(dm->CopyConstructionsTable(QStringLiteral("constructions_arc"), QStringLiteral("name = 'a'"), 47, 46,
                                            QStringLiteral("constructions_id")),
                 EDatabaseError);
    // Still the two copied rows, so the refused calls removed nothing.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions_arc where constructions_id = 47")).toInt(), 2);
}

TEST_F(DMOffersTest, FailedCopyKeepsTheRowsItWasToReplace)
{
    // The copies of order 1's positions clash with their originals' keys.
    EXPECT_THROW(dm->CopyConstructionsTable(QStringLiteral("constructions"), QString(), 2, 1, QStringLiteral("pid")),
                 EDatabaseError);
    // Committing after the failure matters: had the removal of order 2's rows been left in the
    // transaction, this would make it permanent and the count below would be 0.
    TBRSRV::CommitTransaction(module->IBTransactionO());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions where pid = 2")).toInt(), 1);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 3);
}

TEST_F(DMOffersTest, NonstandardNotesReplaceThoseOfTheConstruction)
{
    Exec(Orders, QStringLiteral("insert into constructions_nonstandart (constructions_id, name) values (11, 'old')"));
    // The notes are passed in this shared document: Constructions_ID names the construction, and
    // the name of each item under NonStandart is one note.
    TXMLItem *root = dm->SaveRecordDoc().Root();
    root->NamedItem(QStringLiteral("Constructions_ID"))->SetAsInteger(11);
    root->NamedItem(QStringLiteral("NonStandart"))->NamedItem(QStringLiteral("арка"));
    // The apostrophe must arrive as part of the text and not end an SQL string.
    root->NamedItem(QStringLiteral("NonStandart"))->NamedItem(QStringLiteral("O'Neil"));
    dm->SaveCurrNonStandartToBase();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions_nonstandart where constructions_id = 11")).toInt(), 2);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions_nonstandart where name = 'O''Neil'")).toInt(), 1);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions_nonstandart where name = 'old'")).toInt(), 0);
}

// The client that matters is the one in the global configuration, not the order's own client 17.
// Until it is 136 the code stays null; afterwards it lies between 1000000 and 9999999, and the
// list shows the stored value.
TEST_F(DMOffersTest, ThePayCodeOfClient136HasSevenDigits)
{
    GoTo(1);
    dm->OffersrefreshCurrentRecord(false, true);
    EXPECT_TRUE(Committed(Orders, QStringLiteral("select paycode from offers where id = 1")).isNull());
    dm->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->SetAsInteger(136);
    dm->OffersrefreshCurrentRecord(false, true);
    const int code = Committed(Orders, QStringLiteral("select paycode from offers where id = 1")).toInt();
    EXPECT_GE(code, 1000000);
    EXPECT_LE(code, 9999999);
    EXPECT_EQ(Offer("PayCode")->AsInteger(), code);
}

TEST_F(DMOffersTest, TheGridShowsClientDebtAndCaptions)
{
    Exec(Orders, QStringLiteral("update offers set pay_1c = 100, delivery_type_1c = 3 where id = 1"));
    Exec(Orders, QStringLiteral("update offers set ztype = 3, delivery_type_1c = 9 where id = 2"));
    Exec(Orders, QStringLiteral("update constructions set zsumb = 250 where id = 11"));
    // Set before the list is opened again, so the amounts are calculated with it: ZSUMV is 250 *
    // 0.5 = 125, while Debt ignores the rate and is 250 - 100 = 150.
    dm->OfferViewRate = 0.5;
    ShowOrders(QStringLiteral("offers.ID in (1, 2)"));
    GoTo(1);
    EXPECT_EQ(Offer("_ClientName")->AsString(), QStringLiteral("Первый"));
    EXPECT_DOUBLE_EQ(Offer("ZSUMV")->AsFloat(), 125);
    EXPECT_DOUBLE_EQ(Offer("Debt")->AsFloat(), 150);
    EXPECT_EQ(Offer("DELIVERY_TYPE_1C_NAME")->AsString(), QStringLiteral("Монтаж"));
    EXPECT_EQ(Offer("ZTypeName")->AsString(), QStringLiteral("Заказы"));
    GoTo(2);
    EXPECT_EQ(Offer("ZTypeName")->AsString(), QStringLiteral("Предложения"));
    // Delivery type 9 has no caption, so the name is empty and no error is raised.
    EXPECT_TRUE(Offer("DELIVERY_TYPE_1C_NAME")->AsString().isEmpty());
}

// Each posted change of an order is recorded under the names the user
// knows its fields by; a post that changes a field only between empty and
// zero records nothing.
TEST_F(DMOffersTest, OrderChangesAreRecordedUnderTheFieldsCaptionsAndNeverEmpty)
{
    // Returns, for each record of order 2 from the oldest on, the names of the fields it lists as
    // changed. The writer is joined first so that no record is still on its way.
    const auto records = [this] {
        JoinWriter(WriterThread::Statistics);
        QList<QStringList> changes;
        const int count = Committed(Orders, QStringLiteral("select count(*) from offers_ch where oid = 2")).toInt();
        for (int n = 1; n <= count; ++n) {
            TECXMLParser record;
            record.LoadFromBytesCompressed(
                Committed(Orders, QStringLiteral("select data from offers_ch where oid = 2 order by id rows ? to ?"), {n, n})
                    .toByteArray(),
                0, 0, 0);
            QStringList fields;
            TXMLItem *group = record.Root()->NamedItem(QStringLiteral("OFChanges"));
            for (int i = 0; i < group->Count(); ++i)
                fields << group->SubItems(i)->Name();
            changes << fields;
        }
        return changes;
    };
    GoTo(2);
    dm->offers->Edit();
    Offer("ZREM")->SetAsString(QStringLiteral("edited"));
    dm->offers->Post();
    // the same day's edit date and a workshop of none
    dm->offers->Edit();
    // The workshop was empty before, so this post changes it just from empty to zero.
    Offer("MANID")->SetAsInteger(0);
    dm->offers->Post();
    const QList<QStringList> afterZero = records();
    for (const QStringList &fields : afterZero)
        EXPECT_FALSE(fields.isEmpty()) << "a record that names no change";
    dm->offers->Edit();
    Offer("ClientID")->SetAsInteger(18);
    dm->offers->Post();
    const QList<QStringList> afterClient = records();
    // Compared with the earlier count, so the change of client must add exactly one record however
    // many came before.
    ASSERT_EQ(afterClient.size(), afterZero.size() + 1);
    EXPECT_TRUE(afterClient.last().contains(QStringLiteral("Заказчик"))) << afterClient.last().join(u',').toStdString();
    // A raw name such as CLIENTID equals its own upper-case form; a caption with small letters
    // does not.
    for (const QString &field : afterClient.last())
        EXPECT_NE(field, field.toUpper()) << "a raw field name";
}
