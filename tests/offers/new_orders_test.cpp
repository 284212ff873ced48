/*
 * Runs the order commands against databases that are filled afresh for a test, then checks what
 * was committed as well as what the datasets show. The fixture inserts its rows, opens the data
 * module on them and replaces the dialogs with handlers that read the fixture's own fields. A test
 * therefore sets those fields first, then calls a command, then reads the stored columns back. A
 * second fixture adds another user with a separate session on the same databases, so that numbers,
 * payments and edits of two users can be interleaved in one thread.
 */
#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "data/maintenance/writer_threads.h"
#include "data/settings/settings_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/document_moves.h"
#include "offers/new_documents.h"
#include "offers/offer_command_host.h"
#include "offers/order_clients.h"
#include "offers/order_payments.h"
#include "offers/ready_date.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/dataset/reconcile_record.h"
#include "foundation/xml/utility_pas_zlib.h"

#include <QDate>

namespace {

// Stands in for the window that runs the move commands. The locking and showing calls do nothing,
// as there are no controls here, while the logged lines are kept in order so that a test can
// compare the whole list.
class LogHost : public OfferCommandHost {
public:
    void Log(const QString &s, int) override { Logged << s; }
    void LockControls() override {}
    void UnlockControls() override {}
    void SetWindowShown(bool) override {}
    QStringList Logged;
};

// Order 3, the batch row and the catalogue status are tied together by these two ids, so a change
// to either has to reach all three inserts in SetUp.
constexpr int BlockedBatch = 70;
constexpr int BlockingStatus = 71;

// Orders 1 to 3 (order 2 a calculation, order 3 in a batch whose status
// keeps its orders), clients and managers.
class NewOrdersTest : public DMTest {
protected:
    // Rows go in before the datasets are closed and reopened, because a dataset shows what it read
    // when it was opened. The handlers come last and capture this, so they read the fixture's
    // fields at the moment of the call and a test may still change them after SetUp.
    void SetUp() override
    {
        DMTest::SetUp();
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl, customertel, customeraddr, gi1, gi4, gi5, "
                                             "zsum, pay_1c, partid) values (?, ?, ?, '555', 'Old street', 1, 7, 8, ?, ?, ?)");
        // The values are id, ztype, nonakl, zsum, pay_1c and partid. Order 1 costs 1000 and has
        // 200 in pay_1c, which together with its payments of 100 and 200 leaves the 500 expected
        // by the payment test.
        for (const QVariantList &row : QList<QVariantList>{{1, 0, 10, 1000.0, 200.0, 0},
                                                           {2, 1, 20, 0.0, 0.0, 0},
                                                           {3, 0, 30, 0.0, 0.0, BlockedBatch}})
            Exec(Orders, order, row);
        Exec(Orders, QStringLiteral("insert into pays (id, offers_id, zsum) values (1, 1, 100)"));
        Exec(Orders, QStringLiteral("insert into pays (id, offers_id, zsum) values (2, 1, 200)"));
        // This payment belongs to order 2. Its odd size makes a sum that forgets to filter by
        // order stand out.
        Exec(Orders, QStringLiteral("insert into pays (id, offers_id, zsum) values (3, 2, 999)"));
        Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, zsumb) values (11, 1, 'K1', 1000)"));
        // Generated ids start above the fixed ones, the highest of which is batch 70, so new rows
        // cannot collide with them.
        for (const char *generator : {"pays_id", "offers_id", "parts_id"})
            Exec(Orders, QStringLiteral("set generator ") + QLatin1String(generator) + QStringLiteral(" to 100"));
        Exec(Orders, QStringLiteral("insert into parts (id, name, statusid) values (?, 'held', ?)"),
             {BlockedBatch, BlockingStatus});
        // The rule that makes a batch hold on to its orders sits in the status as compressed XML,
        // so the test data has to be compressed in the same way.
        Exec(Catalogue, QStringLiteral("insert into status (id, name, o, p, adata) values (?, 'Held', 0, 1, ?)"),
             {BlockingStatus, CompressBytes(QByteArrayLiteral("<Rules><PartsBlockOffers>1</PartsBlockOffers></Rules>"))});
        const QString client = QStringLiteral("insert into clients (id, name, ctypeid, tel, fulladdr, directid, managerid, "
                                              "i1, i2, i3, i4, i5) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The margins mix values, a zero and nulls on purpose: zero has to be copied and null has
        // to be skipped, and one client shows both.
        Exec(Orders, client, {5, QStringLiteral("Bare"), 3, QString(), QVariant(), 0, 0, 5.0, 99.0, QVariant(), 0.0, QVariant()});
        // The leading asterisk of the address is a marker that must not reach the order.
        Exec(Orders, client, {6, QStringLiteral("Full"), 4, QStringLiteral("777"), QStringLiteral("*New street"), 2, 9,
                              QVariant(), QVariant(), 3.5, QVariant(), 6.0});
        const QString manager = QStringLiteral("insert into managers (id, name, code) values (?, ?, ?)");
        Exec(Orders, manager, {1, QStringLiteral("Ivanov"), QStringLiteral("IV")});
        // The code differs from the name, so a search for Peter can succeed through the code
        // alone.
        Exec(Orders, manager, {2, QStringLiteral("Petrov"), QStringLiteral("Peter")});
        Start();
        dm->LoadRightsData();
        dm->CurrentOfferKind = 0;
        // The limit leaves room for generated ids from 101 on, so orders created by a test stay
        // inside the filter and can be located.
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID < 1000"));
        dm->offers->Close();
        dm->offers->Open();
        dm->Clients->Close();
        dm->Clients->SetCommandText(QStringLiteral("select * from clients"));
        dm->Clients->Open();
        dm->ReopenDS(*dm->managers);
        // Replaces the grid selection. Commands on several orders work on the bookmarks that the
        // test put into rows.
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
        SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answer;
        });
        // A null typed string plays Cancel, while an empty one that is not null counts as input
        // the user confirmed. The proposed value is recorded before that choice, so a cancelled
        // input still shows what was offered.
        FPreviousInput = SetInputQueryHandler([this](const QString &, const QString &, QString &value) {
            proposed << value;
            if (typed.isNull())
                return false;
            value = typed;
            return true;
        });
    }
    // The input handler captures this, so the former one is put back before the fixture goes. The
    // statistics writer is joined before the base class takes its part down, so that it is not
    // still writing at that point.
    void TearDown() override
    {
        SetInputQueryHandler(FPreviousInput);
        JoinWriter(WriterThread::Statistics);
        DMTest::TearDown();
    }
    void GoTo(int OrderID) { ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID)); }
    // Moves the current order as a side effect: after a list built from Row(1) and Row(3) the
    // dataset stands on order 3.
    quint64 Row(int OrderID)
    {
        EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID));
        return dm->offers->GetBookmark();
    }
    // Reads the committed value from the database, not the dataset's copy, so a change that is
    // merely pending does not show. The column name is pasted into the statement and must be a
    // plain column; the id is bound as a parameter.
    QVariant Stored(const QString &Column, int OrderID)
    {
        return Committed(Orders, QStringLiteral("select ") + Column + QStringLiteral(" from offers where id = ?"), {OrderID});
    }
    // Leaves the order in edit state with the client list standing on the given client. The caller
    // has to end the edit with Post or Cancel.
    void EditOrder(int OrderID, int ClientID)
    {
        GoTo(OrderID);
        dm->offers->Edit();
        ASSERT_TRUE(dm->Clients->Locate(QStringLiteral("ID"), ClientID));
    }
    // Builds the command with margins that differ by group, 10 for group 1 up to 90 for group 9,
    // so a margin written to the wrong group is noticed. The client picker reads pickedClient when
    // it is called, not when the session is built.
    NewDocuments Creator(std::function<void()> AddPositions = {})
    {
        NewDocuments::Session session;
        for (int i = 0; i < 9; ++i)
            session.DefaultMargins[size_t(i)] = 10.0 * (i + 1);
        session.PickClient = [this] { return pickedClient; };
        session.AddPositions = std::move(AddPositions);
        return NewDocuments(*dm, session);
    }
    // Returns a reference into the settings, so a test switches a personal setting by assigning to
    // the result.
    bool &Personal(int ID) { return dm->Values().Value<bool>(SettingTable::Personal, ID); }

    // Bookmarks of the orders that count as selected, in the order in which the commands receive
    // them.
    QList<quint64> rows;
    int answer = mrYes;
    int pickedClient = 0;
    // Null by default, so an input dialog in a test that sets nothing is cancelled.
    QString typed;
    QStringList proposed;
    LogHost host;

