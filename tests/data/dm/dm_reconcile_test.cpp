/*
 * Checks how the data module settles an update that the database refuses because the row was
 * changed or locked underneath. A test lets the list read a row, changes that row through Exec,
 * then posts an edit, which applies at once and meets the stale row. The fixture replaces the
 * reconcile dialog with one that counts its calls and returns Action, so each test chooses the
 * answer and then compares the dialog count, the exception and the committed row.
 */
#include "dm_test_support.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"

namespace {

// Two users of one list: the test's data module and another attachment that
// changes the row underneath. The reconcile dialog answers with Action.
class DMReconcileTest : public DMTest {
protected:
    // The earlier dialog is kept so that TearDown can put it back; the new one points to this
    // fixture and must not outlive it.
    void SetUp() override
    {
        DMTest::SetUp();
        FPreviousDialog = SetReconcileDialog([this](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) {
            ++dialogs;
            return Action;
        });
        Exec(Orders, QStringLiteral("insert into ostpanes (id, pid, h, w, q, zrem) values (1, 0, 100, 200, 1, 'a')"));
        Start();
    }
    void TearDown() override
    {
        SetReconcileDialog(FPreviousDialog);
        DMTest::TearDown();
    }

    // The user changes one column of pane 1 and posts (which applies).
    void UserSets(const char *column, const QVariant &value)
    {
        // The post applies the change, so a refusal comes out of this helper as EUpdateRefused.
        DataSet &panes = *dm->Ostpanes;
        ASSERT_TRUE(panes.Locate(QStringLiteral("ID"), 1));
        panes.Edit();
        panes.FieldByName(QLatin1String(column))->SetValue(value);
        panes.Post();
    }
    // Reads the committed row and not the list. The column becomes part of the SQL text, so it
    // must be a plain column name.
    QVariant Stored(const char *column)
    {
        return Committed(Orders, QStringLiteral("select ") + QLatin1String(column) +
                                     QStringLiteral(" from ostpanes where id = 1"));
    }

    ReconcileAction Action = ReconcileAction::Skip;
    int dialogs = 0;

private:
    ReconcileErrorEvent FPreviousDialog;
};

} // namespace

// The user always sets H to 111. With Skip, Merge or Correct the change is applied again on top of
// the other user's row: 111 and 300 when that user set W, or 111 in place of 150 when both set H.
// With Cancel, Refresh or Abort the other user's row stays and the post raises.
TEST_F(DMReconcileTest, AKeptChangeIsPlayedAgainOverTheOtherUsersRow)
{
    struct Case {
        ReconcileAction Answer;
        const char *OtherColumn;
        int ExpectedH;
        int ExpectedW;
    };
    // The other user set W to 300 (a different column) or H to 150 (the same
    // one). A change given up ends the post with the refusal.
    const Case cases[] = {
        {ReconcileAction::Skip, "w", 111, 300},
        {ReconcileAction::Merge, "w", 111, 300},
        {ReconcileAction::Correct, "h", 111, 200},
        {ReconcileAction::Cancel, "w", 100, 300},
        {ReconcileAction::Refresh, "h", 150, 200},
        {ReconcileAction::Abort, "w", 100, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Answer));
        Exec(Orders, QStringLiteral("update ostpanes set h = 100, w = 200 where id = 1"));
        // The list must read 100 and 200 before the other user's update below; reopened after it,
        // the list would hold the new row and nothing would be refused.
        dm->ReopenDS(*dm->Ostpanes);
        Action = c.Answer;
        Exec(Orders, QStringLiteral("update ostpanes set ") + QLatin1String(c.OtherColumn) +
                         (QLatin1String(c.OtherColumn) == QLatin1String("h") ? QStringLiteral(" = 150")
                                                                              : QStringLiteral(" = 300")) +
                         QStringLiteral(" where id = 1"));
        // An expected H other than 111 means the user's change was lost, which is when the post
        // must raise.
        const bool givenUp = c.ExpectedH != 111;
        try {
            UserSets("H", 111);
            EXPECT_FALSE(givenUp) << "the post went on";
        } catch (const EUpdateRefused &refusal) {
            EXPECT_TRUE(givenUp) << refusal.Message().toStdString();
        }
        EXPECT_EQ(Stored("h").toInt(), c.ExpectedH);
        EXPECT_EQ(Stored("w").toInt(), c.ExpectedW);
        // Neither outcome may leave entries behind, or they would carry over into the next apply.
        EXPECT_EQ(dm->Refused.Entries.size(), 0);
    }
}

