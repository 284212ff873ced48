/*
 * Checks data sets that read rows through a DataSetProvider and write their logged changes back to
 * a live database. A typical test opens a data set, lets another connection alter the same rows,
 * edits in memory, applies, and then compares both the data set and the table. The order matters:
 * the values read at opening serve as the old values that an update may be matched against, so a
 * change made elsewhere after that point is what provokes a refusal. Refused rows go to
 * OnReconcileError, whose answer decides what stays in the change log, and the apply then throws
 * EUpdateRefused with their number.
 */
#include "data_set_db_support.h"

#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString AllHolidays = QStringLiteral("select * from holidays order by id");

QString Text(const QVariant &value)
{
    return value.toString();
}

// The holidays as the database holds them now: "ID:NAME:QTY" for each row.
QStringList HolidaysNow(const DataSetDatabase &db)
{
    // Reads through a connection of its own, so only committed work shows up: a change the apply
    // wrote but did not commit would be missing from the list.
    auto other = db.Connect();
    FbStatement select(other->DefaultTransaction(), QStringLiteral("select id, name, qty from holidays order by id"));
    select.Execute();
    QStringList rows;
    // A NULL turns into an empty string through QVariant::toString, so a row with nothing but ID
    // 100 reads "100::".
    while (select.Fetch())
        rows << QStringLiteral("%1:%2:%3").arg(Text(select.Value(0)), Text(select.Value(1)), Text(select.Value(2)));
    return rows;
}

// The rows every new DataSetDatabase starts with, in the format of HolidaysNow, for comparing with
// an untouched or partly changed table. One arg call fills all three %1 places, so id 3 gives
// "3:h3:3".
QStringList TemplateHolidays()
{
    QStringList rows;
    for (int id = 1; id <= 20; ++id)
        rows << QStringLiteral("%1:h%1:%1").arg(id);
    return rows;
}

// The number of refusals the apply raised with, 0 when it raised none.
int Refusals(DataSet &ds, int maxErrors)
{
    // Only EUpdateRefused is turned into a number; another exception travels on and fails the
    // test. In the calls below, maxErrors 0 stops at the first refusal and undoes the apply, while
    // -1 lets it go on past any number of them.
    try {
        ds.ApplyUpdates(maxErrors);
    } catch (const EUpdateRefused &refusal) {
        return refusal.Count();
    }
    return 0;
}

// Leaves the cursor on the edited row, which callers use to read fields or refresh the record
// straight afterwards. ASSERT_TRUE needs a void function and ends only this helper: with a missing
// id nothing is edited, the failure is recorded, and the calling test goes on. Under an active
// filter the id must be among the visible rows.
void SetName(DataSet &ds, int id, const QString &name)
{
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), id));
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    ds.Post();
}

} // namespace

TEST(DataSetProviderTest, ColumnsBecomeFieldsOfTheRightKind)
{
    DataSetDatabase db;
    auto provider = db.Provider(QStringLiteral("select 0.0 as QS, h.*, c.name as cname from holidays h "
                                               "left join clients c on c.id = h.n order by h.id"));
    // Naming the table makes the columns of holidays writable although the select also joins
    // clients. The name may be given in lower case; the data set reports it in upper case.
    provider->SetUpdateTableName(QStringLiteral("holidays"));
    auto ds = db.Open(*provider);
    EXPECT_EQ(ds->RecordCount(), 20);
    EXPECT_EQ(ds->UpdateTable(), QStringLiteral("HOLIDAYS"));
    // Expected flags by origin of the column: the key has all three, plain columns are written and
    // compared, and the blobs IMG and NOTE are written but not compared when the row is searched
    // for.
    const struct {
        const char *name;
        FieldType type;
        ProviderFlags flags;
    } fields[] = {
        {"QS", FieldType::Float, {}}, // an expression is read only
        {"ID", FieldType::Integer, ProviderFlag::InUpdate | ProviderFlag::InWhere | ProviderFlag::InKey},
        {"NAME", FieldType::String, ProviderFlag::InUpdate | ProviderFlag::InWhere},
        {"WNAME", FieldType::WideString, ProviderFlag::InUpdate | ProviderFlag::InWhere},
        {"QTY", FieldType::Float, ProviderFlag::InUpdate | ProviderFlag::InWhere},
        {"ZDATE", FieldType::DateTime, ProviderFlag::InUpdate | ProviderFlag::InWhere},
        {"IMG", FieldType::Blob, ProviderFlag::InUpdate},
        {"NOTE", FieldType::WideMemo, ProviderFlag::InUpdate},
        {"CNAME", FieldType::WideString, {}}, // another table's column
    };
    for (const auto &f : fields) {
        const Field *field = ds->FieldByName(QString::fromLatin1(f.name));
        EXPECT_EQ(field->DataType(), f.type) << f.name;
        // The column name is added to the message because the same two checks run for nine
        // columns.
        EXPECT_EQ(field->Flags(), f.flags) << f.name;
    }
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ID"))->Required());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->Size(), 80);

    // Without the explicit table a join has none to write to.
    auto joined = db.Provider(QStringLiteral("select h.id, c.name from holidays h join clients c on c.id = h.n"));
    auto readOnly = db.Open(*joined);
    EXPECT_TRUE(readOnly->UpdateTable().isEmpty());
}

