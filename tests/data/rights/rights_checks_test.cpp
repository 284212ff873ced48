/*
 * Checks how stored XML rules allow or refuse changes to orders, batches and dictionaries. The
 * fixture makes one order and one batch, with a status of its own for each, and hands their data
 * sets to a RightsChecks object. For a case, Prepare rewrites the rules in the databases,
 * refreshes the data sets and loads the rights; Begin then brings the target into edit or insert
 * state, and the check's refusal text and the state it leaves are compared. That order matters,
 * because the check works on the loaded rules and the current record. The later tests cover
 * skipped and suspended checks, the status filter and lookups by record id.
 */
#include "data/rights/rights_checks.h"

#include "../data_test_support.h"
#include "common/test_support.h"

#include "data/settings/settings_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// User 1 is the one whose rights are checked. SetUp adds a second user with id 2, so a case with
// Creator = 2 has an order made by somebody else. The two statuses differ so that a refusal shows
// whether the order's or the batch's rules were applied.
constexpr int UserID = 1;
constexpr int OrderID = 100;
constexpr int BatchID = 200;
constexpr int OrderStatus = 7;
constexpr int BatchStatus = 8;

// A rules blob as the editors store it: the compressed XML text.
QVariant Rules(const QString &items)
{
    // A null string gives an invalid variant, which is stored as NULL: no rules at all. An empty
    // string that is not null would still give a document, with an empty Rules root. Cases that
    // leave their rules out take the first path.
    if (items.isNull())
        return {};
    // The items get a single root here, so cases write only what goes inside it:
    // <BlockParts>1</BlockParts> is stored as <Rules><BlockParts>1</BlockParts></Rules>, in UTF-8
    // and compressed.
    return CompressBytes((QStringLiteral("<Rules>") + items + QStringLiteral("</Rules>")).toUtf8());
}

// Stands for a blob that is present but unreadable, which must refuse changes, unlike a NULL blob,
// which refuses nothing.
const QVariant Damaged = QByteArray("\x01\x02 not rules");

// One row of the case table. The defaults describe a plain edit of the order with no rules stored,
// so a case names only what differs. Designated initialisers must follow the order of declaration,
// so moving a field here breaks the cases that name it.
struct RightsCase {
    const char *Title = "";
    QString User = {};       // items of the user's rights; null: none stored
    QString OrderRules = {}; // items of the order's status
    QString BatchRules = {}; // items of the batch's status
    // Picks the tab whose rules apply to an existing order: with 0 the items under T0 count, with
    // 1 the same T0 block is ignored.
    int ZType = 0;
    int Tab = 0; // the orders window's tab, for a new order
    // 0 means that no creator is recorded. Such an order counts as another's for BlockEditAnother,
    // yet it is not held back by the rule that only the creator may edit.
    int Creator = 0;
    bool EditOthers = false; // setting 1204
    // Matched by Target with case, so "Clients" and "clients" are different names.
    const char *DataSet = "offers";
    // Passed to the check as it stands. Orders are deleted with "del", batches and dictionaries
    // with "delete".
    const char *Operation = "edit";
    QStringList Changes = {}; // order or batch fields changed before the check
    QString Refusal = {};     // empty: the change passes
    QVariant UserBlob = {};  // replaces User when valid
    QVariant OrderBlob = {}; // replaces OrderRules when valid
};

