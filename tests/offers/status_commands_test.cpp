/*
 * Checks the commands that change statuses, batches and reserve texts of selected orders and
 * batches, along with document moves, order selection by batch and the design check.
 * StatusCommandsTest fills the databases, opens the datasets and lets TDM's hooks hand out its own
 * row lists, from which the commands take their selection. A password prompt and a host with
 * prepared answers take the place of the user and the window. Results are mostly read back from
 * the database, since an open dataset could show a change that was never written. The later
 * fixtures extend this one with batch levels, order selection and recorded loads.
 */
#include "../data/dm/dm_test_support.h"

#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "data/batch_levels.h"
#include "offers/batch_filters.h"
#include "offers/design_check.h"
#include "offers/document_moves.h"
#include "offers/new_documents.h"
#include "offers/order_selection.h"
#include "offers/status_commands.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

namespace {

// The password question as the user answers it: each caption asked is
// recorded; a caption listed in Refused is cancelled, any other is
// answered with the expected password.
class PasswordAnswers : public AccessPasswordPrompt {
public:
    bool Ask(int, const QString &Caption, const std::function<bool(const QString &)> &Accept) override
    {
        // The caption is recorded before the refusal is looked up, so a cancelled question counts
        // as asked too.
        Asked << Caption;
        if (Refused.contains(Caption))
            return false;
        // The verdict comes from Accept, which the caller supplies, so the prompt itself never
        // decides whether a password is right.
        return Accept(Expected.value(Caption));
    }

    QStringList Asked;
    QStringList Refused;
    QMap<QString, QString> Expected;
};

// Plays the window for the commands. Log lines and requests to clear the selection are recorded,
// Picked is the answer of the batch picker, and the remaining calls do nothing.
// ClearOfferSelection just counts: the fixture's offerRows keep their content until SelectOrders
// fills them again.
class RecordingHost : public BatchCommandHost {
public:
    void Log(const QString &s, int) override { Logged << s; }
    void LockControls() override {}
    void UnlockControls() override {}
    void SetWindowShown(bool) override {}
    void ClearOfferSelection() override { ++SelectionClears; }
    int PickBatch() override { return Picked; }
    void ShowProgress(int, int) override {}

    QStringList Logged;
    int SelectionClears = 0;
    int Picked = -1;
};

// Statuses: 1 "Новый" (orders, leaving password "out1"), 2 "Готов"
// (orders and batches, entering password "in2"), 3 "Открыт" (orders, no
// passwords), 4 "Закрыт" (orders, leaving password "out4"), 8 "Сборка"
// (batches). Orders 1 to 4 and batch 57 holding orders 1, 2 and 3.
class StatusCommandsTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // In these rows psw guards leaving a status and topsw guards entering it, both stored
        // scrambled. The flags o and p tell whether the status is meant for orders and for
        // batches.
        const QString status = QStringLiteral("insert into status (id, name, psw, topsw, o, p) values (?, ?, ?, ?, ?, ?)");
        for (const QVariantList &row : QList<QVariantList>{
                 {1, QStringLiteral("Новый"), ScrambleStoredPassword(QStringLiteral("out1")), QVariant(), 1, 0},
                 {2, QStringLiteral("Готов"), QVariant(), ScrambleStoredPassword(QStringLiteral("in2")), 1, 1},
                 {3, QStringLiteral("Открыт"), QVariant(), QVariant(), 1, 0},
                 {4, QStringLiteral("Закрыт"), ScrambleStoredPassword(QStringLiteral("out4")), QVariant(), 1, 0},
                 {8, QStringLiteral("Сборка"), QVariant(), QVariant(), 0, 1}})
            Exec(Catalogue, status, row);
        Exec(Orders, QStringLiteral("insert into parts (id, name, statusid) values (57, 'P57', 8)"));
        Exec(Orders, QStringLiteral("insert into parts (id, name, statusid) values (58, 'P58', 8)"));
        const QString order =
            QStringLiteral("insert into offers (id, ztype, nonakl, statusid, partid) values (?, 0, ?, ?, ?)");
        // The values are ID, number, status and batch. Order 4 gets batch 0, meaning that it sits
        // in no batch.
        for (const QVariantList &row : QList<QVariantList>{{1, 10, 1, 57}, {2, 20, 3, 57}, {3, 30, 3, 57}, {4, 40, 4, 0}})
            Exec(Orders, order, row);
        Start();
        // The filter admits the four orders and the list is then reopened, since SelectOrders can
        // find an order only if it is in the open list.
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2, 3, 4)"));
        ReopenOrders();
        dm->parts->Open();
        // The keys are the full captions as the commands build them, prefix and status name
        // together. An answer is found only if both texts match exactly.
        answers.Expected = {{Leaving(QStringLiteral("Новый")), QStringLiteral("out1")},
                            {Entering(QStringLiteral("Готов")), QStringLiteral("in2")},
                            {Leaving(QStringLiteral("Закрыт")), QStringLiteral("out4")}};
        SetAccessPasswordPrompt(&answers);
        // The hooks read the lists when they are called, so a test can change its selection at any
        // time after SetUp.
        TDM::Hooks().SelectedOfferRows = [this] { return offerRows; };
        TDM::Hooks().SelectedPartRows = [this] { return partRows; };
    }
    void TearDown() override
    {
        // The prompt is a member of the fixture, so the pointer to it is withdrawn before the
        // fixture is destroyed.
        SetAccessPasswordPrompt(nullptr);
        DMTest::TearDown();
    }

    void ReopenOrders()
    {
        // Rows changed by Exec go past the open dataset, and only closing and opening it brings
        // them in. The tests do this before they select, so that the bookmarks come from the list
        // in use.
        dm->offers->Close();
        dm->offers->Open();
    }
    static QString Entering(const QString &Name) { return TranslateText(QStringLiteral("{Установка статуса} ")) + Name; }
    static QString Leaving(const QString &Name) { return TranslateText(QStringLiteral("{Смена статуса} ")) + Name; }
    // Replaces the selection with bookmarks of the given orders and leaves dm->offers on the last
    // one. A failed ASSERT returns from this helper only, so the calling test would go on with a
    // shorter selection.
    void SelectOrders(std::initializer_list<int> IDs)
    {
        offerRows.clear();
        for (int id : IDs) {
            ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            offerRows << dm->offers->GetBookmark();
        }
    }
    // Does the same for batches, looking in whichever batch list dm->parts has open. After a
    // change of level the list must be reopened first.
    void SelectBatches(std::initializer_list<int> IDs)
    {
        partRows.clear();
        for (int id : IDs) {
            ASSERT_TRUE(dm->parts->Locate(QStringLiteral("ID"), id));
            partRows << dm->parts->GetBookmark();
        }
    }
    // Asks the orders database with the ID as the one parameter, so the SQL passed in needs
    // exactly one placeholder.
    QVariant Stored(const QString &Sql, int ID) { return Committed(Orders, Sql, {ID}); }
    int OrderStatus(int ID) { return Stored(QStringLiteral("select statusid from offers where id = ?"), ID).toInt(); }
    // Each call builds a new command object on the same grants. A password given for one command
    // is thereby remembered for the next until grants.Clear is called.
    StatusCommands Commands() { return StatusCommands(*dm, host, grants); }

    PasswordAnswers answers;
    RecordingHost host;
    StatusAccessGrants grants;
    QList<quint64> offerRows;
    QList<quint64> partRows;
};

} // namespace