TEST(DataSetProviderTest, PictureColumnsComeAsPictureFieldsAndStillWrite)
{
    DataSetDatabase db;
    // Done before the data set opens, so the picture is already there when the rows are read for
    // the first time.
    db.ChangeElsewhere(QStringLiteral("update holidays set img = ? where id = 2"), {QByteArray("BM", 2)});
    auto provider = db.Provider(QStringLiteral("select id, img, note from holidays order by id"));
    // A picture column is named as TABLE.COLUMN. IMG matches and becomes a Graphic field, while
    // NOTE, which is not listed, keeps the type it would have anyway.
    provider->SetPictureColumns({QStringLiteral("HOLIDAYS.IMG")});
    auto ds = db.Open(*provider);
    const Field *picture = ds->FieldByName(QStringLiteral("IMG"));
    EXPECT_EQ(picture->DataType(), FieldType::Graphic);
    // The data type alone does not prove which class was created, so the cast checks the object
    // itself.
    EXPECT_NE(dynamic_cast<const TEnhBlobField *>(picture), nullptr);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOTE"))->DataType(), FieldType::WideMemo);

    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("IMG"))->AsBytes(), QByteArray("BM", 2));
    ds->Edit();
    // The hex escape ends before P, which is no hex digit, so the literal holds four bytes,
    // matching the length given.
    ds->FieldByName(QStringLiteral("IMG"))->SetAsBytes(QByteArray("\x89PNG", 4));
    ds->Post();
    EXPECT_EQ(Refusals(*ds, 0), 0);
    EXPECT_EQ(db.ValueNow(QStringLiteral("select img from holidays where id = 2")).toByteArray(),
              QByteArray("\x89PNG", 4));

    // Another table's blob of the same name stays a plain blob.
    provider->SetPictureColumns({QStringLiteral("CLIENTS.IMG")});
    // The fields were made for the earlier list of picture columns. Closing and opening again
    // makes the data set take the new one.
    ds->Close();
    ds->Open();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("IMG"))->DataType(), FieldType::Blob);
}

TEST(DataSetProviderTest, ApplyWritesExactlyTheChangedRows)
{
    DataSetDatabase db;
    // Both modes run on one database, so each pass has to leave the compared columns as it found
    // them. The column n is the exception and grows by one per pass.
    for (const UpdateWhere mode : {UpdateWhere::All, UpdateWhere::KeyOnly}) {
        auto provider = db.Provider(AllHolidays, mode);
        auto ds = db.Open(*provider);
        // Taken anew in each pass, before any change, and used below as the base of the expected
        // rows.
        const QStringList before = HolidaysNow(db);
        // Another user changes a column we leave alone: our update must not undo it.
        db.ChangeElsewhere(QStringLiteral("update holidays set n = n + 1 where id = 3"));
        if (mode == UpdateWhere::All) { // all values must match to find the row
            ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 3));
            // Brings the new n into the data set. With the n read at opening the update would look
            // for a row that no longer exists in that form, and would be refused. In KeyOnly mode
            // the stale value is left on purpose, to show that it is not written back.
            ds->RefreshRecord();
        }
        SetName(*ds, 3, QStringLiteral("three"));
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 5));
        ds->Delete();
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(100);
        ds->FieldByName(QStringLiteral("WNAME"))->SetAsString(QStringLiteral("новый"));
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        ds->FieldByName(QStringLiteral("IMG"))->SetAsBytes(QByteArray("\x00\x01\x02", 3));
        ds->Post();
        // One update, one delete and one insert, each logged once.
        EXPECT_EQ(ds->ChangeCount(), 3);
        EXPECT_EQ(Refusals(*ds, -1), 0);
        EXPECT_EQ(ds->ChangeCount(), 0);

        QStringList expected = before;
        // Rows are sorted by id from 1, so index 2 is id 3 and index 4 is id 5. Replacing does not
        // shift the list, so the second index still holds when the row is removed.
        expected.replace(2, QStringLiteral("3:three:3"));
        expected.removeAt(4);
        // The new row sorts last, and its NAME and QTY were never set.
        expected << QStringLiteral("100::");
        EXPECT_EQ(HolidaysNow(db), expected);
        // n starts at 0 and is not put back between passes: the first pass raises it to 1, the
        // second to 2. In the second, the data set still held 1 when it applied, so a 1 here would
        // mean that the update had written a column nobody edited.
        EXPECT_EQ(db.ValueNow(QStringLiteral("select n from holidays where id = 3")).toInt(),
                  mode == UpdateWhere::All ? 1 : 2);
        EXPECT_EQ(db.ValueNow(QStringLiteral("select img from holidays where id = 100")).toByteArray(),
                  QByteArray("\x00\x01\x02", 3));
        EXPECT_EQ(db.ValueNow(QStringLiteral("select wname from holidays where id = 100")).toString(),
                  QStringLiteral("новый"));

        // Put the rows back for the other mode.
        db.ChangeElsewhere(QStringLiteral("delete from holidays where id = 100"));
        db.ChangeElsewhere(QStringLiteral("update holidays set name = 'h3' where id = 3"));
        // Only the columns that the next pass compares or relies on are filled in again; id 5 has
        // to exist so that it can be deleted once more.
        db.ChangeElsewhere(QStringLiteral("insert into holidays (id, name, wname, qty, n) values (5, 'h5', 'ш5', 5, 0)"));
    }
}