private:
    InputQueryHandler FPreviousInput;
};

} // namespace

TEST_F(NewOrdersTest, ClientDataCopiesOnlyWhatTheClientHas)
{
    struct Case {
        int Client;
        const char *Tel, *Address;
        int Type, Direct, Manager;
    } cases[] = {
        // empty telephone, address, direction and manager keep the order's own
        {5, "555", "Old street", 3, 0, 0},
        // the address loses its leading marker
        {6, "777", "New street", 4, 2, 9},
    };
    // Client 5 has a type but no telephone, address, direction or manager, so the type alone
    // changes. Client 6 fills each of these fields.
    for (const Case &c : cases) {
        EditOrder(1, c.Client);
        SetClientData(*dm);
        const DataSet &offers = *dm->offers;
        EXPECT_EQ(offers.FieldByName(QStringLiteral("CUSTOMERTEL"))->AsString(), QLatin1String(c.Tel)) << c.Client;
        EXPECT_EQ(offers.FieldByName(QStringLiteral("CUSTOMERADDR"))->AsString(), QString::fromUtf8(c.Address)) << c.Client;
        EXPECT_EQ(offers.FieldByName(QStringLiteral("OfferTypeId"))->AsInteger(), c.Type) << c.Client;
        EXPECT_EQ(offers.FieldByName(QStringLiteral("DirectID"))->AsInteger(), c.Direct) << c.Client;
        EXPECT_EQ(offers.FieldByName(QStringLiteral("ManagerID"))->AsInteger(), c.Manager) << c.Client;
        // Dropping the edit brings back the order's own telephone and address, which the next case
        // has to start from.
        dm->offers->Cancel();
    }
}