TEST_F(StatusCommandsTest, AnOrderStatusAsksOnlyThePasswordsThatGuardTheChange)
{
    // Each case uses a different order, so no case starts from a status that an earlier one has
    // changed. Order 4 stays in status 4 and is asked nothing, although leaving that status is
    // guarded.
    const struct {
        const char *Title;
        int Order;
        int Target;
        QStringList Asked;
    } cases[] = {
        {"already in the status", 4, 4, {}},
        {"entering password", 2, 2, {Entering(QStringLiteral("Готов"))}},
        {"no passwords either way", 3, 1, {}},
        {"leaving password", 1, 3, {Leaving(QStringLiteral("Новый"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        answers.Asked.clear();
        // Without this a password accepted in one case would still count in the next, and its
        // question would be missing from Asked.
        grants.Clear();
        SelectOrders({c.Order});
        Commands().ChangeOfferStatus(c.Target);
        EXPECT_EQ(answers.Asked, c.Asked);
        EXPECT_EQ(OrderStatus(c.Order), c.Target);
    }
}

TEST_F(StatusCommandsTest, TwoOrdersOneAlreadyInTheStatusBothEndThereAndOnlyTheOtherIsAsked)
{
    SelectOrders({1, 4});
    Commands().ChangeOfferStatus(4);
    // Order 1 leaves status 1 and needs "out1". Order 4 is in the target status already, so the
    // password for leaving status 4 is not asked.
    EXPECT_EQ(answers.Asked, QStringList{Leaving(QStringLiteral("Новый"))});
    EXPECT_EQ(OrderStatus(1), 4);
    EXPECT_EQ(OrderStatus(4), 4);
    // There is one closing line for the whole command, not one for each order.
    EXPECT_EQ(host.Logged, QStringList{TranslateText(QStringLiteral("{Операция выполнена}."))});
}

TEST_F(StatusCommandsTest, AStatusEnteredOnceForAnOrderIsNotAskedAgainForABatch)
{
    SelectOrders({2});
    Commands().ChangeOfferStatus(2);
    SelectBatches({57});
    Commands().ChangePartStatus(2);
    // Both the order and the batch enter status 2, which asks for "in2". The grant from the order
    // command covers the batch, so the caption appears once.
    EXPECT_EQ(answers.Asked, QStringList{Entering(QStringLiteral("Готов"))});
    EXPECT_EQ(Stored(QStringLiteral("select statusid from parts where id = ?"), 57).toInt(), 2);
}

TEST_F(StatusCommandsTest, ARefusedLeavingPasswordSkipsThatOrderAndTheOthersChange)
{
    // Order 1 is the one in status 1, and status 4 has no entering password. The refusal therefore
    // touches order 1 alone, while orders 2 and 3 leave status 3 freely.
    answers.Refused = {Leaving(QStringLiteral("Новый"))};
    SelectOrders({1, 2, 3});
    Commands().ChangeOfferStatus(4);
    EXPECT_EQ(OrderStatus(1), 1);
    EXPECT_EQ(OrderStatus(2), 4);
    EXPECT_EQ(OrderStatus(3), 4);
}

TEST_F(StatusCommandsTest, ARefusedEnteringPasswordChangesNothingAndReportsNothing)
{
    // The entering password belongs to the target status and not to a single order, so refusing it
    // ends the command for the whole selection.
    answers.Refused = {Entering(QStringLiteral("Готов"))};
    SelectOrders({2, 3});
    Commands().ChangeOfferStatus(2);
    EXPECT_EQ(OrderStatus(2), 3);
    EXPECT_EQ(OrderStatus(3), 3);
    EXPECT_TRUE(host.Logged.isEmpty());
    // a refusal is not remembered: the next change asks again
    answers.Refused.clear();
    Commands().ChangeOfferStatus(2);
    // Two questions over two commands, though two orders are selected each time: the entering
    // password is asked once for a command.
    EXPECT_EQ(answers.Asked.size(), 2);
    EXPECT_EQ(OrderStatus(3), 2);
}

TEST_F(StatusCommandsTest, ABatchTakesTheProductionStatusOnceAllItsOrdersHaveIt)
{
    // The column may be null for a batch that never had a production status, and coalesce turns
    // that into 0.
    const QString batchStatus = QStringLiteral("select coalesce(statusnpid, 0) from parts where id = ?");
    SelectOrders({1, 2});
    Commands().ChangeProductionStatus(5);
    // Batch 57 holds orders 1, 2 and 3. With 5 set on two of them the batch must still be at 0.
    EXPECT_EQ(Stored(batchStatus, 57).toInt(), 0);
    SelectOrders({3, 4});
    Commands().ChangeProductionStatus(5);
    // Order 3 was the last one missing, so the batch now follows. Order 4 has the status as well
    // but sits in no batch and moves none.
    EXPECT_EQ(Stored(batchStatus, 57).toInt(), 5);
    for (int id : {1, 2, 3, 4})
        EXPECT_EQ(Stored(QStringLiteral("select statusnpid from offers where id = ?"), id).toInt(), 5) << id;
    // Batch 58 has no orders, and an empty batch must not pass for one whose orders all have the
    // status.
    EXPECT_EQ(Stored(batchStatus, 58).toInt(), 0);
}

TEST_F(StatusCommandsTest, DocumentsPutIntoABatchBecomeOrdersOnTheFieldOfTheLevelShown)
{
    const struct {
        int Level;
        // The first level uses the field without a number and later ones count from 1, so level 3
        // is kept in part2id.
        const char *Field;
    } cases[] = {{1, "partid"}, {3, "part2id"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Level);
        // Each case starts from a document with ztype 2 that is in no batch on either level. The
        // command has to set the batch field and turn ztype back to 0.
        Exec(Orders, QStringLiteral("update offers set ztype = 2, partid = 0, part2id = 0 where id = 4"));
        ReopenOrders();
        module->BatchKind = c.Level;
        SelectOrders({4});
        Commands().UpdatePartsInSelected(58);
        EXPECT_EQ(Stored(QStringLiteral("select ") + QLatin1String(c.Field) + QStringLiteral(" from offers where id = ?"), 4)
                      .toInt(),
                  58);
        EXPECT_EQ(Stored(QStringLiteral("select ztype from offers where id = ?"), 4).toInt(), 0);
    }
    // Two cases, and one request to clear the selection in each.
    EXPECT_EQ(host.SelectionClears, 2);
}

TEST_F(StatusCommandsTest, ABatchWhoseStatusBarsItsContentRefusesOrdersAndNothingChanges)
{
    // The rules of a status are stored as compressed XML in adata. Status 8 is the status of batch
    // 58, so this bars changes to what that batch contains.
    Exec(Catalogue, QStringLiteral("update status set adata = ? where id = 8"),
         {CompressBytes(QByteArrayLiteral("<Rules><PartsBlockOffers>1</PartsBlockOffers></Rules>"))});
    // The statuses were read during SetUp. Without reopening them and loading the rights again,
    // the new rule would not be known to the command.
    dm->status_offers->Close();
    dm->status_offers->Open();
    dm->LoadRightsData();
    ASSERT_TRUE(dm->parts->Locate(QStringLiteral("ID"), 58));
    SelectOrders({4});
    try {
        Commands().UpdatePartsInSelected(58);
        // This line is reached only if nothing was thrown. ADD_FAILURE does not end the test, so
        // the checks of the stored data still run.
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("не позволяет производить изменения с составом"))) << error.Message().toStdString();
    }
    EXPECT_EQ(Stored(QStringLiteral("select partid from offers where id = ?"), 4).toInt(), 0);
    // The selection is cleared once even though the command was refused.
    EXPECT_EQ(host.SelectionClears, 1);
}

TEST_F(StatusCommandsTest, AReserveFillWritesTheTextIntoEverySelectedBatch)
{
    // The handler answers the input box in the user's place, and returning true stands for OK.
    SetInputQueryHandler([](const QString &, const QString &, QString &value) {
        value = QStringLiteral("смена 2");
        return true;
    });
    SelectBatches({57, 58});
    Commands().FillPartReserve(4, QStringLiteral("{Заполнить} Резерв 4"));
    // The handler is taken out again so that it cannot answer an input box in a later test.
    SetInputQueryHandler({});
    for (int id : {57, 58})
        EXPECT_EQ(Stored(QStringLiteral("select zres4 from parts where id = ?"), id).toString(), QStringLiteral("смена 2"));
}

TEST_F(StatusCommandsTest, AReserveTextIsAppendedToWhatTheOrderHolds)
{
    // Order 2 holds a text and order 3 is given none, which covers both appending to a text and
    // starting from nothing.
    Exec(Orders, QStringLiteral("update offers set zres1 = 'A' where id = 2"));
    ReopenOrders();
    SelectOrders({2, 3});
    Commands().AppendToOfferReserve(1, QStringLiteral("B"));
    // The new text is joined on directly, with no space or separator: "A" and "B" give "AB".
    EXPECT_EQ(Stored(QStringLiteral("select zres1 from offers where id = ?"), 2).toString(), QStringLiteral("AB"));
    EXPECT_EQ(Stored(QStringLiteral("select zres1 from offers where id = ?"), 3).toString(), QStringLiteral("B"));
}

TEST_F(StatusCommandsTest, TheBatchPickerPutsTheOrdersIntoTheBatchWithItsNameAtOnce)
{
    host.Picked = 58;
    SelectOrders({4});
    Commands().AddToPartsFromOffers();
    EXPECT_EQ(Stored(QStringLiteral("select partid from offers where id = ?"), 4).toInt(), 58);
    // The name is read from the open list without reopening it, so the command itself must have
    // brought the row up to date.
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("PartName"))->AsString(), QStringLiteral("P58"));
    // Both flags and the positions dataset serve the command while it works. Left as they were
    // during the work, they would disturb the next change or refresh of an order.
    EXPECT_FALSE(dm->SkipOfferApplyOnce);
    EXPECT_FALSE(dm->SuspendOfferRefresh);
    EXPECT_TRUE(dm->constructions->Active());
}