TEST(DataSetProviderTest, KeyOnlyOverwritesWhereAllValuesRefuses)
{
    DataSetDatabase db;
    auto keyProvider = db.Provider(AllHolidays, UpdateWhere::KeyOnly);
    auto allProvider = db.Provider(AllHolidays, UpdateWhere::All);
    auto byKey = db.Open(*keyProvider);
    auto byAll = db.Open(*allProvider);
    // Both data sets are open by now and hold 'h7' and 'h8' as old values, so this one statement
    // makes both rows stale.
    db.ChangeElsewhere(QStringLiteral("update holidays set name = 'theirs' where id in (7, 8)"));

    SetName(*byKey, 7, QStringLiteral("mine"));
    // The row is looked for by ID alone, so the other user's 'theirs' in row 7 is overwritten
    // without a refusal.
    EXPECT_EQ(Refusals(*byKey, -1), 0);
    EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 7")).toString(), QStringLiteral("mine"));

    int calls = 0;
    // The handler sees three versions of row 8: the old value as read at opening (h8), the new one
    // as edited (mine) and the current one in the database (theirs). It also checks that the
    // record finds columns in any letter case and throws for an unknown one.
    byAll->Events().OnReconcileError = [&](DataSet &ds, const EReconcileError &error, UpdateKind kind,
                                           ReconcileRecord &record) {
        ++calls;
        EXPECT_EQ(&ds, byAll.get());
        EXPECT_EQ(kind, UpdateKind::Modify);
        // The set list starts with NAME since that is the only column edited; the context carries
        // the text of the statement that failed.
        EXPECT_TRUE(error.Context().startsWith(QStringLiteral("update HOLIDAYS set NAME = ?")));
        EXPECT_EQ(record.OldValue(QStringLiteral("NAME")).toString(), QStringLiteral("h8"));
        EXPECT_EQ(record.NewValue(QStringLiteral("name")).toString(), QStringLiteral("mine"));
        EXPECT_TRUE(record.NewValueAssigned(QStringLiteral("NAME")));
        // A column that was not edited counts as not assigned, which lets a handler tell the
        // user's changes from values merely read.
        EXPECT_FALSE(record.NewValueAssigned(QStringLiteral("QTY")));
        EXPECT_EQ(record.CurValue(QStringLiteral("NAME")).toString(), QStringLiteral("theirs"));
        EXPECT_THROW(record.OldValue(QStringLiteral("NOPE")), EDatabaseError);
        return ReconcileAction::Skip;
    };
    SetName(*byAll, 8, QStringLiteral("mine"));
    EXPECT_EQ(Refusals(*byAll, -1), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(byAll->ChangeCount(), 1); // the refused change is kept
    // The cursor still stands on row 8, where SetName left it.
    EXPECT_EQ(byAll->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("mine"));
    EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 8")).toString(), QStringLiteral("theirs"));
}

// The database may keep a moment finer than the millisecond a data set
// reads: the row is still found by it, and a moment changed elsewhere is not.
TEST(DataSetProviderTest, AMomentFinerThanAMillisecondStillFindsItsRow)
{
    DataSetDatabase db;
    // The fraction .1234 is 123.4 milliseconds, while the data set holds whole milliseconds, so an
    // exact comparison of the two would not find the row.
    db.ChangeElsewhere(QStringLiteral("update holidays set zdate = '2025-01-02 10:00:00.1234' where id = 4"));
    // No mode is given. The refusal expected below needs zdate to take part in the search, so the
    // default must be one that compares values and not only the key.
    auto provider = db.Provider(AllHolidays);
    auto ds = db.Open(*provider);
    SetName(*ds, 4, QStringLiteral("mine"));
    EXPECT_EQ(Refusals(*ds, -1), 0);
    // Now 124.4 milliseconds: one millisecond further on than the value the data set holds, so it
    // counts as a different moment and the second update is refused.
    db.ChangeElsewhere(QStringLiteral("update holidays set zdate = '2025-01-02 10:00:00.1244' where id = 4"));
    SetName(*ds, 4, QStringLiteral("again"));
    EXPECT_EQ(Refusals(*ds, -1), 1);
    EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 4")).toString(), QStringLiteral("mine"));
}

// A row another user holds uncommitted is waited for a moment: held on, the
// change is refused as a lock conflict; released meanwhile, it is applied.
TEST(DataSetProviderTest, ARowHeldElsewhereIsWaitedForAMomentThenRefused)
{
    DataSetDatabase db;
    auto provider = db.Provider(AllHolidays, UpdateWhere::KeyOnly);
    auto holidays = db.Open(*provider);
    auto other = db.Connect();
    // The transaction is left open, so it keeps row 3 locked until the Commit in the thread below.
    // The changed qty itself is no obstacle, because the provider searches by key only.
    FbExecute(other->DefaultTransaction(), QStringLiteral("update holidays set qty = 100 where id = 3"));
    bool conflict = false;
    holidays->Events().OnReconcileError = [&conflict](DataSet &, const EReconcileError &error, UpdateKind,
                                                      ReconcileRecord &) {
        conflict = error.LockConflict();
        // Skip keeps the change in the log, which lets the second apply try it again without a new
        // edit.
        return ReconcileAction::Skip;
    };
    SetName(*holidays, 3, QStringLiteral("held"));
    EXPECT_EQ(Refusals(*holidays, -1), 1);
    EXPECT_TRUE(conflict);

    // Commits while the main thread is inside ApplyUpdates. The wait for a locked row has to last
    // longer than these 100 milliseconds for the apply to succeed. Until join, only this thread
    // uses the other connection.
    std::thread release([&other] {
        QThread::msleep(100);
        other->DefaultTransaction().Commit();
    });
    // EXPECT and not ASSERT: leaving the test here would destroy a std::thread that has not been
    // joined, which terminates the program.
    EXPECT_EQ(Refusals(*holidays, -1), 0);
    release.join();
    EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 3")).toString(), QStringLiteral("held"));
}

TEST(DataSetProviderTest, EachReconcileChoiceDoesWhatItSays)
{
    // One answer of the handler and the state expected after it. Two rows are refused in each
    // case: row 4, changed elsewhere, and row 6, deleted elsewhere.
    struct Case {
        ReconcileAction action;
        // Entries of the change log after the apply, out of the two edits made.
        int changesLeft;
        QString name; // of row 4 afterwards
        // Tells which version of row 4 the data set shows: 4 is the quantity read at opening, 77
        // the one the other user stored.
        double qty;
        // How often the handler runs; Abort ends the questions after the first refusal.
        int calls;
    };
    // Skip and Correct keep both changes, laid over the fresh row (77). Abort keeps them too but
    // leaves row 4 as it was read (4). Merge empties the log yet goes on showing the edited name.
    // Cancel returns to the values read at opening (h4, 4), and Refresh takes those of the
    // database (h4, 77).
    const Case cases[] = {
        {ReconcileAction::Skip, 2, QStringLiteral("mine"), 77, 2},
        {ReconcileAction::Abort, 2, QStringLiteral("mine"), 4, 1},
        {ReconcileAction::Merge, 0, QStringLiteral("mine"), 77, 2},
        {ReconcileAction::Correct, 2, QStringLiteral("fixed"), 77, 2},
        {ReconcileAction::Cancel, 0, QStringLiteral("h4"), 4, 2},
        {ReconcileAction::Refresh, 0, QStringLiteral("h4"), 77, 2},
    };
    for (const Case &c : cases) {
        // A new database for each case, since the rows changed and deleted here are not put back.
        DataSetDatabase db;
        auto provider = db.Provider(AllHolidays);
        auto ds = db.Open(*provider);
        // Row 4 changes underneath; row 6 is deleted by another user.
        db.ChangeElsewhere(QStringLiteral("update holidays set qty = 77 where id = 4"));
        SetName(*ds, 4, QStringLiteral("mine"));
        SetName(*ds, 6, QStringLiteral("gone"));
        db.ChangeElsewhere(QStringLiteral("delete from holidays where id = 6"));
        int calls = 0;
        ds->Events().OnReconcileError = [&](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &record) {
            ++calls;
            // Only Correct changes the new value before answering; with the other actions the
            // handler leaves the record alone.
            if (c.action == ReconcileAction::Correct)
                record.SetNewValue(QStringLiteral("NAME"), QStringLiteral("fixed"));
            return c.action;
        };
        // Both rows count as refused whatever the answer, even for Abort, where the handler was
        // asked about only one of them.
        EXPECT_EQ(Refusals(*ds, -1), 2);
        EXPECT_EQ(calls, c.calls) << int(c.action);
        EXPECT_EQ(ds->ChangeCount(), c.changesLeft) << int(c.action);
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 4));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), c.name) << int(c.action);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY"))->AsFloat(), c.qty) << int(c.action);
        // The row deleted elsewhere: refreshing drops it, the others keep it.
        EXPECT_EQ(ds->Locate(QStringLiteral("ID"), 6), c.action != ReconcileAction::Refresh) << int(c.action);
        // Nothing refused reached the database.
        EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 4")).toString(), QStringLiteral("h4"));
        // A kept change went over the row as it is now: the next apply
        // stores it beside the other user's change.
        if (c.action == ReconcileAction::Skip || c.action == ReconcileAction::Correct) {
            // Row 4 now goes through because its old quantity has become 77. The one refusal left
            // is row 6, which is still missing. Abort is not tried here, as its row 4 still
            // carries the old quantity 4.
            EXPECT_EQ(Refusals(*ds, -1), 1) << int(c.action);
            EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 4")).toString(), c.name);
            EXPECT_EQ(db.ValueNow(QStringLiteral("select qty from holidays where id = 4")).toDouble(), 77);
        }
    }
}