// The answer is Skip, which replays a change of H, yet a wide text field is not replayed: the post
// raises after one dialog, the text stays 'a' and the other user's 7 remains.
TEST_F(DMReconcileTest, AWideTextIsNotPlayedAgain)
{
    Exec(Orders, QStringLiteral("update ostpanes set q = 7 where id = 1"));
    EXPECT_THROW(UserSets("ZREM", QStringLiteral("мой текст")), EUpdateRefused);
    ASSERT_EQ(dm->Ostpanes->FieldByName(QStringLiteral("ZREM"))->DataType(), FieldType::WideString);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Stored("zrem").toString(), QStringLiteral("a"));
    EXPECT_EQ(Stored("q").toInt(), 7);
}

TEST_F(DMReconcileTest, AChangeRefusedEveryTimeIsReportedOnceAndDropped)
{
    // Every update of the row is refused.
    Exec(Orders, QStringLiteral("create exception no_panes 'panes are locked'"));
    // The trigger refuses updates of the row, so the replays fail as well and the number of rounds
    // reaches its limit.
    Exec(Orders, QStringLiteral("create trigger ostpanes_lock for ostpanes before update as begin "
                                "exception no_panes; end"));
    try {
        UserSets("H", 111);
        ADD_FAILURE() << "the post went on";
    } catch (const EUpdateRefused &refusal) {
        EXPECT_EQ(refusal.Message(),
                  QStringLiteral("Изменения записей 1 набора данных Ostpanes не сохранены: их изменил другой пользователь."));
        EXPECT_FALSE(refusal.Told());
    }
    // One dialog for the user's own post and one for each replay round.
    EXPECT_EQ(dialogs, 1 + TDM::MaxReplayRounds);
    EXPECT_EQ(dm->Refused.Entries.size(), 0);
    EXPECT_EQ(Stored("h").toInt(), 100);
    // The next apply of the list does not replay it again.
    dialogs = 0;
    // Had the refused change stayed pending, this apply would send it again and open the dialog.
    dm->Ostpanes->ApplyUpdates(-1);
    EXPECT_EQ(dialogs, 0);
}