namespace {

// On each batch level L the batch list of that level (as the window lists it
// for the period) holds batch 10 + L "Закрыта L", whose status 9 bars its
// content and its optimisation, and the open batch 20 + L "Открыта L"
// (status 8). The levels' batches take their IDs from one generator, so no
// ID of one level is a batch of another's table.
class BatchLevelsTest : public StatusCommandsTest {
protected:
    void SetUp() override
    {
        StatusCommandsTest::SetUp();
        Exec(Catalogue, QStringLiteral("insert into status (id, name, p, adata) values (9, 'Закрыта', 1, ?)"),
             {CompressBytes(QByteArrayLiteral("<Rules><PartsBlockOffers>1</PartsBlockOffers>"
                                              "<PartsBlockOpt>1</PartsBlockOpt></Rules>"))});
        // The batches are dated today at midnight, which lies inside the period from yesterday to
        // tomorrow that ShowLevel asks for.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        for (int level = 1; level <= BatchLevelCount; ++level) {
            const QString insert = QStringLiteral("insert into ") + BatchLevelTable(level) +
                                   QStringLiteral(" (id, name, zdate, statusid) values (?, ?, ?, ?)");
            Exec(Orders, insert, {Closed(level), QStringLiteral("Закрыта %1").arg(level), today, 9});
            Exec(Orders, insert, {Open(level), QStringLiteral("Открыта %1").arg(level), today, 8});
        }
        // Status 9 was added after the base SetUp had opened the statuses, so they are read again
        // before the rights are loaded.
        dm->status_offers->Close();
        dm->status_offers->Open();
        dm->LoadRightsData();
    }
    // Level 1 has batches 11 and 21, level 2 has 12 and 22. The two ranges stay apart for up to
    // ten levels, so a command that looks in another level's table does not find the batch there.
    static int Closed(int Level) { return 10 + Level; }
    static int Open(int Level) { return 20 + Level; }
    // Switches both halves of the level: BatchKind, which tells the commands what table and field
    // to use, and the SQL of the open batch list. Changing one without the other would show one
    // level and write to another. The parameters belong to the new SQL, so they are set after it
    // and before Open.
    void ShowLevel(int Level)
    {
        module->BatchKind = Level;
        DataSet &parts = *dm->parts;
        parts.Close();
        parts.SetCommandText(BatchListSql(Level));
        parts.SetParam(QStringLiteral("DT1"), QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
        parts.SetParam(QStringLiteral("DT2"), QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
        parts.Open();
    }
    void GoToBatch(int ID) { ASSERT_TRUE(dm->parts->Locate(QStringLiteral("ID"), ID)) << ID; }
    // Column is pasted into the SQL, so an expression such as coalesce(statusnpid, 0) works as
    // well as a plain name. If the batch does not exist the result is an invalid QVariant, which
    // the delete checks rely on.
    QVariant OfBatch(int Level, const char *Column, int ID)
    {
        return Stored(QStringLiteral("select ") + QLatin1String(Column) + QStringLiteral(" from ") +
                          BatchLevelTable(Level) + QStringLiteral(" where id = ?"),
                      ID);
    }
    // A null field and a stored 0 both come back as 0, so no batch has a single value to compare
    // with.
    int BatchOfOrder(int Level, int Order)
    {
        return Stored(QStringLiteral("select coalesce(") + BatchLevelField(Level, QStringLiteral("ID")) +
                          QStringLiteral(", 0) from offers where id = ?"),
                      Order)
            .toInt();
    }
    // Passes if Step throws an Exception whose text contains Message. An exception of another type
    // is not caught here and fails the test by itself.
    void ExpectRefused(const std::function<void()> &Step, const char *Message)
    {
        try {
            Step();
            ADD_FAILURE() << "no refusal: " << Message;
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(Message))) << error.Message().toStdString();
        }
    }
};

} // namespace