TEST(DataSetProviderTest, RefusalsWithNoErrorsAllowedUndoTheWholeApply)
{
    DataSetDatabase db;
    auto provider = db.Provider(AllHolidays, UpdateWhere::KeyOnly);
    auto ds = db.Open(*provider);
    SetName(*ds, 1, QStringLiteral("one"));
    ds->Append();
    // The log now gets four changes in this order: update 1, insert 2, delete 10, insert 30. The
    // first and third are good, the second and fourth are refused by the database.
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(2); // the key exists
    ds->Post();
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 10));
    ds->Delete();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(30);
    ds->FieldByName(QStringLiteral("QTY"))->SetAsFloat(-1); // the check refuses it
    ds->Post();

    // Starts as Modify, so the check for Insert below also fails when the handler never ran.
    UpdateKind refusedKind = UpdateKind::Modify;
    ds->Events().OnReconcileError = [&](DataSet &, const EReconcileError &error, UpdateKind kind, ReconcileRecord &) {
        refusedKind = kind;
        EXPECT_NE(error.ErrorCode(), 0);
        EXPECT_FALSE(error.Message().isEmpty());
        return ReconcileAction::Skip;
    };
    // Row 1 is written first, then the insert of the existing key 2 is refused and the apply ends;
    // the delete and the second insert are not reported.
    EXPECT_EQ(Refusals(*ds, 0), 1); // stops at the first refusal
    EXPECT_EQ(refusedKind, UpdateKind::Insert);
    // The update of row 1 had succeeded but was undone together with the rest, so it must remain
    // in the log as well.
    EXPECT_EQ(ds->ChangeCount(), 4);
    EXPECT_EQ(HolidaysNow(db), TemplateHolidays());

    // A commit that fails loses nothing either.
    provider->SetAfterApplyUpdates([](DataSetProvider &) { throw EDatabaseError(QStringLiteral("{сбой}")); });
    // The exception of the callback comes out as it is, not as EUpdateRefused, and no change may
    // be dropped from the log before the callback has returned.
    EXPECT_THROW(ds->ApplyUpdates(-1), EDatabaseError);
    EXPECT_EQ(ds->ChangeCount(), 4);
    // Ends the transaction that the exception interrupted, so the next apply starts from the
    // untouched rows.
    provider->Transaction().Rollback();

    // All refusals allowed: the two good changes stand, the two refused stay logged.
    provider->SetAfterApplyUpdates([](DataSetProvider &p) { p.Transaction().CommitRetaining(); });
    // The callback now commits by itself, and the transaction stays usable afterwards.
    EXPECT_EQ(Refusals(*ds, -1), 2);
    EXPECT_EQ(ds->ChangeCount(), 2);
    QStringList expected = TemplateHolidays();
    // Index 0 is id 1 and index 9 is id 10.
    expected.replace(0, QStringLiteral("1:one:1"));
    expected.removeAt(9);
    EXPECT_EQ(HolidaysNow(db), expected);

    // Corrected, the refused rows go through.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 30));
    ds->Edit();
    ds->FieldByName(QStringLiteral("QTY"))->SetAsFloat(3);
    ds->Post();
    // The other refused insert shares ID 2 with a row that was loaded, so a search by ID could
    // stop at the wrong one. Its QTY is the only NULL left, since row 30 has just received 3 and
    // the loaded rows all have a quantity.
    ds->Locate(QStringLiteral("QTY"), QVariant());
    ds->Edit();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(31);
    ds->Post();
    EXPECT_EQ(Refusals(*ds, 0), 0);
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(db.ValueNow(QStringLiteral("select count(*) from holidays where id in (30, 31)")).toInt(), 2);
}