// Order 1 starts with margins 1, 7 and 8 in groups 1, 4 and 5. Group 1 becomes 5, group 4 becomes
// 0 because zero is a value, and group 5 keeps 8 because the client's margin is null. Group 3 was
// null in the order and stays so.
TEST_F(NewOrdersTest, ClientMarginsCopyZeroesAndSkipNullsAndGroupTwo)
{
    EditOrder(1, 5); // I1 5, I2 99, I3 null, I4 0, I5 null
    SetClientInc(*dm);
    dm->offers->Post();
    EXPECT_EQ(Stored(QStringLiteral("gi1"), 1).toDouble(), 5.0);
    EXPECT_EQ(Stored(QStringLiteral("gi4"), 1).toDouble(), 0.0);
    EXPECT_EQ(Stored(QStringLiteral("gi5"), 1).toDouble(), 8.0);
    EXPECT_TRUE(Stored(QStringLiteral("gi3"), 1).isNull());
}

// The lower-case "ivanov" finds manager 1 by name whatever the case, "Peter" and "IV" match codes,
// and an unknown user leaves manager 0. The edit is cancelled after each case, so no result
// carries over into the next.
TEST_F(NewOrdersTest, TheManagerIsFoundByNameThenByCode)
{
    const struct {
        const char *User;
        int Manager;
    } cases[] = {{"ivanov", 1}, {"Peter", 2}, {"IV", 1}, {"nobody", 0}};
    for (const auto &c : cases) {
        GoTo(1);
        dm->offers->Edit();
        SetManager(*dm, QLatin1String(c.User));
        EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ManagerID"))->AsInteger(), c.Manager) << c.User;
        dm->offers->Cancel();
    }
}