// Each way into or out of a batch, and its optimisation, asks the rules of
// the batch's own status on the level shown.
TEST_F(BatchLevelsTest, TheRulesOfAClosedBatchHoldOnEveryLevel)
{
    for (int level = 1; level <= BatchLevelCount; ++level) {
        SCOPED_TRACE(level);
        ShowLevel(level);
        GoToBatch(Closed(level));
        SelectOrders({4});
        ExpectRefused([&] { Commands().UpdatePartsInSelected(Closed(level)); }, "не позволяет производить изменения с составом");
        host.Picked = Closed(level);
        ExpectRefused([&] { Commands().AddToPartsFromOffers(); }, "не позволяет производить изменения с составом");
        // Neither the direct way nor the picker may have written anything before the refusal.
        EXPECT_EQ(BatchOfOrder(level, 4), 0);
        // The optimisation right is asked for the current row of dm->parts, so the list is put on
        // the closed batch again before the check.
        GoToBatch(Closed(level));
        ExpectRefused([&] { dm->CheckUserRights(*dm->parts, QStringLiteral("opt"), -1); }, "не позволяет проводить оптимизацию");
        GoToBatch(Open(level));
        // The open batch has status 8, which carries no rules in this fixture. This shows that the
        // refusal comes from the status and not from the level.
        EXPECT_NO_THROW(dm->CheckUserRights(*dm->parts, QStringLiteral("opt"), -1));

        // an order that sits in the closed batch cannot be moved out of it
        Exec(Orders, QStringLiteral("update offers set ") + BatchLevelField(level, QStringLiteral("ID")) +
                         QStringLiteral(" = ? where id = 4"),
             {Closed(level)});
        // The order was put into the closed batch directly in the database, so the list must be
        // read again before the move can see it.
        ReopenOrders();
        SelectOrders({4});
        ExpectRefused([&] { DocumentMoves(*dm, host).MoveSelected(1, false); }, "не позволяет производить изменения с составом");
        EXPECT_EQ(BatchOfOrder(level, 4), Closed(level));
        // nor taken out or put into another batch from the open batch shown
        GoToBatch(Open(level));
        host.Picked = Open(level);
        for (const auto &step : std::initializer_list<std::function<void()>>{
                 [&] { Commands().UpdatePartsInSelected(0); }, [&] { Commands().UpdatePartsInSelected(Open(level)); },
                 [&] { Commands().AddToPartsFromOffers(); }}) {
            // The order is selected anew for each step, which also puts dm->offers back on its
            // row.
            SelectOrders({4});
            ExpectRefused(step, "не позволяет производить изменения с составом");
            EXPECT_EQ(BatchOfOrder(level, 4), Closed(level));
        }
        // The order leaves the closed batch again, so that the next level begins with it in no
        // batch.
        Exec(Orders, QStringLiteral("update offers set ") + BatchLevelField(level, QStringLiteral("ID")) +
                         QStringLiteral(" = 0 where id = 4"));
        ReopenOrders();
    }
}