// Whatever the handler decides, an apply with refused rows raises with their
// texts after the apply has ended; the failure is told when a dialog showed
// every refusal, untold when one went unseen (no handler, or one that
// answers alone).
TEST(DataSetProviderTest, AnApplyWithRefusalsRaisesTheirTextsAfterItEnded)
{
    // A way to answer refusals, and whether the exception should afterwards count as already told
    // to the user.
    struct Case {
        const char *Name;
        ReconcileErrorEvent Handler;
        bool Told;
    };
    QStringList shown;
    // Stands in for the real dialog: it notes the text and answers Ignore at once. It refers to
    // the local list shown, so the previous handler must be put back before the test ends.
    const MessageDialogHandler previous = SetMessageDialogHandler([&shown](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        shown << text;
        return int(mrIgnore);
    });
    const Case cases[] = {
        {"no handler", nullptr, false},
        {"platform dialog", HandleReconcileError, true},
        {"answered alone", [](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) { return ReconcileAction::Skip; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        shown.clear();
        DataSetDatabase db;
        auto provider = db.Provider(AllHolidays, UpdateWhere::KeyOnly);
        auto ds = db.Open(*provider);
        SetName(*ds, 5, QStringLiteral("five"));
        SetName(*ds, 6, QStringLiteral("gone"));
        db.ChangeElsewhere(QStringLiteral("delete from holidays where id = 6"));
        ds->Events().OnReconcileError = c.Handler;
        int afterApply = 0;
        // Counts the runs of the event, which must happen once even though the apply ends in an
        // exception.
        ds->Events().AfterApplyUpdates = [&afterApply](DataSet &) { ++afterApply; };
        try {
            ds->ApplyUpdates(-1);
            // ADD_FAILURE records the failure without leaving the test, so the other cases and the
            // restoring of the dialog handler still run.
            ADD_FAILURE() << "no refusal raised";
        } catch (const EUpdateRefused &refusal) {
            // Looks for the text inside the message, as the message may hold more than this one
            // sentence.
            EXPECT_TRUE(refusal.Message().contains(QStringLiteral("Запись не найдена или изменена другим пользователем")))
                << refusal.Message().toStdString();
            EXPECT_EQ(refusal.Count(), 1);
            EXPECT_EQ(refusal.Told(), c.Told);
        }
        EXPECT_EQ(afterApply, 1);
        EXPECT_EQ(shown.size(), c.Told ? 1 : 0);
        // Row 5 was good and is stored, although the same apply raised for row 6.
        EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 5")).toString(), QStringLiteral("five"));
        // A told refusal shows no second box; an untold one is shown.
        try {
            // In each of the three cases the change to row 6 is still logged, so a second apply
            // meets the same refusal.
            ds->ApplyUpdates(-1);
            ADD_FAILURE() << "the skipped change was applied";
        } catch (const EUpdateRefused &again) {
            // Clears what the apply itself has shown, so that only a box opened by ShowError is
            // counted.
            shown.clear();
            ShowError(again);
            EXPECT_EQ(shown.size(), c.Told ? 0 : 1);
        }
    }
    SetMessageDialogHandler(previous);
}

TEST(DataSetProviderTest, RefreshAndSavedDataSetInABlob)
{
    DataSetDatabase db;
    auto provider = db.Provider(AllHolidays, UpdateWhere::KeyOnly);
    auto ds = db.Open(*provider);
    // Hides rows 1 to 10. The rest of the test runs under this filter, so the rows it edits have
    // to lie above 10.
    ds->SetFilter(QStringLiteral("ID > 10"));
    ds->SetFiltered(true);
    SetName(*ds, 12, QStringLiteral("twelve"));
    EXPECT_THROW(ds->Refresh(), EDatabaseError); // changes would be lost
    // Empties the change log, without which the Refresh further down would throw as well.
    EXPECT_EQ(Refusals(*ds, -1), 0);

    db.ChangeElsewhere(QStringLiteral("update holidays set qty = 1.5 where id = 12"));
    // The cursor is still on row 12, the record whose quantity has just changed elsewhere.
    ds->RefreshRecord();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY"))->AsFloat(), 1.5);
    db.ChangeElsewhere(QStringLiteral("insert into holidays (id, name, qty) values (21, 'h21', 0)"));
    ds->Refresh();
    // Ids 11 to 20 and the new 21 make 11 rows; the filter stays in force over a refresh.
    EXPECT_EQ(ds->RecordCount(), 11);
    EXPECT_TRUE(ds->Filtered());

    // The whole data set, saved into a blob of the database and read back.
    const QByteArray saved = ds->SaveToBytes();
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 21));
    ds->Edit();
    ds->FieldByName(QStringLiteral("IMG"))->SetAsBytes(saved);
    ds->Post();
    EXPECT_EQ(Refusals(*ds, -1), 0);
    // Has no provider: its fields and rows come from the bytes alone.
    DataSet copy;
    copy.LoadFromBytes(db.ValueNow(QStringLiteral("select img from holidays where id = 21")).toByteArray());
    copy.SetFilter(QStringLiteral("ID > 10"));
    copy.SetFiltered(true);
    ASSERT_EQ(copy.RecordCount(), 11);
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 21));
    ds->Edit();
    ds->FieldByName(QStringLiteral("IMG"))->Clear(); // as it was when saved
    ds->Post();
    // Moves both cursors in step and stops at the end of the first data set, which is why the
    // number of rows in the copy is checked beforehand.
    for (copy.First(), ds->First(); !ds->Eof(); copy.Next(), ds->Next())
        for (const auto &field : ds->Fields())
            EXPECT_EQ(copy.FieldByName(field->FieldName())->Value(), field->Value()) << field->FieldName().toStdString();
    // The name of the table to update travels with the saved bytes.
    EXPECT_EQ(copy.UpdateTable(), QStringLiteral("HOLIDAYS"));
}