TEST_F(NewOrdersTest, ANewOrderTakesTheDefaultMarginsOfItsGroupsAndTheListDefaults)
{
    // The nine list defaults become 101 to 109, again different for each list so that a swapped
    // index shows.
    for (int i = 1; i <= 9; ++i)
        dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("UList"))->NamedItem(QString::number(i))->NamedItem(
            QStringLiteral("DefValue"))->SetAsInteger(100 + i);
    // Turns automatic numbering on. The tests call UpdateUserNP after each change of this setting
    // and before the command that depends on it.
    dm->Values().Value<bool>(SettingTable::Catalogue, 13) = true;
    dm->UpdateUserNP();
    const int id = Creator().NewOffer(true);
    ASSERT_GT(id, 3);
    // Group 2 is left out of the check, as the margin copy treats it apart from the others.
    for (int group : {1, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(Stored(QStringLiteral("gi") + QString::number(group), id).toDouble(), 10.0 * group) << group;
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(Stored(QStringLiteral("ulist") + QString::number(i) + QStringLiteral("_id"), id).toInt(), 100 + i);
    EXPECT_EQ(Stored(QStringLiteral("ztype"), id).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("creatorid"), id).toInt(), module->_UserId);
    EXPECT_EQ(Stored(QStringLiteral("actdate"), id).toDate(), QDate::currentDate());
    // The highest number among the prepared orders is 30, so a new number has to lie above it.
    EXPECT_GT(Stored(QStringLiteral("nonakl"), id).toInt(), 30);
    // The permission to insert is off once the command is done, and the dataset stands on the new
    // order, which later steps can rely on.
    EXPECT_FALSE(dm->AllowOfferInsert);
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
}

// Client 6 has margins of its own in groups 3 and 5. There 3.5 and 6 replace the defaults 30 and
// 50, while its null in group 1 leaves the default 10.
TEST_F(NewOrdersTest, APickedClientBringsItsDataAndMarginsOverTheDefaults)
{
    Personal(102700) = true;
    pickedClient = 6;
    const int id = Creator().NewOffer(true);
    EXPECT_EQ(Stored(QStringLiteral("clientid"), id).toInt(), 6);
    EXPECT_EQ(Stored(QStringLiteral("customertel"), id).toString(), QStringLiteral("777"));
    EXPECT_EQ(Stored(QStringLiteral("gi1"), id).toDouble(), 10.0); // null: the default stays
    EXPECT_EQ(Stored(QStringLiteral("gi3"), id).toDouble(), 3.5);
    EXPECT_EQ(Stored(QStringLiteral("gi5"), id).toDouble(), 6.0);
    // The picker would still return client 6, so an order without a client proves that the setting
    // decides whether the picked client is used.
    Personal(102700) = false;
    const int plain = Creator().NewOffer(true);
    EXPECT_EQ(Stored(QStringLiteral("clientid"), plain).toInt(), 0);
}