// The batch commands read and write the batch table and the order field of
// the level shown: the picker, a status, a reserve, the production status
// the batch takes from its orders, a new batch's name and a delete.
TEST_F(BatchLevelsTest, EveryBatchCommandWorksOnTheTableOfTheLevelShown)
{
    for (int level = 1; level <= BatchLevelCount; ++level) {
        SCOPED_TRACE(level);
        ShowLevel(level);
        host.Picked = Open(level);
        SelectOrders({4});
        Commands().AddToPartsFromOffers();
        EXPECT_EQ(BatchOfOrder(level, 4), Open(level));
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 4));
        // The name of the batch must appear in the open order list at once, in the name field that
        // belongs to this level.
        EXPECT_EQ(dm->offers->FieldByName(BatchLevelField(level, QStringLiteral("Name")))->AsString(),
                  QStringLiteral("Открыта %1").arg(level));

        SelectBatches({Open(level)});
        // Entering status 2 needs "in2", which the prompt supplies. The grants live as long as the
        // test, so later levels need no new answer.
        Commands().ChangePartStatus(2);
        EXPECT_EQ(OfBatch(level, "statusid", Open(level)).toInt(), 2);
        SetInputQueryHandler([](const QString &, const QString &, QString &value) {
            value = QStringLiteral("смена 2");
            return true;
        });
        SelectBatches({Open(level)});
        Commands().FillPartReserve(4, QStringLiteral("{Заполнить} Резерв 4"));
        // The handler is removed in each pass, before the commands below could meet its answer.
        SetInputQueryHandler({});
        EXPECT_EQ(OfBatch(level, "zres4", Open(level)).toString(), QStringLiteral("смена 2"));

        // order 4 is the batch's only order
        SelectOrders({4});
        // From the second level on, order 4 already has production status 5. The batch of the new
        // level must take it all the same, so the command may not stop just because the order
        // itself does not change.
        Commands().ChangeProductionStatus(5);
        EXPECT_EQ(OfBatch(level, "coalesce(statusnpid, 0)", Open(level)).toInt(), 5);

        // a name is unique within its level only
        EXPECT_THROW(NewDocuments(*dm, {}).NewPart(QStringLiteral("Открыта %1").arg(level)), Exception);
        // Takes the name of the next level's open batch, and the last level wraps round to the
        // first. With three levels, 1 gives 2, 2 gives 3 and 3 gives 1.
        const QString other = QStringLiteral("Открыта %1").arg(level % BatchLevelCount + 1);
        NewDocuments(*dm, {}).NewPart(other);
        // NewPart leaves the batch list on the row it made, so the new ID can be read from there.
        const int made = dm->parts->FieldByName(QStringLiteral("ID"))->AsInteger();
        EXPECT_EQ(OfBatch(level, "name", made).toString(), other);

        GoToBatch(Open(level));
        // The open batch still holds order 4 and must survive, whereas the batch just made is
        // empty and can go.
        ExpectRefused([&] { Commands().DeletePart(); }, "Удаление не пустых партий не допускается");
        GoToBatch(made);
        Commands().DeletePart();
        EXPECT_FALSE(OfBatch(level, "id", made).isValid());
        EXPECT_TRUE(OfBatch(level, "id", Open(level)).isValid());
    }
}