TEST(DataSetProviderTest, TriggerRefusalNamesItsException)
{
    DataSetDatabase db;
    auto provider = db.Provider(AllHolidays, UpdateWhere::KeyOnly);
    auto ds = db.Open(*provider);
    // The name that the trigger on holidays refuses.
    SetName(*ds, 2, QStringLiteral("forbidden"));
    QString seen;
    ds->Events().OnReconcileError = [&](DataSet &, const EReconcileError &error, UpdateKind, ReconcileRecord &) {
        // Message and context are joined and lowered, so the name of the exception may stand in
        // either one and in any letter case.
        seen = (error.Message() + error.Context()).toLower();
        // Cancel gives up the edit, which is why the log is empty and the name is back to h2
        // afterwards.
        return ReconcileAction::Cancel;
    };
    EXPECT_EQ(Refusals(*ds, -1), 1);
    EXPECT_TRUE(seen.contains(QStringLiteral("constructions_t_no"))) << seen.toStdString();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("h2"));
}

// Two users change the same row; the refused change is recorded by the
// reconcile handler and played again over the refreshed rows, as the data
// modules do for their shared lists. A wide text is not recorded.
TEST(DataSetProviderTest, RefusedChangeReplayedOverFreshRows)
{
    DataSetDatabase db;
    auto provider = db.Provider(AllHolidays);
    auto ds = db.Open(*provider);
    // The provider compares values, so this change to a column nobody edits here is enough to have
    // the update refused.
    db.ChangeElsewhere(QStringLiteral("update holidays set n = 5 where id = 9"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 9));
    ds->Edit();
    ds->FieldByName(QStringLiteral("QTY"))->SetAsFloat(90);
    ds->FieldByName(QStringLiteral("WNAME"))->SetAsString(QStringLiteral("мой"));
    ds->Post();

    QVariantList recorded;
    int recordedId = 0;
    // Notes the key, then name and value by turns for each edited column. QTY gives one such pair;
    // WNAME was edited too but is left out for its type, so the list has exactly two entries.
    ds->Events().OnReconcileError = [&](DataSet &d, const EReconcileError &, UpdateKind kind, ReconcileRecord &record) {
        if (kind == UpdateKind::Modify) {
            recordedId = record.OldValue(QStringLiteral("ID")).toInt();
            for (const auto &field : d.Fields())
                if (field->Kind() == FieldKind::Data && field->DataType() != FieldType::WideString &&
                    record.NewValueAssigned(field->FieldName()))
                    recorded << field->FieldName() << record.NewValue(field->FieldName());
        }
        return ReconcileAction::Skip;
    };
    EXPECT_EQ(Refusals(*ds, -1), 1);
    ASSERT_EQ(recorded.size(), 2);

    // Drops the refused change first, because Refresh throws while changes are logged. The values
    // to replay live on in the recorded list.
    ds->CancelUpdates();
    ds->Refresh();
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), recordedId));
    ds->Edit();
    // Steps by two, over pairs of column name and value. The number travels as text and is
    // converted back by the field.
    for (qsizetype i = 0; i < recorded.size(); i += 2)
        ds->FieldByName(recorded.at(i).toString())->SetAsString(recorded.at(i + 1).toString());
    ds->Post();
    EXPECT_EQ(Refusals(*ds, -1), 0);
    // Both users' work stands: n from the other one, qty from the replay. WNAME keeps its first
    // text, since it was not recorded.
    EXPECT_EQ(db.ValueNow(QStringLiteral("select n from holidays where id = 9")).toInt(), 5);
    EXPECT_EQ(db.ValueNow(QStringLiteral("select qty from holidays where id = 9")).toDouble(), 90.0);
    EXPECT_EQ(db.ValueNow(QStringLiteral("select wname from holidays where id = 9")).toString(), QStringLiteral("ш9"));
}