// Holds the databases, the data sets and the RightsChecks object that reads them. Each test gets a
// new fixture, but the cases of one table share it, so Prepare has to overwrite whatever the case
// before it set.
class RightsChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Started();
        module = NewModule();
        module->_UserId = UserID;
        module->OpenDatabase(dbCatalogue);
        module->OpenDatabase(dbOrders);
        Orders(QStringLiteral("insert into users (id, name) values (?, ?)"), {UserID, TestUser});
        Orders(QStringLiteral("insert into users (id, name) values (2, 'other')"));
        // The creator and the type start as 0 and are set again for each case. ZREM and NOTEXT get
        // values other than "changed", so that Begin's assignment really alters them.
        Orders(QStringLiteral("insert into offers (id, statusid, ztype, creatorid, zrem, notext) values (?, ?, 0, 0, 'a', 'b')"),
               {OrderID, OrderStatus});
        Orders(QStringLiteral("insert into parts (id, name, statusid) values (?, 'batch', ?)"), {BatchID, BatchStatus});
        // The O column tells the two statuses apart: 1 for the order's, 0 for the batch's. The
        // filter set below on status_offers therefore shows status 7 and hides status 8.
        FbExecute(module->IBTransactionG(), QStringLiteral("insert into status (id, name, o, p) values (?, 'Закрыт', 1, 0)"),
                  {OrderStatus});
        FbExecute(module->IBTransactionG(), QStringLiteral("insert into status (id, name, o, p) values (?, 'Сборка', 0, 1)"),
                  {BatchStatus});
        TBRSRV::CommitTransaction(module->IBTransactionG());

        module->CreateProvider(dbCatalogue, QStringLiteral("status"), QStringLiteral("dsp_status"));
        status_offers.SetName(QStringLiteral("status_offers"));
        status_offers.SetProviderName(QStringLiteral("dsp_status"));
        module->AttachProvider(status_offers);
        // Leaves the batch's status out of view on purpose. Batch rules must work all the same, so
        // loading the rights may not depend on what this filter lets through.
        status_offers.SetFilter(QStringLiteral("O=1"));
        status_offers.SetFiltered(true);
        status_offers.Open();
        users = OpenBoundDataSet(*module, QStringLiteral("users"), dbOrders);
        offers.SetName(QStringLiteral("offers"));
        offers.SetProviderName(QStringLiteral("dsp_offers"));
        offers.SetCommandText(QStringLiteral("select * from offers"));
        module->AttachProvider(offers);
        offers.Open();
        parts = OpenBoundDataSet(*module, QStringLiteral("parts"), dbOrders);
        constructions = OpenBoundDataSet(*module, QStringLiteral("constructions"), dbOrders);
        // Empty data sets in memory, with just an ID field; no database stands behind them. The
        // order of the names counts: the first three are registered as dictionaries by index
        // below, and the fourth stays unregistered to show that the dictionary rule passes it by.
        for (const char *name : {"Clients", "Directions", "mans", "OstConstructions"}) {
            auto list = std::make_unique<DataSet>();
            list->SetName(QLatin1String(name));
            list->FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
            list->CreateDataSet();
            lists.push_back(std::move(list));
        }
        // Receives plain pointers, while the fixture keeps the ownership. The data sets must
        // therefore be created before this point.
        rights = std::make_unique<RightsChecks>(
            RightsChecks::Sources{module.get(), &settings, &offers, parts.get(), &status_offers, users.get()});
        // the shared lists, as the main data module names them; the offcut stock is none
        rights->SetDictionaries({lists[0].get(), lists[1].get(), lists[2].get()});
    }

    // Runs one statement on the orders database and commits it at once. It serves the users and
    // parts tables as well, despite the name.
    void Orders(const QString &sql, const QVariantList &params = {})
    {
        FbExecute(module->IBTransactionO(), sql, params);
        TBRSRV::CommitTransaction(module->IBTransactionO());
    }

    // Stores the case's rules, order and setting, and loads the rights.
    void Prepare(const RightsCase &c)
    {
        // Each call writes the user's, the order's and both statuses' data, with NULL where the
        // case gives no rules, so nothing is left of the previous case. A valid blob takes the
        // place of the text rules.
        Orders(QStringLiteral("update users set adata=? where id=?"),
               {c.UserBlob.isValid() ? c.UserBlob : Rules(c.User), UserID});
        Orders(QStringLiteral("update offers set ztype=?, creatorid=? where id=?"), {c.ZType, c.Creator, OrderID});
        FbExecute(module->IBTransactionG(), QStringLiteral("update status set adata=? where id=?"),
                  {c.OrderBlob.isValid() ? c.OrderBlob : Rules(c.OrderRules), OrderStatus});
        FbExecute(module->IBTransactionG(), QStringLiteral("update status set adata=? where id=?"),
                  {Rules(c.BatchRules), BatchStatus});
        TBRSRV::CommitTransaction(module->IBTransactionG());
        // The rows were changed by SQL, past the data sets, so these are read again before the
        // rights are loaded and the records looked up.
        for (DataSet *ds : {&status_offers, users.get(), &offers, parts.get()})
            ds->Refresh();
        // Assigned for each case, false included; otherwise one case with the setting on would let
        // the following ones edit others' orders.
        settings.Value<bool>(SettingTable::Personal, 1204) = c.EditOthers;
        rights->SetOffersTabNo(c.Tab);
        rights->LoadRightsData();
        // Makes the order and the batch the current records, whose statuses the checks take. The
        // "positions" case relies on it too: it changes constructions but is refused by the
        // order's status. A failed ASSERT here leaves only Prepare; the calling test goes on.
        ASSERT_TRUE(offers.Locate(QStringLiteral("ID"), OrderID));
        ASSERT_TRUE(parts->Locate(QStringLiteral("ID"), BatchID));
    }

    // Finds the data set that a case names. An unknown name throws std::logic_error, which the
    // case loop does not catch, so a mistyped case fails instead of checking the wrong data set.
    DataSet &Target(const char *name)
    {
        const QString wanted = QLatin1String(name);
        if (wanted == QLatin1String("offers"))
            return offers;
        if (wanted == QLatin1String("parts"))
            return *parts;
        if (wanted == QLatin1String("constructions"))
            return *constructions;
        for (const auto &list : lists) {
            if (list->Name() == wanted)
                return *list;
        }
        throw std::logic_error("no such data set");
    }

    // Puts the data set into the state its operation is checked in.
    static void Begin(DataSet &D, const RightsCase &c)
    {
        const QString op = QLatin1String(c.Operation);
        // True for constructions and the lists in memory. These get a new row whatever the
        // operation is, since the lists have none to edit: the "clients" case says "edit" but is
        // checked in insert state.
        const bool list = D.Name() != QLatin1String("offers") && D.Name() != QLatin1String("parts");
        if (op == QLatin1String("new") || op == QLatin1String("ins") || list) {
            D.Append();
        } else if (op == QLatin1String("edit")) {
            // An edit without Changes is still in edit state, just with no field altered.
            // Operations such as "del", "opt" or "include" on an order or a batch reach neither
            // branch and are checked in browse state.
            D.Edit();
            for (const QString &field : c.Changes)
                D.FieldByName(field)->SetAsString(QStringLiteral("changed"));
        }
    }

    // Members are destroyed in reverse order, so rights goes first, then the data sets it points
    // to, then the module, and the folder last. Keep that order when adding members.
    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
    SettingsValues settings;
    DataSet status_offers, offers;
    std::unique_ptr<DataSet> users, parts, constructions;
    std::vector<std::unique_ptr<DataSet>> lists;
    std::unique_ptr<RightsChecks> rights;
};