// Positions follow when both conditions hold: the command came from the user and the personal
// setting is on. Each of the other three combinations creates the order and makes no call.
TEST_F(NewOrdersTest, OnlyTheWindowsOwnCommandGoesOnToAddPositions)
{
    const struct {
        bool FromUser, Setting;
        int Calls;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    for (const auto &c : cases) {
        Personal(102701) = c.Setting;
        int calls = 0;
        Creator([&calls] { ++calls; }).NewOffer(c.FromUser);
        EXPECT_EQ(calls, c.Calls) << c.FromUser << c.Setting;
    }
}

// The database refuses the new order once: the command ends with the
// refusal, its "new" entry is not written and nothing goes on to add positions.
TEST_F(NewOrdersTest, ARefusedNewOrderIsNotLoggedAsNew)
{
    Exec(Orders, QStringLiteral("create exception orders_closed 'orders are closed'"));
    // The trigger raises before the row is inserted, so the refusal comes from the database itself
    // and not from a check in the program.
    Exec(Orders, QStringLiteral("create trigger orders_closed for offers before insert as begin "
                                "exception orders_closed; end"));
    Personal(102701) = true;
    const int before = Committed(Orders, QStringLiteral("select count(*) from offers_ch")).toInt();
    int calls = 0;
    EXPECT_THROW(Creator([&calls] { ++calls; }).NewOffer(true), EUpdateRefused);
    // Log entries can arrive from the writer thread after the command has ended. Without this wait
    // a wrongly written entry might come too late to be counted.
    JoinWriter(WriterThread::Statistics);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers_ch")).toInt(), before);
}

// The batch is appended through the parts dataset, which therefore has to be open first.
// Afterwards the dataset stands on the new batch, and its id leads to the committed row.
TEST_F(NewOrdersTest, ANewBatchIsDatedTodayWithItsName)
{
    if (!dm->parts->Active())
        dm->parts->Open();
    Creator().NewPart(QStringLiteral("Май-1"));
    const int id = dm->parts->FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zdate from parts where id = ?"), {id}).toDate(), QDate::currentDate());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select name from parts where id = ?"), {id}).toString(),
              QStringLiteral("Май-1"));
}

// The debt is 1000 less the 200 in pay_1c and the payments of 100 and 200, which makes 500. The
// user types 250,5 with a decimal comma instead, so the payments of the order add up to 550.5.
TEST_F(NewOrdersTest, ThePaymentProposedIsWhatTheOrderStillOwes)
{
    GoTo(1);
    dm->Pays->Open();
    OrderPayments payments(*dm);
    payments.ShowOrder(1);
    EXPECT_DOUBLE_EQ(payments.Outstanding(), 500.0);
    typed = QStringLiteral("250,5");
    ASSERT_TRUE(payments.AddPayment());
    EXPECT_EQ(proposed, QStringList{QStringLiteral("500")});
    EXPECT_EQ(Committed(Orders, QStringLiteral("select sum(zsum) from pays where offers_id = 1")).toDouble(), 550.5);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zdate from pays where zsum = 250.5")).toDate(), QDate::currentDate());
}

// The order has no sum of its own, just one construction. Its price needs nine significant digits;
// formatted with six it would read 1.23457e+06, and accepting that would leave a wrong debt.
TEST_F(NewOrdersTest, TheProposedPaymentKeepsEveryDigitAndAcceptedPaysTheOrderExactly)
{
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (4, 0, 40)"));
    Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, zsumb) values (41, 4, 'K1', 1234567.89)"));
    // The order was inserted after the dataset had been opened, so without reopening it could not
    // be located.
    dm->offers->Close();
    dm->offers->Open();
    GoTo(4);
    dm->Pays->Open();
    OrderPayments payments(*dm);
    payments.ShowOrder(4);
    // Cancelling first shows the proposal without storing a payment. The same text is then typed
    // back unchanged.
    typed = QString();
    EXPECT_FALSE(payments.AddPayment());
    ASSERT_EQ(proposed, QStringList{QStringLiteral("1234567.89")});
    typed = proposed.first(); // the user accepts what was proposed
    ASSERT_TRUE(payments.AddPayment());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zsum from pays where offers_id = 4")).toDouble(), 1234567.89);
}

