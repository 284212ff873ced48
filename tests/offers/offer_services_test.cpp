/*
 * Runs OfferServices against a test database: merging duplicate clients and hiding orders from
 * accounting. The fixture stands in for the user, with a scripted password prompt, a fixed answer
 * to message dialogs and a list of selected rows. A merge passes the user's rights, then the
 * confirmation, then the password for operation 5, and each refusal must come before the next step
 * and before the data changes. Results are read back with SQL, not from the open datasets.
 */
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "foundation/utils/password_scrambling.h"
#include "offers/offer_services.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

namespace {

// Types the password it is given at each prompt.
class TypedPassword : public AccessPasswordPrompt {
public:
    // Offers Typed once and returns the verdict of Accept, so a wrong password ends the prompt
    // instead of asking again.
    bool Ask(int Index, const QString &, const std::function<bool(const QString &)> &Accept) override
    {
        Asked << Index;
        return Accept(Typed);
    }
    QString Typed;
    // Operation numbers in the order asked; an empty list proves that the prompt was never
    // reached.
    QList<int> Asked;
};

// Clients 3 "Alpha Ltd", 4 "ALPHA LTD", 6 "Alpha-Ltd." and 7 "Beta", each
// with an order and a payment; operation 5 guarded by "merge".
class OfferServicesTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        const QList<QPair<int, QString>> clients = {{3, QStringLiteral("Alpha Ltd")}, {4, QStringLiteral("ALPHA LTD")},
                                                    {6, QStringLiteral("Alpha-Ltd.")}, {7, QStringLiteral("Beta")}};
        for (const auto &[id, name] : clients) {
            Exec(Orders, QStringLiteral("insert into clients (id, name) values (?, ?)"), {id, name});
            // Ids are linked for easy reading: client 3 has order 30 and payment 3, so a moved row
            // still shows whose it was.
            Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, clientid) values (?, 0, ?, ?)"),
                 {id * 10, id * 10, id});
            Exec(Orders, QStringLiteral("insert into pays (id, clients_id, offers_id, zsum) values (?, ?, ?, 100)"),
                 {id, id, id * 10});
        }
        // dm and module are used only from here on; the rows above are already in place by then.
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (30, 40, 60, 70)"));
        // Reopened so that the dataset holds the four orders of the new filter, which later tests
        // locate by id.
        dm->offers->Close();
        dm->offers->Open();
        SetStoredAccessPassword(5, ScrambleStoredPassword(QStringLiteral("merge")));
        // Without this a grant left by an earlier test could let the merge through with no prompt.
        SetAccessGranted(5, false);
        SetAccessPasswordPrompt(&password);
        SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answer;
        });
        // Reads rows at the time of the call, so a test may fill or replace the selection after
        // SetUp.
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
    }
    void TearDown() override
    {
        // The prompt is a member of this fixture, so the global pointer has to go before the
        // fixture does.
        SetAccessPasswordPrompt(nullptr);
        SetAccessGranted(5, false);
        DMTest::TearDown();
    }
    QVariant Value(const char *Sql, const QVariantList &Params = {})
    {
        return Committed(Orders, QString::fromUtf8(Sql), Params);
    }
    // The inner query sorts, because list() by itself promises no order; the result is text such
    // as "3,7".
    QString ClientsLeft() { return Value("select list(id) from (select id from clients where id in (3, 4, 6, 7) order by id)").toString(); }

    RecordingHost host;
    TypedPassword password;
    // Given to each message dialog; mrYes lets the operation go on, mrCancel stops it.
    int answer = mrYes;
    QList<quint64> rows;
};

TEST_F(OfferServicesTest, DuplicateClientsCollapseIntoTheFirst)
{
    password.Typed = QStringLiteral("merge");
    OfferServices services(*dm, host);
    QList<int> progress;
    services.Progress = [&progress](int Done, int) { progress << Done; };
    // Names match regardless of case and punctuation, so 4 and 6 fold into 3 and "Beta" stays. The
    // result counts the removed clients, not the remaining ones.
    EXPECT_EQ(services.MergeDuplicateClients(), 2);
    EXPECT_EQ(password.Asked, QList<int>{5});
    EXPECT_EQ(ClientsLeft(), QStringLiteral("3,7"));
    // Order 30 was there already; 40 and 60 have moved over.
    EXPECT_EQ(Value("select count(*) from offers where clientid = 3").toInt(), 3);
    EXPECT_EQ(Value("select clientid from offers where id = 70").toInt(), 7);
    EXPECT_EQ(Value("select list(clients_id) from (select clients_id from pays order by id)").toString(),
              QStringLiteral("3,3,3,7"));
    // Progress ends at 4, not at the 2 merged clients.
    EXPECT_EQ(progress.last(), 4);
    EXPECT_EQ(host.Logged.last(), QStringLiteral("2:Операция выполнена."));
}