// The opening of a refusal that comes from a status, with the name SetUp gave it. The trailing
// space joins it to the rest of the sentence. Texts are compared exactly, so the spelling must
// match the checked code letter by letter.
const QString OrderName = QStringLiteral("Стутус заказа \"Закрыт\" ");
const QString BatchName = QStringLiteral("Стутус партии \"Сборка\" ");

// Shows which rule wins when several apply. With Creator = 2 and BlockAll on T0 the creator's
// refusal comes out, not the tab's. With OffersBlockAll set, changing ZREM passes if ZREM is in
// OffersAllowFields, but changing NOTEXT along with it is refused.
TEST_F(RightsChecksTest, ChecksFollowTheRulesInTheirOrder)
{
    // Field lists hold one name a line, split by a line feed with or without a carriage return,
    // and match whatever the letter case: "notext" blocks NOTEXT. "new" and "opt" look only at
    // their own rules, so a general block lets them pass. In the two cases about bounds the
    // repeated part alone fills the limit and the tags around it go over: MaxElements <a/> items
    // and the Rules root make one element too many.
    const RightsCase cases[] = {
        {.Title = "no rules", .Changes = {QStringLiteral("ZREM")}},
        {.Title = "allowed field alone",
         .OrderRules = QStringLiteral("<OffersBlockAll>1</OffersBlockAll><OffersAllowFields>notext&#13;&#10;ZREM</OffersAllowFields>"),
         .Changes = {QStringLiteral("ZREM")}},
        {.Title = "allowed and another field",
         .OrderRules = QStringLiteral("<OffersBlockAll>1</OffersBlockAll><OffersAllowFields>ZREM</OffersAllowFields>"),
         .Changes = {QStringLiteral("ZREM"), QStringLiteral("NOTEXT")},
         .Refusal = OrderName + QStringLiteral("не позволяет производить любые изменения!")},
        {.Title = "a flag that is no number is not set",
         .OrderRules = QStringLiteral("<OffersBlockAll>yes</OffersBlockAll>"), .Changes = {QStringLiteral("ZREM")}},
        {.Title = "blocked field, unknown lines skipped",
         .OrderRules = QStringLiteral("<OffersBlockFields>NOSUCHFIELD&#10;notext</OffersBlockFields>"),
         .Changes = {QStringLiteral("NOTEXT")},
         .Refusal = OrderName + QStringLiteral("не позволяет изменять поле заказа \"NOTEXT\" !")},
        {.Title = "blocked field unchanged",
         .OrderRules = QStringLiteral("<OffersBlockFields>NOSUCHFIELD&#10;NOTEXT</OffersBlockFields>"),
         .Changes = {QStringLiteral("ZREM")}},
        {.Title = "creator before everything else", .User = QStringLiteral("<Tabs><T0><BlockAll>1</BlockAll></T0></Tabs>"),
         .Creator = 2, .Refusal = QStringLiteral("Заказ может быть отредактирован только создателем!")},
        {.Title = "setting 1204 lets others' orders be edited", .Creator = 2, .EditOthers = true},
        {.Title = "order of the tab", .User = QStringLiteral("<Tabs><T0><BlockAll>1</BlockAll></T0></Tabs>"),
         .Refusal = QStringLiteral("Права пользователя не позволяют производить любые изменения!")},
        {.Title = "order of another tab", .User = QStringLiteral("<Tabs><T0><BlockAll>1</BlockAll></T0></Tabs>"), .ZType = 1},
        {.Title = "order without creator is another's",
         .User = QStringLiteral("<Tabs><T0><BlockEditAnother>1</BlockEditAnother></T0></Tabs>"),
         .Refusal = QStringLiteral("Права пользователя не позволяют редактировать чужие заказы!")},
        {.Title = "own order", .User = QStringLiteral("<Tabs><T0><BlockEditAnother>1</BlockEditAnother></T0></Tabs>"),
         .Creator = UserID},
        {.Title = "new order refused in insert state", .User = QStringLiteral("<Tabs><T0><BlockNew>1</BlockNew></T0></Tabs>"),
         .Operation = "new", .Refusal = QStringLiteral("Права пользователя не позволяют создавать новый заказ!")},
        {.Title = "new order on another tab", .User = QStringLiteral("<Tabs><T0><BlockNew>1</BlockNew></T0></Tabs>"),
         .Tab = 1, .Operation = "new"},
        {.Title = "new order checked alone", .User = QStringLiteral("<Tabs><T0><BlockAll>1</BlockAll></T0></Tabs>"),
         .Operation = "new"},
        {.Title = "status forbids deleting", .OrderRules = QStringLiteral("<OffersBlockDelete>1</OffersBlockDelete>"),
         .Operation = "del", .Refusal = OrderName + QStringLiteral("не позволяет удалять заказы!")},
        {.Title = "user may not delete", .User = QStringLiteral("<Tabs><T0><BlockDel>1</BlockDel></T0></Tabs>"),
         .Operation = "del", .Refusal = QStringLiteral("Права пользователя не позволяют удялять заказы!")},
        {.Title = "user may not delete others'",
         .User = QStringLiteral("<Tabs><T0><BlockDelAnother>1</BlockDelAnother></T0></Tabs>"), .Creator = 2,
         .EditOthers = true, .Operation = "del",
         .Refusal = QStringLiteral("Права пользователя не позволяют удялять чужие заказы!")},
        {.Title = "positions", .OrderRules = QStringLiteral("<OffersBlockAllConstructions>1</OffersBlockAllConstructions>"),
         .DataSet = "constructions", .Operation = "ins",
         .Refusal = OrderName + QStringLiteral("не позволяет производить любые изменения с позициями!")},
        {.Title = "order optimisation", .OrderRules = QStringLiteral("<OffersBlockOpt>1</OffersBlockOpt>"),
         .Operation = "opt", .Refusal = OrderName + QStringLiteral("не позволяет проводить оптимизацию!")},
        {.Title = "optimisation checked alone", .OrderRules = QStringLiteral("<OffersBlockAll>1</OffersBlockAll>"),
         .Operation = "opt"},
        {.Title = "clients", .User = QStringLiteral("<List><BlockAll>1</BlockAll></List>"), .DataSet = "Clients",
         .Refusal = QStringLiteral("Права пользователя не позволяют редактировать справочники!")},
        {.Title = "directions", .User = QStringLiteral("<List><BlockAll>1</BlockAll></List>"), .DataSet = "Directions",
         .Operation = "delete", .Refusal = QStringLiteral("Права пользователя не позволяют редактировать справочники!")},
        {.Title = "every dictionary", .User = QStringLiteral("<List><BlockAll>1</BlockAll></List>"), .DataSet = "mans",
         .Operation = "delete", .Refusal = QStringLiteral("Права пользователя не позволяют редактировать справочники!")},
        {.Title = "offcut stock is no dictionary", .User = QStringLiteral("<List><BlockAll>1</BlockAll></List>"),
         .DataSet = "OstConstructions"},
        {.Title = "batch deleted", .BatchRules = QStringLiteral("<PartsBlockAll>1</PartsBlockAll>"), .DataSet = "parts",
         .Operation = "delete", .Refusal = BatchName + QStringLiteral("не позволяет производить любые изменения!")},
        {.Title = "batch optimised", .BatchRules = QStringLiteral("<PartsBlockAll>1</PartsBlockAll>"), .DataSet = "parts",
         .Operation = "opt"},
        {.Title = "batch optimisation", .BatchRules = QStringLiteral("<PartsBlockOpt>1</PartsBlockOpt>"),
         .DataSet = "parts", .Operation = "opt",
         .Refusal = BatchName + QStringLiteral("не позволяет проводить оптимизацию!")},
        {.Title = "user may not change batches", .User = QStringLiteral("<BlockParts>1</BlockParts>"), .DataSet = "parts",
         .Changes = {QStringLiteral("ZREM")},
         .Refusal = QStringLiteral("Права пользователя не позволяют редактировать партии!")},
        {.Title = "batch content", .BatchRules = QStringLiteral("<PartsBlockOffers>1</PartsBlockOffers>"),
         .DataSet = "parts", .Operation = "include",
         .Refusal = BatchName + QStringLiteral("не позволяет производить изменения с составом!")},
        {.Title = "batch content rule on an edit", .BatchRules = QStringLiteral("<PartsBlockOffers>1</PartsBlockOffers>"),
         .DataSet = "parts", .Changes = {QStringLiteral("ZREM")}},
        {.Title = "unreadable user rights refuse everything", .Operation = "opt",
         .Refusal = QStringLiteral("Права пользователя \"tester\" повреждены и не читаются: изменения запрещены!"),
         .UserBlob = Damaged},
        {.Title = "unreadable status refuses once a rule is read", .Changes = {QStringLiteral("ZREM")},
         .Refusal = QStringLiteral("Правила статуса \"Закрыт\" повреждены и не читаются: изменения запрещены!"),
         .OrderBlob = Damaged},
        {.Title = "unreadable status not read", .User = QStringLiteral("<Tabs/>"), .DataSet = "Clients",
         .OrderBlob = Damaged},
        // the blob is shared through the database: a small one inflating past
        // the bounds of XML from outside is damaged, not loaded
        {.Title = "rights inflating past their bound are unreadable", .Operation = "opt",
         .Refusal = QStringLiteral("Права пользователя \"tester\" повреждены и не читаются: изменения запрещены!"),
         .UserBlob = DeflatedRepeat("<Rules>", " ", XMLTextBounds{}.MaxBytes, "</Rules>")},
        {.Title = "rules of too many elements are unreadable", .Changes = {QStringLiteral("ZREM")},
         .Refusal = QStringLiteral("Правила статуса \"Закрыт\" повреждены и не читаются: изменения запрещены!"),
         .OrderBlob = DeflatedRepeat("<Rules>", "<a/>", XMLTextBounds{}.MaxElements, "</Rules>")},
        {.Title = "plain XML rules are read",
         .Changes = {QStringLiteral("ZREM")},
         .Refusal = OrderName + QStringLiteral("не позволяет производить любые изменения!"),
         .OrderBlob = QByteArray("\xEF\xBB\xBF \r\n<Rules><OffersBlockAll>1</OffersBlockAll></Rules>")},
    };
    for (const RightsCase &c : cases) {
        SCOPED_TRACE(c.Title);
        Prepare(c);
        DataSet &D = Target(c.DataSet);
        Begin(D, c);
        // Taken after Begin and before the check, because a refusal may cancel the change.
        const DataSetState before = D.State();
        QString refusal;
        try {
            // With -1 the status comes from the current record; the last test passes a status id
            // here instead. Only ERightsRefused is caught, so another kind of exception fails the
            // test. With no refusal the text stays empty, which is what a passing case expects.
            rights->CheckUserRights(D, QLatin1String(c.Operation), -1);
        } catch (const ERightsRefused &e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, c.Refusal);
        // A refusal cancels the change, except a new order's.
        const bool keeps = c.Refusal.isEmpty() || QLatin1String(c.Operation) == QLatin1String("new");
        // A refused edit goes from edit back to browse, while a refused "new" stays in insert
        // state. For a refused "del" of an order both values are browse, so there the line proves
        // little.
        EXPECT_EQ(D.State(), keeps ? before : DataSetState::Browse);
        // Drops what Begin started, so the next Prepare finds the data set in browse state. The
        // changed values are not posted.
        D.Cancel();
    }
}