namespace {

// A second user on a connection of its own holding the lock of one row.
class OtherUserLock {
public:
    // The statement runs in the default transaction of this connection and is not committed, and
    // that is what keeps the row locked. Sql therefore has to change the very row that the test
    // wants blocked.
    OtherUserLock(const QString &Database, const QString &Sql)
    {
        FConnection.SetDatabaseName(Database);
        FConnection.SetUserName(QStringLiteral("SYSDBA"));
        FbExecute(FConnection.DefaultTransaction(), Sql);
    }
    // Rolling back frees the row and undoes the change, so the block in which the object lives
    // marks how long the lock lasts.
    ~OtherUserLock() { FConnection.DefaultTransaction().Rollback(); }

private:
    // It has to be a connection apart from the module's, so that the two really compete for the
    // row like two users.
    FbConnection FConnection;
};

} // namespace

TEST_F(StatusCommandsTest, UnderAnotherUsersBatchLockTheLastOrderKeepsItsStatusAndTheBatchItsOwn)
{
    SelectOrders({1, 2});
    // Orders 1 and 2 take the status first, so that order 3 is the last one missing and its change
    // makes the command write to batch 57.
    Commands().ChangeProductionStatus(5);
    SelectOrders({3});
    {
        // Just the batch row is locked. The row of order 3 stays free, so its own change can go
        // through before the command meets the lock.
        OtherUserLock lock(folder.Path(Orders), QStringLiteral("update parts set zrem = 'other' where id = 57"));
        try {
            Commands().ChangeProductionStatus(5);
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Запись таблицы PARTS изменяется другим пользователем")))
                << error.Message().toStdString();
        }
    }
    // The order's status stays written although the batch failed after it, so the two are not
    // undone together. The batch keeps 0 until a later command sets it.
    EXPECT_EQ(Stored(QStringLiteral("select statusnpid from offers where id = ?"), 3).toInt(), 5);
    EXPECT_EQ(Stored(QStringLiteral("select coalesce(statusnpid, 0) from parts where id = ?"), 57).toInt(), 0);
}

TEST_F(StatusCommandsTest, AStatusChangeOnAnOrderAnotherUserDeletedReportsItAndWritesNoRow)
{
    // The rows are selected before the deletion, so the open list still holds order 2 when the
    // command starts, as it would for a user who has not refreshed.
    SelectOrders({2, 3});
    Exec(Orders, QStringLiteral("delete from offers where id = 2"));
    try {
        Commands().ChangeOfferStatus(4);
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Запись не найдена или изменена другим пользователем"));
    }
    // A count of 0 shows that the failed change did not bring the deleted order back as a new row.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from offers where id = ?"), 2).toInt(), 0);
    // The closing line must not appear when the command ends with an error.
    EXPECT_TRUE(host.Logged.isEmpty());
}