// The trigger's name is recognised in any case and inside a longer message. Both handlers are
// called directly with a record built by hand, and each must answer Skip without asking the user
// or noting a message.
TEST_F(DMReconcileTest, TheRenumberingTriggerIsSkippedWithoutADialog)
{
    for (const char *text : {"constructions_t_no", "CONSTRUCTIONS_T_NO failed", "Constructions_T_No"}) {
        const EReconcileError error(QString::fromLatin1(text), QString(), 0);
        dm->Refused.DataSetName = QStringLiteral("Ostpanes");
        std::vector<UpdateField> fields;
        ReconcileRecord record(*dm->Ostpanes, UpdateKind::Modify, fields, {}, {}, [] { return std::nullopt; });
        EXPECT_EQ(dm->BROReconcileError(*dm->Ostpanes, error, UpdateKind::Modify, record), ReconcileAction::Skip);
        EXPECT_EQ(dm->constructionsReconcileError(*dm->offers, error, UpdateKind::Modify, record),
                  ReconcileAction::Skip);
        // nothing to tell: the apply's failure shows no box
        EXPECT_TRUE(record.Told());
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(dm->ReconcileMessages.isEmpty());
    EXPECT_TRUE(dm->Refused.Entries.isEmpty());
}

TEST_F(DMReconcileTest, AFilteredListKeepsItsFilterAndCurrentRecord)
{
    // Pane 2 has Q = 5 and falls outside the filter, while panes 1 and 3 pass it, hence the two
    // records expected at the end.
    Exec(Orders, QStringLiteral("insert into ostpanes (id, pid, h, w, q) values (2, 0, 10, 20, 5)"));
    Exec(Orders, QStringLiteral("insert into ostpanes (id, pid, h, w, q) values (3, 0, 10, 20, 1)"));
    DataSet &panes = *dm->Ostpanes;
    dm->ReopenDS(panes);
    panes.SetFilter(QStringLiteral("Q=1"));
    panes.SetFiltered(true);
    // Makes pane 3 stale in the list, so the post below is refused and replayed. The replay must
    // still leave the filter on and pane 3 current.
    Exec(Orders, QStringLiteral("update ostpanes set w = 300 where id = 3"));
    ASSERT_TRUE(panes.Locate(QStringLiteral("ID"), 3));
    panes.Edit();
    panes.FieldByName(QStringLiteral("H"))->SetAsInteger(33);
    panes.Post();
    EXPECT_TRUE(panes.Filtered());
    EXPECT_EQ(panes.RecordCount(), 2);
    EXPECT_EQ(panes.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select h from ostpanes where id = 3")).toInt(), 33);
}

TEST_F(DMReconcileTest, AFailedReplayLeavesTheListFiltered)
{
    Exec(Orders, QStringLiteral("insert into ostpanes (id, pid, h, w, q) values (3, 0, 10, 20, 1)"));
    DataSet &panes = *dm->Ostpanes;
    dm->ReopenDS(panes);
    panes.SetFilter(QStringLiteral("Q=1"));
    panes.SetFiltered(true);
    Exec(Orders, QStringLiteral("update ostpanes set w = 300 where id = 3"));
    ASSERT_TRUE(panes.Locate(QStringLiteral("ID"), 3));
    panes.Edit();
    panes.FieldByName(QStringLiteral("H"))->SetAsInteger(33);
    // The user's post goes through; the replayed one is refused by the list itself.
    int posts = 0;
    // Counts the posts: the first is the user's, the second comes from the replay and is made to
    // fail. The handler refers to a local variable, so it is removed before the test ends.
    panes.Events().BeforePost = [&posts](DataSet &) {
        if (++posts > 1)
            throw EDatabaseError(QStringLiteral("refused"));
    };
    EXPECT_THROW(panes.Post(), EDatabaseError);
    panes.Events().BeforePost = nullptr;
    EXPECT_EQ(posts, 2);
    // The filter must be on again even though the replay ended with an exception.
    EXPECT_TRUE(panes.Filtered());
}

// Runs the same rules on another list. With different columns both changes survive, 9 for D and 4
// for M; with the same column the replayed 6 replaces the other user's 5. The dialog count is not
// reset in between, so it goes from 1 to 2.
TEST_F(DMReconcileTest, TwoUsersOfOneHolidayRow)
{
    DataSet &holidays = *dm->Holidays;
    auto userSets = [&holidays](const char *column, int value) {
        ASSERT_TRUE(holidays.Locate(QStringLiteral("ID"), 1));
        holidays.Edit();
        holidays.FieldByName(QLatin1String(column))->SetAsInteger(value);
        holidays.Post();
    };
    auto stored = [this](const char *column) {
        return Committed(Orders, QStringLiteral("select ") + QLatin1String(column) +
                                     QStringLiteral(" from holidays where id = 1"))
            .toInt();
    };
    // Different columns: both changes stay.
    Exec(Orders, QStringLiteral("update holidays set d = 9 where id = 1"));
    userSets("M", 4);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(stored("d"), 9);
    EXPECT_EQ(stored("m"), 4);
    // The same column: the user whose apply was refused wins.
    Exec(Orders, QStringLiteral("update holidays set m = 5 where id = 1"));
    userSets("M", 6);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(stored("m"), 6);
    EXPECT_EQ(holidays.FieldByName(QStringLiteral("M"))->AsInteger(), 6);
    // The replayed change counts as stored, so nothing is left to send again.
    EXPECT_EQ(holidays.ChangeCount(), 0);
}