// A skip is good for one check of that data set, while suspension lasts until it is turned off.
// The same "del" on the same order is repeated, so only the skip or the suspension can change the
// outcome.
TEST_F(RightsChecksTest, SkipsAndSuspensionLetChecksPass)
{
    Prepare({.Title = "", .User = QStringLiteral("<Tabs><T0><BlockAll>1</BlockAll></T0></Tabs>")});
    SkipNextRightsCheck(offers);
    EXPECT_TRUE(RightsCheckSkipPending(offers));
    EXPECT_NO_THROW(rights->CheckUserRights(offers, QStringLiteral("del"), -1));
    // The check that passed has used the skip up, so the next one is refused by the BlockAll rule.
    EXPECT_FALSE(RightsCheckSkipPending(offers));
    EXPECT_THROW(rights->CheckUserRights(offers, QStringLiteral("del"), -1), ERightsRefused);
    // A check while suspended uses the permission up too.
    rights->SetRightsCheckSuspended(true);
    SkipNextRightsCheck(offers);
    EXPECT_NO_THROW(rights->CheckUserRights(offers, QStringLiteral("del"), -1));
    rights->SetRightsCheckSuspended(false);
    // Would pass if the skip set during the suspension were still pending.
    EXPECT_THROW(rights->CheckUserRights(offers, QStringLiteral("del"), -1), ERightsRefused);

    Prepare({.Title = "", .UserBlob = Damaged});
    // With unreadable rights prices are hidden, as if BlockPrices were set.
    EXPECT_TRUE(rights->PricesHidden());
    rights->SetRightsCheckSuspended(true);
    // Suspension goes before the refusal for damaged rights, which would otherwise stop this edit.
    EXPECT_NO_THROW(rights->CheckUserRights(offers, QStringLiteral("edit"), -1));
}