// Text that cannot be read as a number raises an error, even when it begins with digits as "12x"
// does, whereas cancelling just returns false. In both cases the three prepared payments remain
// the only ones.
TEST_F(NewOrdersTest, APaymentThatIsNoNumberAppendsNothing)
{
    GoTo(1);
    dm->Pays->Open();
    OrderPayments payments(*dm);
    payments.ShowOrder(1);
    for (const char *bad : {"abc", "", "12x"}) {
        typed = QLatin1String(bad);
        EXPECT_THROW(payments.AddPayment(), EConvertError) << bad;
    }
    typed = QString();
    EXPECT_FALSE(payments.AddPayment());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from pays")).toInt(), 3);
    // An append begun before the text was checked would leave the dataset in insert state, where a
    // later Post could store an empty payment.
    EXPECT_NE(dm->Pays->State(), DataSetState::Insert);
}

TEST_F(NewOrdersTest, TheReadyDateChangesOnlyOnAValidDate)
{
    // Order 3 sits in the batch that keeps its orders, yet its ready date may change: the rule
    // concerns what the batch contains.
    rows = {Row(1), Row(3)};
    const struct {
        int Answer;
        const char *Typed; // nullptr: the input is cancelled
        QDate Stored;
        // The case that stores a date comes last, because the earlier ones expect both orders to
        // be still without one. 31 February has the right form but is no date, so it is refused
        // with a message.
        const char *Message;
    } cases[] = {
        {mrCancel, "01.02.2027", {}, ""},
        {mrYes, nullptr, {}, ""},
        {mrYes, "31.02.2027", {}, "Неверно введена дата!"},
        {mrYes, "05.06.2027", QDate(2027, 6, 5), "Операция выполнена."},
    };
    for (const auto &c : cases) {
        messages.clear();
        answer = c.Answer;
        typed = c.Typed ? QString::fromLatin1(c.Typed) : QString();
        ChangeReadyDate(*dm);
        for (int id : {1, 3})
            EXPECT_EQ(Stored(QStringLiteral("zreadyd"), id).toDate(), c.Stored) << c.Typed;
        // The first message is the question before the input and the second is the outcome. When
        // the user backs out there is no second one, and value(1) gives an empty string.
        EXPECT_EQ(messages.value(1), QString::fromUtf8(c.Message)) << c.Typed;
    }
}

TEST_F(NewOrdersTest, MovingACalculationAsksForNumbersOnlyWithAutomaticNumbering)
{
    // Order 2 is a calculation, so the list has to be switched to that kind and reopened before
    // the order can be located.
    dm->CurrentOfferKind = 1;
    dm->offers->Close();
    dm->offers->Open();
    GoTo(2);
    EXPECT_FALSE(DocumentMoves(*dm, host).AsksForNewNumbers());
    dm->Values().Value<bool>(SettingTable::Catalogue, 13) = true;
    dm->UpdateUserNP();
    EXPECT_TRUE(DocumentMoves(*dm, host).AsksForNewNumbers());
    rows = {Row(2)};
    // Moves the calculation to kind 0 without new numbers, so it keeps its number 20 although
    // automatic numbering is on.
    DocumentMoves(*dm, host).MoveSelected(0, false);
    EXPECT_EQ(Stored(QStringLiteral("ztype"), 2).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("nonakl"), 2).toInt(), 20);
    EXPECT_EQ(host.Logged, QStringList{QStringLiteral("Операция выполнена.")});
}

// The same move with the second argument true: the order changes its kind and gives up its number
// 10 as well.
TEST_F(NewOrdersTest, MovingWithNewNumbersRenumbers)
{
    dm->Values().Value<bool>(SettingTable::Catalogue, 13) = true;
    dm->UpdateUserNP();
    rows = {Row(1)};
    DocumentMoves(*dm, host).MoveSelected(3, true);
    EXPECT_EQ(Stored(QStringLiteral("ztype"), 1).toInt(), 3);
    EXPECT_NE(Stored(QStringLiteral("nonakl"), 1).toInt(), 10);
}