// The database refuses to remove one duplicate: the merge stops with that
// refusal and no "done", the duplicates merged before it stay merged, and
// the refused one keeps its orders and payments, also after the session's
// next commit.
TEST_F(OfferServicesTest, ARefusedDuplicateKeepsItsOrdersAndPayments)
{
    Exec(Orders, QStringLiteral("create exception client_kept 'client 4 is kept'"));
    Exec(Orders, QStringLiteral("create trigger client_kept for clients before delete as begin "
                                "if (old.id = 4) then exception client_kept; end"));
    password.Typed = QStringLiteral("merge");
    OfferServices services(*dm, host);
    EXPECT_THROW(services.MergeDuplicateClients(), Exception);
    // Anything the failed merge had left pending, such as order 40 already moved to client 3,
    // would be stored by this commit and show up below.
    TBRSRV::CommitTransaction(module->IBTransactionO());
    // Client 6 is gone although 4 was refused: each duplicate is merged and kept separately, not
    // all or nothing.
    EXPECT_EQ(ClientsLeft(), QStringLiteral("3,4,7"));
    EXPECT_EQ(Value("select list(clientid) from (select clientid from offers where id in (30, 40, 60) order by id)")
                  .toString(),
              QStringLiteral("3,4,3"));
    EXPECT_EQ(Value("select list(clients_id) from (select clients_id from pays order by id)").toString(),
              QStringLiteral("3,4,3,7"));
    EXPECT_TRUE(host.Logged.filter(QStringLiteral("Операция выполнена")).isEmpty());
}

TEST_F(OfferServicesTest, ARefusedPasswordOrACancelChangesNothing)
{
    // the prompt stays open on a wrong password until the user cancels it
    struct Cancelling : AccessPasswordPrompt {
        // Returns without calling Accept, as when the user closes the prompt; the confirmation
        // before it was answered with yes.
        bool Ask(int, const QString &, const std::function<bool(const QString &)> &) override { return false; }
    } cancelling;
    SetAccessPasswordPrompt(&cancelling);
    EXPECT_EQ(OfferServices(*dm, host).MergeDuplicateClients(), 0);
    answer = mrCancel;
    // With the working prompt back, only the cancelled confirmation can stop the merge, and the
    // empty Asked shows that it comes before the password.
    SetAccessPasswordPrompt(&password);
    EXPECT_EQ(OfferServices(*dm, host).MergeDuplicateClients(), 0);
    EXPECT_TRUE(password.Asked.isEmpty());
    EXPECT_EQ(ClientsLeft(), QStringLiteral("3,4,6,7"));
}

TEST_F(OfferServicesTest, AUserBarredFromDictionariesMergesNoClients)
{
    Exec(Orders, QStringLiteral("update users set adata = ? where id = ?"),
         {QByteArrayLiteral("<Rules><List><BlockAll>1</BlockAll></List></Rules>"), module->_UserId});
    // The users dataset is reopened first so that the rights are loaded from the row just changed,
    // not from the one read earlier.
    dm->ReopenDS(*dm->users);
    dm->LoadRightsData();
    // The password is right and the answer is yes, so nothing but the user's rights can refuse the
    // merge.
    password.Typed = QStringLiteral("merge");
    try {
        OfferServices(*dm, host).MergeDuplicateClients();
        ADD_FAILURE() << "not refused";
    } catch (const ERightsRefused &refusal) {
        EXPECT_EQ(refusal.Message(), QStringLiteral("Права пользователя не позволяют редактировать справочники!"));
    }
    // No question and no prompt: the rights are checked before the user is asked anything.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(password.Asked.isEmpty());
    EXPECT_EQ(ClientsLeft(), QStringLiteral("3,4,6,7"));
    EXPECT_EQ(Value("select clientid from offers where id = 40").toInt(), 4);
}

TEST_F(OfferServicesTest, HiddenOrdersKeepTheirHistoryQuiet)
{
    for (const int id : {30, 60}) {
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
        // A bookmark marks the current row, so it has to be taken right after Locate has moved
        // there.
        rows << dm->offers->GetBookmark();
    }
    const int history = Value("select count(*) from offers_ch").toInt();
    OfferServices(*dm, host).HideFromAccounting();
    EXPECT_EQ(Value("select list(id) from (select id from offers where no1c = 1 order by id)").toString(), QStringLiteral("30,60"));
    // Two orders were changed, yet no history row was added.
    EXPECT_EQ(Value("select count(*) from offers_ch").toInt(), history);
    // Logging must be on after the call, or later changes to orders would go unrecorded too.
    EXPECT_TRUE(dm->LogOfferChanges);

    answer = mrCancel;
    // Order 40 replaces the old selection because it is not hidden yet; on 30 or 60 a cancel that
    // failed to stop the change would go unnoticed.
    rows = {};
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 40));
    rows << dm->offers->GetBookmark();
    OfferServices(*dm, host).HideFromAccounting();
    EXPECT_EQ(Value("select coalesce(no1c, 0) from offers where id = 40").toInt(), 0);
}

} // namespace