// Loading has to reach statuses that the filter hides and still leave the filter on. The rules are
// therefore put on the batch's status, which has O = 0.
TEST_F(RightsChecksTest, LoadingKeepsTheStatusFilterAndReadsPricesHidden)
{
    Prepare({.Title = "", .User = QStringLiteral("<BlockPrices>1</BlockPrices>"),
             .BatchRules = QStringLiteral("<PartsBlockAll>1</PartsBlockAll>")});
    EXPECT_TRUE(rights->PricesHidden());
    EXPECT_TRUE(status_offers.Filtered());
    EXPECT_EQ(status_offers.RecordCount(), 1);
    // Every status with stored rules, whatever the filter; a NULL blob gives no item.
    TXMLItem *root = rights->StatusRulesDoc().Root();
    // Only status 8 has rules here; status 7 was stored with NULL. ASSERT is used because the
    // lines below reach into the first item.
    ASSERT_EQ(root->SubItemCount(), 1);
    // An item is named by the status id, here "8". Its NAME is not part of the stored blob, which
    // holds just PartsBlockAll, so loading adds it for use in refusal texts.
    EXPECT_EQ(root->SubItems(0)->Name(), QString::number(BatchStatus));
    EXPECT_EQ(root->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(), QStringLiteral("Сборка"));
    EXPECT_EQ(root->SubItems(0)->NamedItem(QStringLiteral("PartsBlockAll"))->Text(), QStringLiteral("1"));
    // Loading again replaces the earlier rights: BlockPrices is gone, and the document still has a
    // root, with nothing in it.
    Prepare({.Title = ""});
    EXPECT_FALSE(rights->PricesHidden());
    EXPECT_EQ(rights->UserRightsDoc().Root()->SubItemCount(), 0);
}