// The provider's own statement decides the table that changes go to: a saved
// data set of another table, loaded and attached to it, is refused whole.
TEST(DataSetProviderTest, LoadedDataSetOfAnotherTableIsRefused)
{
    DataSetDatabase db;
    // Ids 3 and 7, used for clients here, also exist in holidays, so changes sent to the wrong
    // table would meet real rows there.
    db.ChangeElsewhere(QStringLiteral("insert into clients (id, name) values (3, 'c3')"));
    auto clientsProvider = db.Provider(QStringLiteral("select * from clients"));
    auto clients = db.Open(*clientsProvider, QStringLiteral("clients"));
    SetName(*clients, 3, QStringLiteral("changed"));
    clients->Append();
    clients->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    clients->Post();
    // The two changes are not applied but saved along with the rows, as the count after loading
    // shows.
    const QByteArray otherTable = clients->SaveToBytes();

    auto provider = db.Provider(AllHolidays);
    provider->SetName(QStringLiteral("holidaysProvider"));
    DataSet loaded;
    loaded.SetProvider(provider.get());
    loaded.LoadFromBytes(otherTable);
    ASSERT_EQ(loaded.ChangeCount(), 2);
    const QStringList holidaysBefore = HolidaysNow(db);
    try {
        loaded.ApplyUpdates(-1);
        ADD_FAILURE() << "applied";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CLIENTS")) && e.Message().contains(QStringLiteral("HOLIDAYS")))
            << e.Message().toStdString();
    }
    loaded.First();
    // Reading one record again would fetch the holiday with the same id over a client, so it is
    // refused too.
    EXPECT_THROW(loaded.RefreshRecord(), EDatabaseError);
    EXPECT_EQ(loaded.ChangeCount(), 2);
    // Neither the rename nor the insert of 7 has reached the clients table either.
    EXPECT_EQ(db.ValueNow(QStringLiteral("select list(id || ':' || name) from clients")).toString(),
              QStringLiteral("3:c3"));
    EXPECT_EQ(HolidaysNow(db), holidaysBefore);

    // A saved data set of the provider's own table applies as one opened there.
    auto holidays = db.Open(*provider);
    SetName(*holidays, 4, QStringLiteral("four"));
    DataSet own;
    own.SetProvider(provider.get());
    // The edit of row 4 is applied from the loaded copy, not from the data set in which it was
    // made.
    own.LoadFromBytes(holidays->SaveToBytes());
    EXPECT_EQ(Refusals(own, -1), 0);
    EXPECT_EQ(db.ValueNow(QStringLiteral("select name from holidays where id = 4")).toString(), QStringLiteral("four"));
}

TEST(DataSetProviderTest, ParameterOfTheProviderServesDataSetsThatGiveNone)
{
    DataSetDatabase db;
    auto provider = db.Provider(QStringLiteral("select * from holidays where id <= :LAST order by id"));
    // The parameter is written :LAST in the statement and set here as "last", so letter case does
    // not matter.
    provider->SetParam(QStringLiteral("last"), 3);
    auto ds = db.Open(*provider);
    EXPECT_EQ(ds->RecordCount(), 3);

    // The data set's own value comes first; without one the provider's new value holds.
    ds->Close();
    // The provider still holds 3; five rows show that the data set's own value goes first.
    ds->SetParam(QStringLiteral("LAST"), 5);
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 5);
    ds->Close();
    // Takes away the data set's own value, after which the provider's 7 is used at the next
    // opening.
    ds->ClearParams();
    provider->SetParam(QStringLiteral("LAST"), 7);
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 7);
}