namespace {

// The orders window as the selection of the batches' orders drives it: the
// grid selects every listed order; Between runs when the caption shows,
// after the count and before the list opens.
class SelectionHost : public BatchOrdersHost {
public:
    explicit SelectionHost(TDM &DM)
        : FDM(DM)
    {
        // This replaces the hook set by the fixture, so offerRows no longer counts and the
        // commands see what this host has selected. The hook holds a pointer to the host, which
        // has to live as long as the selection is read.
        TDM::Hooks().SelectedOfferRows = [this] { return Selected; };
    }
    // Locks goes up and down with the calls, and 0 at the end shows that each lock was matched by
    // an unlock.
    void LockControls() override { ++Locks; }
    void UnlockControls() override { --Locks; }
    // The flag is copied at the moment the empty tab is shown, because the test can look only
    // afterwards, when it is off again.
    void ShowOrdersTabEmpty() override { ListSuppressed = FDM.Module().SuppressOffersList; }
    void SuspendOrdersGrid(bool) override {}
    void ShowFilterLabel(const QString &Text) override
    {
        Labels << Text;
        // Between is skipped for an empty text, so clearing the caption at the end does not run
        // the second user's change again.
        if (!Text.isEmpty() && Between)
            Between();
    }
    void SelectAllOffers() override
    {
        Selected.clear();
        DataSet &offers = *FDM.offers;
        // Takes the rows that the list really holds, so the size of Selected can differ from an
        // earlier count.
        for (offers.First(); !offers.Eof(); offers.Next())
            Selected << offers.GetBookmark();
    }
    void ClearOfferSelection() override { Selected.clear(); }