TEST_F(RightsChecksTest, RecordStatusChecksTakeTheStatusOfTheRow)
{
    // No record: no query and no check, although every check would refuse.
    Prepare({.Title = "", .UserBlob = Damaged});
    // The table does not exist, so a query would raise a database error; with id 0 the call
    // returns before one is made. The same name with id 1 fails at the end of this test.
    EXPECT_NO_THROW(rights->CheckRecordStatusRights(QStringLiteral("no_such_table"), 0));
    EXPECT_NO_THROW(rights->CheckRecordStatusRights(QStringLiteral("parts"), -5));
    Prepare({.Title = "", .BatchRules = QStringLiteral("<PartsBlockOffers>1</PartsBlockOffers>")});
    EXPECT_NO_THROW(rights->CheckRecordStatusRights(QStringLiteral("offers"), OrderID)); // status 7 has no rules
    try {
        rights->CheckRecordStatusRights(QStringLiteral("parts"), BatchID);
        ADD_FAILURE() << "not refused";
    } catch (const ERightsRefused &e) {
        // The check by record applies the rule on the batch's content, with the same text as
        // "include" in the case table, after finding status 8 from the batch's row.
        EXPECT_EQ(e.Message(), BatchName + QStringLiteral("не позволяет производить изменения с составом!"));
    }
    // A status of its own: a status without rules refuses nothing.
    EXPECT_NO_THROW(rights->CheckUserRights(*parts, QStringLiteral("exclude"), 9));
    // An id above zero does lead to the table being looked up. A text that is more than a table
    // name ends in the same kind of error.
    EXPECT_THROW(rights->CheckRecordStatusRights(QStringLiteral("no_such_table"), 1), EDatabaseError);
    EXPECT_THROW(rights->CheckRecordStatusRights(QStringLiteral("parts where 1=1"), 1), EDatabaseError);
}

} // namespace