// The orders are moved one after another and not as a unit. Order 1 has already changed its kind
// when order 3 is refused, and it keeps that change. The closing message is not logged, as the
// error leaves the command before it.
TEST_F(NewOrdersTest, ABatchThatKeepsItsOrdersStopsTheMoveAfterTheOrdersBefore)
{
    rows = {Row(1), Row(3)};
    try {
        DocumentMoves(*dm, host).MoveSelected(1, false);
        ADD_FAILURE() << "not refused";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("не позволяет производить изменения с составом"))) << error.Message().toStdString();
    }
    EXPECT_EQ(Stored(QStringLiteral("ztype"), 1).toInt(), 1);
    EXPECT_EQ(Stored(QStringLiteral("partid"), 1).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("ztype"), 3).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("partid"), 3).toInt(), BlockedBatch);
    EXPECT_TRUE(host.Logged.isEmpty());
}

namespace {

// A second user with a session of their own on the same databases.
class TwoUsersTest : public NewOrdersTest {
protected:
    // Conflicts are answered with Skip, so a refused change stays with the user instead of opening
    // a dialog. Both users get automatic numbering, which makes them draw numbers for the same
    // kind of order.
    void SetUp() override
    {
        NewOrdersTest::SetUp();
        FPreviousDialog = SetReconcileDialog([](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) {
            return ReconcileAction::Skip;
        });
        otherModule = LoggedInModule();
        other = std::make_unique<TDM>(*otherModule);
        other->CurrentOfferKind = 0;
        otherModule->ReFilterOffersByQuery(QStringLiteral("offers.ID < 1000"));
        other->offers->Close();
        other->offers->Open();
        for (TDM *user : {dm.get(), other.get()}) {
            user->Values().Value<bool>(SettingTable::Catalogue, 13) = true;
            user->UpdateUserNP();
        }
    }
    // The data module was built on the other user's server module, so it has to go first. The
    // dialog is put back before the base fixture is taken down.
    void TearDown() override
    {
        other.reset();
        otherModule.reset();
        SetReconcileDialog(FPreviousDialog);
        NewOrdersTest::TearDown();
    }

    std::unique_ptr<TBRSRV> otherModule;
    std::unique_ptr<TDM> other;

private:
    ReconcileErrorEvent FPreviousDialog;
};

} // namespace

// The first user creates an order, then the other one, then the first again. A number or id
// remembered in the first session would collide on the third order.
TEST_F(TwoUsersTest, NewOrdersOfBothUsersGetTheirOwnNumbersAndIDs)
{
    const int first = NewDocuments(*dm, {}).NewOffer(false);
    const int second = NewDocuments(*other, {}).NewOffer(false);
    const int third = NewDocuments(*dm, {}).NewOffer(false);
    EXPECT_EQ(QSet<int>({first, second, third}).size(), 3);
    QSet<int> numbers;
    for (int id : {first, second, third})
        numbers << Stored(QStringLiteral("nonakl"), id).toInt();
    EXPECT_EQ(numbers.size(), 3);
}

TEST_F(TwoUsersTest, PaymentsOfBothUsersToOneOrderAreAllKept)
{
    for (TDM *user : {dm.get(), other.get()}) {
        user->Pays->Open();
        // The object is a temporary, and another one appends the payment below. The order being
        // shown therefore has to live in the user's data module and not in OrderPayments.
        OrderPayments(*user).ShowOrder(1);
    }
    OrderPayments(*dm).AppendPayment(QStringLiteral("10"));
    OrderPayments(*other).AppendPayment(QStringLiteral("20"));
    OrderPayments(*dm).AppendPayment(QStringLiteral("30"));
    // The prepared 100 and 200 plus 10, 20 and 30 make 360 in five rows. A payment lost between
    // the sessions would change both figures.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select sum(zsum) from pays where offers_id = 1")).toDouble(), 360.0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from pays where offers_id = 1")).toInt(), 5);
}