    QList<quint64> Selected;
    QStringList Labels;
    std::function<void()> Between;
    bool ListSuppressed = false;
    int Locks = 0;

private:
    TDM &FDM;
};

class BatchOrdersSelectionTest : public StatusCommandsTest {
protected:
    void SetUp() override
    {
        StatusCommandsTest::SetUp();
        for (int id : {3, 8, 9})
            Exec(Orders, QStringLiteral("insert into parts1 (id, name) values (?, ?)"), {id, QStringLiteral("L2-%1").arg(id)});
        // Order 1 goes to batch 3, order 2 to 8 and order 4 to 9. Batch 9 is not selected below,
        // so order 4 must stay out of the result, as must order 3, which has no batch on this
        // level.
        for (auto [order, batch] : {std::pair{1, 3}, std::pair{2, 8}, std::pair{4, 9}})
            Exec(Orders, QStringLiteral("update offers set part1id = ? where id = ?"), {batch, order});
        module->BatchKind = 2;
        // The batch list has to show parts1 before SelectBatches runs, since the bookmarks are
        // taken from the open list.
        dm->parts->Close();
        dm->parts->SetCommandText(QStringLiteral("select * from parts1"));
        dm->parts->Open();
        SelectBatches({3, 8});
    }
    // Sorts the IDs, so the comparisons do not depend on the order in which the list returns its
    // rows. The dataset is left at its end.
    QList<int> ListedOrders()
    {
        QList<int> ids;
        DataSet &offers = *dm->offers;
        for (offers.First(); !offers.Eof(); offers.Next())
            ids << offers.FieldByName(QStringLiteral("ID"))->AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(BatchOrdersSelectionTest, TwoBatchesOfTheSecondLevelSelectExactlyTheirOrders)
{
    SelectionHost selection(*dm);
    SelectOffersByParts(*dm, selection);
    EXPECT_EQ(ListedOrders(), (QList<int>{1, 2}));
    EXPECT_EQ(selection.Selected.size(), 2);
    // The list was held back while the tab was shown and is released afterwards. If the flag
    // stayed on, the orders would remain hidden.
    EXPECT_TRUE(selection.ListSuppressed);
    EXPECT_FALSE(module->SuppressOffersList);
    // The caption puts each batch in brackets of its own and joins them with "или", so this
    // fragment proves that a second batch follows the first.
    EXPECT_TRUE(selection.Labels.last().contains(QStringLiteral("\"L2-3\" ) или (")));
    EXPECT_EQ(selection.Locks, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BatchOrdersSelectionTest, ACountThatNoLongerHoldsClearsTheSelectionAndEmptiesTheList)
{
    SelectionHost selection(*dm);
    // a second user adds an order to batch 3 between the count and the list
    selection.Between = [this] {
        // The count was 2, orders 1 and 2, and this makes the list return 3. Batch 3 is used
        // because it is among the selected ones.
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, part1id) values (6, 0, 3)"));
    };
    SelectOffersByParts(*dm, selection);
    // A selection that does not match its count is dropped as a whole, so no later command can
    // work on an order the user did not mean.
    EXPECT_TRUE(selection.Selected.isEmpty());
    EXPECT_TRUE(ListedOrders().isEmpty());
    EXPECT_EQ(messages, QStringList{TranslateText(QStringLiteral("{Внимание}! {Ошибка выделения набора данных}!"))});
    EXPECT_TRUE(selection.Labels.last().isEmpty());
}

namespace {

// The session's loader as the design check reaches it: each load records
// its position and modes and leaves a price and material list behind; the
// converted load of position ChangedPosition differs in one row.
struct DesignLoad {
    int Position;
    // The modes are noted as they stand during the load, because the check switches them off
    // before the test can look.
    bool Converted;
    bool Strict;
    bool Stored;
};

class DesignCheckTest : public StatusCommandsTest {
protected:
    void SetUp() override
    {
        StatusCommandsTest::SetUp();
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, mt) values (?, 1, ?, ?)");
        // The values are ID, position name and mt. K2 has mt 7 and is the one the check passes
        // over, while K1 and K3 have 1 and are compared.
        for (const QVariantList &row : QList<QVariantList>{{11, QStringLiteral("K1"), 1}, {12, QStringLiteral("K2"), 7},
                                                           {13, QStringLiteral("K3"), 1}})
            Exec(Orders, position, row);
        ReopenOrders();
        // Leaves behind the same two materials and a price on each call, depending only on the
        // mode and the position. Rows has room for three, and Last = 1 is the index of the last
        // one filled.
        OffersHooks().LoadConstructionFromBase = [this](bool) {
            const int id = dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
            const bool converted = Recalc().ConvertDesignerMode;
            loads.append({id, converted, Recalc().StrictCalc, Calc().StoredRecalculation});
            MaterialList &list = Calc().CalcSpisok;
            list.Rows.assign(3, matlist{});
            list.Last = 1;
            list.Rows[0].id = 5;
            list.Rows[0].znach = 1450;
            list.Rows[0].qty = 2;
            list.Rows[1].id = 6;
            // The smallest difference, 901 against 900 in one row, has to be enough for the check
            // to report the position.
            list.Rows[1].znach = converted && id == ChangedPosition ? 901 : 900;
            list.Rows[1].qty = 1;
            // The prices differ by 0.03 between the modes on each position. The first test expects
            // no message, so the check must let a gap of this size pass.
            Calc().MatPriceSum = converted ? 250.07 : 250.04;
        };
    }
    void TearDown() override
    {
        // The hook points into this fixture and the modes outlive a single test, so both are reset
        // before the base fixture is taken down.
        OffersHooks() = {};
        Recalc().Clear();
        StatusCommandsTest::TearDown();
    }

    QList<DesignLoad> loads;
    int ChangedPosition = 0;
};

} // namespace

TEST_F(DesignCheckTest, EqualPositionsGiveNoMessageAndTheEditorsOwnAreSkipped)
{
    SelectOrders({1});
    DesignCheck(*dm, host).CheckNewDesignAExecute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_EQ(loads.size(), 4);
    const QList<int> positions = {loads[0].Position, loads[1].Position, loads[2].Position, loads[3].Position};
    // Positions 11 and 13 are each loaded twice, first plain and then converted. Position 12 does
    // not appear, so it is not even loaded.
    EXPECT_EQ(positions, (QList<int>{11, 11, 13, 13}));
    for (int i = 0; i < loads.size(); ++i) {
        EXPECT_EQ(loads[i].Converted, i % 2 == 1) << i;
        EXPECT_TRUE(loads[i].Strict && loads[i].Stored) << i;
    }
    EXPECT_FALSE(Recalc().ConvertDesignerMode);
    EXPECT_FALSE(Recalc().StrictCalc);
}

TEST_F(DesignCheckTest, AChangedMaterialRowNamesThePosition)
{
    ChangedPosition = 13;
    SelectOrders({1});
    // The number is read here because SelectOrders has left the list on order 1.
    const QString no = dm->offers->FieldByName(QStringLiteral("No"))->AsString();
    DesignCheck(*dm, host).CheckNewDesignAExecute();
    // Position 13 is K3, so the message is built from the order number and "-K3". K1 is compared
    // as well but gives no message.
    EXPECT_EQ(messages, QStringList{FillPlaceholders(TranslateText(QStringLiteral("{Конструкция \"%s\" отличается по спецификации}!")),
                                                     {no + QStringLiteral("-K3")})});
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 3);
}

TEST_F(DesignCheckTest, AFailingLoadStopsTheCheckAndLeavesNoModeOn)
{
    OffersHooks().LoadConstructionFromBase = [this](bool) {
        loads.append({0, Recalc().ConvertDesignerMode, Recalc().StrictCalc, Calc().StoredRecalculation});
        // The plain load succeeds and the converted one fails, so the error strikes while the
        // modes of the check are switched on.
        if (Recalc().ConvertDesignerMode)
            throw EDatabaseError(QStringLiteral("{Ошибка загрузки}"));
    };
    SelectOrders({1});
    EXPECT_THROW(DesignCheck(*dm, host).CheckNewDesignAExecute(), EDatabaseError);
    // Two loads mean that the check stopped at the first position and did not go on to the next.
    EXPECT_EQ(loads.size(), 2);
    // The error passes through to the caller, and the modes still have to be off. Otherwise the
    // next ordinary load would run converted, strict or as a stored recalculation.
    EXPECT_FALSE(Recalc().ConvertDesignerMode);
    EXPECT_FALSE(Recalc().StrictCalc);
    EXPECT_FALSE(Calc().StoredRecalculation);
}