// The order changed underneath is refused once; the change the user keeps
// goes over the other user's, and the next apply stores both.
TEST_F(TwoUsersTest, AClientAssignedWhileTheOtherUserEditsTheOrderIsRefusedOnceAndKeptOverTheirChange)
{
    // This user's edit begins before the other user's change is posted, so it rests on the row as
    // it was before.
    EditOrder(1, 6);
    other->offers->Locate(QStringLiteral("ID"), 1);
    other->offers->Edit();
    // The remark is a column this user does not touch, so both changes can end up in the one row.
    other->offers->FieldByName(QStringLiteral("ZREM"))->SetAsString(QStringLiteral("theirs"));
    other->offers->Post();
    dm->offers->FieldByName(QStringLiteral("ClientID"))->SetAsInteger(6);
    SetClientData(*dm);
    EXPECT_THROW(dm->offers->Post(), EUpdateRefused);
    EXPECT_NE(Stored(QStringLiteral("clientid"), 1).toInt(), 6);
    // The refused change is still pending, so applying again is enough: the client and telephone
    // go in and the other user's remark survives.
    dm->offersApplyUpdates(-1);
    EXPECT_EQ(Stored(QStringLiteral("clientid"), 1).toInt(), 6);
    EXPECT_EQ(Stored(QStringLiteral("customertel"), 1).toString(), QStringLiteral("777"));
    EXPECT_EQ(Stored(QStringLiteral("zrem"), 1).toString(), QStringLiteral("theirs"));
}

// The other user changes client 6 and deletes client 5 while this user,
// whose list still shows both as they were, assigns them to order 1: the
// order takes the client as stored now, and a deleted client is a clear
// error that leaves the order as it was. A change the other user has not
// committed yet neither holds the assignment up nor reaches the order.
TEST_F(TwoUsersTest, AClientTheOtherUserChangesReachesTheOrderAsStoredNow)
{
    DataSet &theirs = *other->Clients;
    theirs.Close();
    theirs.SetCommandText(QStringLiteral("select * from clients"));
    theirs.Open();
    ASSERT_TRUE(theirs.Locate(QStringLiteral("ID"), 6));
    theirs.Edit();
    theirs.FieldByName(QStringLiteral("TEL"))->SetAsString(QStringLiteral("888"));
    theirs.FieldByName(QStringLiteral("I1"))->SetAsFloat(4.5);
    theirs.Post();
    ASSERT_TRUE(theirs.Locate(QStringLiteral("ID"), 5));
    theirs.Delete();
    ASSERT_NO_THROW(theirs.ApplyUpdates(0));

    // A third connection holds an uncommitted change to client 6 while the assignment runs, and is
    // rolled back after the order is posted. Rolling it back earlier would no longer test whether
    // the assignment waits for it.
    FbConnection pending;
    pending.SetDatabaseName(folder.Path(Orders));
    pending.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(pending.DefaultTransaction(), QStringLiteral("update clients set tel = '999' where id = 6"));

    GoTo(1);
    // The client is looked up before the order enters edit state. For a deleted client the error
    // then comes while the order is still being browsed, as the end of the test checks.
    LocateCurrentClient(*dm, 6);
    dm->offers->Edit();
    dm->offers->FieldByName(QStringLiteral("ClientID"))->SetAsInteger(6);
    SetClientData(*dm);
    SetClientInc(*dm);
    dm->offers->Post();
    pending.DefaultTransaction().Rollback();
    // The three possible telephones tell the sources apart: 777 is this user's old list, 999 the
    // uncommitted change and 888 what is stored. The margin 4.5 was null in the old list.
    EXPECT_EQ(Stored(QStringLiteral("customertel"), 1).toString(), QStringLiteral("888"));
    EXPECT_EQ(Stored(QStringLiteral("gi1"), 1).toDouble(), 4.5);

    GoTo(3);
    try {
        LocateCurrentClient(*dm, 5);
        ADD_FAILURE() << "a deleted client was assigned";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Запись не найдена или изменена другим пользователем}"));
    }
    EXPECT_EQ(dm->offers->State(), DataSetState::Browse);
    EXPECT_EQ(Stored(QStringLiteral("clientid"), 3).toInt(), 0);
}
