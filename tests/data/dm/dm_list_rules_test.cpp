/*
 * Exercises the rules a data module keeps on its reference lists: which rows may be deleted, where
 * new IDs come from, which names collide, what a user's rights forbid, and how calculated fields
 * and filters follow their sources. A fixture writes rows by SQL, starts the module and reopens
 * the lists on them. The tests then act on the module's datasets and, where a table is involved,
 * read it back through Committed, which tells a stored change from one that exists only in the
 * dataset. Hooks stand in for the windows that would otherwise supply selections and reloads.
 */
#include "dm_test_support.h"

#include "data/brsrv.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// Order 1 refers to maker 3, client 17 and batch 5 of stage 3 (part2id).
class DMListRulesTest : public DMTest {
protected:
    // The base SetUp comes first because Exec works on the databases it prepares. The rows go in
    // before Start, and the lists are closed and reopened after it, so every test begins with the
    // same known rows loaded.
    void SetUp() override
    {
        DMTest::SetUp();
        // This single order makes maker 3, client 17 and batch 5 undeletable. Maker 4, client 18
        // and batch 6 are its unused counterparts, so both outcomes of a rule can be tried.
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, makerid, clientid, part2id) values (1, 0, 3, 17, 5)"));
        Exec(Orders, QStringLiteral("insert into makers (id, name) values (3, 'Завод')"));
        Exec(Orders, QStringLiteral("insert into makers (id, name) values (4, 'Другой')"));
        Exec(Orders, QStringLiteral("insert into measures (id, name) values (2, 'шт')"));
        Exec(Orders, QStringLiteral("insert into clients (id, name) values (17, 'ООО \"Рога, и Копыта\"')"));
        Exec(Orders, QStringLiteral("insert into clients (id, name) values (18, 'Свободный')"));
        // Batch 5 has the status '*' and batch 6 an empty one. That difference decides which of
        // them may be renamed.
        Exec(Orders, QStringLiteral("insert into parts (id, name, zstatus) values (5, 'Партия 5', '*')"));
        Exec(Orders, QStringLiteral("insert into parts (id, name, zstatus) values (6, 'Партия 6', '')"));
        // The two jobs are mirror images: job 1 has only getrec filled (2 against 0), job 2 only
        // storerec (0 against 3). Each one leads to its own refusal text when it is deleted.
        Exec(QStringLiteral("BRCUTS.FDB"), QStringLiteral("insert into cuts (id, name, getrec, storerec) values (1, 'out', 2, 0)"));
        Exec(QStringLiteral("BRCUTS.FDB"), QStringLiteral("insert into cuts (id, name, getrec, storerec) values (2, 'stored', 0, 3)"));
        Start();
        for (DataSet *list : {dm->makers, dm->measures, dm->Clients, dm->parts}) {
            list->Close();
            list->SetCommandText(QString());
        }
        // The text is replaced while the list is closed and before the loop below opens it. The
        // select has no condition, so clients 17 and 18 are both loaded.
        dm->Clients->SetCommandText(QStringLiteral("select * from clients"));
        for (DataSet *list : {dm->makers, dm->measures, dm->Clients, dm->parts})
            list->Open();
        // The cut jobs live in another database than the other lists and keep their command text,
        // so they are only closed and opened to show the two rows above.
        dm->CUTS->Close();
        dm->CUTS->Open();
    }
    // Takes a query that yields one number. It reads through Committed and not through a dataset,
    // so a row removed only on screen would still be counted.
    int Count(const QString &sql) { return Committed(Orders, sql).toInt(); }
    // Renames one row through the dataset, so that the module's checks on Post run. A row that is
    // not found fails the test but ends only this helper; the caller's next lines still run.
    void PostName(DataSet &list, int id, const QString &name)
    {
        ASSERT_TRUE(list.Locate(QStringLiteral("ID"), id));
        list.Edit();
        list.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        list.Post();
    }
};

} // namespace

TEST_F(DMListRulesTest, AListRowThatAnOrderUsesStays)
{
    ASSERT_TRUE(dm->makers->Locate(QStringLiteral("ID"), 3));
    // Emptied first, because the comparison below expects exactly one text and would also see
    // anything shown earlier.
    messages.clear();
    // The refusal is told to the user through the message, while EAbort only stops the delete.
    // Both halves are checked, and then that the row is still in the table.
    EXPECT_THROW(dm->makers->Delete(), EAbort);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Запись не может быть удалена, так как на нее есть ссылки в заказах!")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from makers where id = 3")), 1);
    // No order has maker 4, so the same delete goes through. Without this half, a rule that
    // refused every delete would pass.
    ASSERT_TRUE(dm->makers->Locate(QStringLiteral("ID"), 4));
    dm->makers->Delete();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from makers where id = 4")), 0);
    // Shifts are referred to through ShiftID.
    Exec(Orders, QStringLiteral("insert into shift (id, name) values (31, 'used')"));
    Exec(Orders, QStringLiteral("insert into shift (id, name) values (32, 'free')"));
    Exec(Orders, QStringLiteral("update offers set shiftid = 31 where id = 1"));
    // The shifts and the order's shiftid were written behind the module's back, so the list must
    // be reopened before Locate can find 31 and 32.
    dm->ReopenDS(*dm->shift);
    ASSERT_TRUE(dm->shift->Locate(QStringLiteral("ID"), 31));
    EXPECT_THROW(dm->shift->Delete(), EAbort);
    ASSERT_TRUE(dm->shift->Locate(QStringLiteral("ID"), 32));
    dm->shift->Delete();
    // One query covers both outcomes: 31 stays and 32 goes, which leaves 1. The Locate calls above
    // tie each outcome to its row.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from shift where id in (31, 32)")), 1);
    // Measures have no column in the orders.
    ASSERT_TRUE(dm->measures->Locate(QStringLiteral("ID"), 2));
    dm->measures->Delete();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from measures where id = 2")), 0);
}

TEST_F(DMListRulesTest, ANewListRowTakesItsIDFromItsOwnGenerator)
{
    // The two generators start far apart, so a list that drew from the wrong one would show it. A
    // generator set to 40 hands out 41 next, and one set to 70 hands out 71.
    Exec(Orders, QStringLiteral("set generator measures_id to 40"));
    Exec(Orders, QStringLiteral("set generator makers_id to 70"));
    for (DataSet *list : {dm->measures, dm->makers}) {
        list->Append();
        list->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("новый"));
        list->Post();
    }
    // The list still stands on the row it has just posted, so the ID can be read without a search.
    // It was never assigned here, which means posting must have filled it in.
    EXPECT_EQ(dm->measures->FieldByName(QStringLiteral("ID"))->AsInteger(), 41);
    EXPECT_EQ(dm->makers->FieldByName(QStringLiteral("ID"))->AsInteger(), 71);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from measures where id = 41")), 1);
}

TEST_F(DMListRulesTest, HolidayIDsStartAfterTheSeeds)
{
    dm->Holidays->Append();
    dm->Holidays->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Новый"));
    dm->Holidays->Post();
    // The test sets no generator, so 1001 rests on the state in which the database starts. A
    // holiday added through the list during SetUp would shift this number.
    EXPECT_EQ(dm->Holidays->FieldByName(QStringLiteral("ID"))->AsInteger(), 1001);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from holidays where id = 1001")), 1);
}

TEST_F(DMListRulesTest, ClientNamesAreUniqueApartFromCaseBlanksAndPunctuation)
{
    dm->Clients->Append();
    // Without case, blanks, quotes, comma and full stop, this name and that of client 17 both come
    // down to "ооорогаикопыта", so the post has to fail.
    dm->Clients->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("ооо рога и копыта."));
    EXPECT_THROW(dm->Clients->Post(), EDatabaseError);
    // A refused Post leaves the new row open for editing. It has to be dropped before the list is
    // used again, and the count of 2 confirms that only clients 17 and 18 exist.
    dm->Clients->Cancel();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from clients")), 2);
    // Renaming a client to its own name is no duplicate.
    PostName(*dm->Clients, 18, QStringLiteral("Свободный."));
    // The new name differs from the old one by a full stop, which the comparison ignores, so the
    // check must leave out the row being saved. The full stop itself is stored: only the
    // comparison uses the reduced form.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select name from clients where id = 18")).toString(),
              QStringLiteral("Свободный."));
    EXPECT_EQ(dm->GetClientName(17), QStringLiteral("ООО \"Рога, и Копыта\""));
    // An ID that no client has gives an empty name and no exception.
    EXPECT_TRUE(dm->GetClientName(99).isEmpty());
}

TEST_F(DMListRulesTest, AClientWithOrdersStays)
{
    ASSERT_TRUE(dm->Clients->Locate(QStringLiteral("ID"), 17));
    messages.clear();
    EXPECT_THROW(dm->Clients->Delete(), EAbort);
    // Clients have a refusal text of their own, different from the one the makers list shows for
    // the same situation.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Клиент не может быть удален, так как у него есть заказы!")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from clients where id = 17")), 1);
    ASSERT_TRUE(dm->Clients->Locate(QStringLiteral("ID"), 18));
    dm->Clients->Delete();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from clients where id = 18")), 0);
}

TEST_F(DMListRulesTest, TheUsersRightsHoldOnEveryDictionaryAndTheRatesAndDiscountsInIt)
{
    // The rate 90 and the discount 5 are the values a refused change must leave behind. Both are
    // written by SQL, so the two lists are reopened below to load them.
    Exec(Orders, QStringLiteral("insert into pcurrency (id, pid, name, k) values (7, 0, 'USD', 90)"));
    Exec(Orders, QStringLiteral("update clients set r1 = 5 where id = 18"));
    for (DataSet *list : {dm->PCurrency, dm->Clients})
        dm->ReopenDS(*list);
    const QString dictionaries = QStringLiteral("Права пользователя не позволяют редактировать справочники!");
    const QString rates = QStringLiteral("Права пользователя не позволяют изменять курсы валют!");
    const QString discounts = QStringLiteral("Права пользователя не позволяют изменять скидки!");
    // Each case gives a user's rights, one change to one row, the refusal expected and a query for
    // what the table holds afterwards. The paired cases mark the limits of a right: with BlockCurr
    // the rate is refused but a new currency name is stored, and with BlockRedicts both discount
    // fields are refused but a new client name is stored.
    const struct {
        const char *Title;
        const char *Rights;
        DataSet *List;
        int ID;
        const char *Field; // nullptr: the row is deleted
        QVariant Value;
        QString Refusal; // empty: the change is written
        const char *Stored; // what the table holds afterwards
        QVariant Expected;
    } cases[] = {
        {"maker renamed", "<List><BlockAll>1</BlockAll></List>", dm->makers, 4, "NAME", QStringLiteral("Новый"),
         dictionaries, "select name from makers where id = 4", QStringLiteral("Другой")},
        {"measure deleted", "<List><BlockAll>1</BlockAll></List>", dm->measures, 2, nullptr, {}, dictionaries,
         "select count(*) from measures where id = 2", 1},
        {"client deleted", "<List><BlockAll>1</BlockAll></List>", dm->Clients, 18, nullptr, {}, dictionaries,
         "select count(*) from clients where id = 18", 1},
        {"currency deleted", "<List><BlockAll>1</BlockAll></List>", dm->PCurrency, 7, nullptr, {}, dictionaries,
         "select count(*) from pcurrency where id = 7", 1},
        {"rate changed", "<BlockCurr>1</BlockCurr>", dm->PCurrency, 7, "K", 95.5, rates,
         "select k from pcurrency where id = 7", 90},
        {"currency renamed", "<BlockCurr>1</BlockCurr>", dm->PCurrency, 7, "NAME", QStringLiteral("$"), {},
         "select name from pcurrency where id = 7", QStringLiteral("$")},
        {"client's discount changed", "<BlockRedicts>1</BlockRedicts>", dm->Clients, 18, "R1", 7, discounts,
         "select r1 from clients where id = 18", 5},
        {"client's discount text changed", "<BlockRedicts>1</BlockRedicts>", dm->Clients, 18, "RS2", QStringLiteral("3"),
         discounts, "select coalesce(rs2, '') from clients where id = 18", QString()},
        {"client renamed", "<BlockRedicts>1</BlockRedicts>", dm->Clients, 18, "NAME", QStringLiteral("Занятой"), {},
         "select name from clients where id = 18", QStringLiteral("Занятой")},
    };
    // The cases run in order on one database and build on each other: currency 7 and client 18
    // must survive their refused deletes to be edited later. Rows are found by ID, so the renames
    // that do succeed disturb nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        // The rights are kept as XML in the user's own row, so each case replaces that document
        // for the user who is logged in.
        Exec(Orders, QStringLiteral("update users set adata = ? where id = ?"),
             {QByteArray(QByteArray("<Rules>") + c.Rights + "</Rules>"), module->_UserId});
        // The users list is reopened before the rights are loaded, so that the list already holds
        // the XML written above.
        dm->ReopenDS(*dm->users);
        dm->LoadRightsData();
        DataSet &list = *c.List;
        ASSERT_TRUE(list.Locate(QStringLiteral("ID"), c.ID));
        // Stays empty when nothing is thrown, which is just what the cases without a refusal
        // expect.
        QString refusal;
        try {
            if (c.Field) {
                list.Edit();
                list.FieldByName(QLatin1String(c.Field))->SetValue(c.Value);
                list.Post();
            } else {
                list.Delete();
            }
        } catch (const ERightsRefused &e) {
            // Only ERightsRefused counts as a refusal. Any other exception leaves the loop and
            // fails the test, so a database error cannot pass for a right at work.
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, c.Refusal);
        // No Cancel is called here, so a refused edit must bring the list back to Browse by
        // itself. The next case relies on that.
        EXPECT_EQ(list.State(), DataSetState::Browse);
        // Both sides are compared as text, so a rate read as a floating-point 90 equals the
        // integer 90 of the case.
        EXPECT_EQ(Committed(Orders, QLatin1String(c.Stored)).toString(), c.Expected.toString());
    }
    // a user barred from discounts still makes new clients without any
    dm->Clients->Append();
    // The rights of the last case are still in force. Only the name is set, so the check must not
    // take the untouched discount fields of a new row for a change.
    dm->Clients->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Новый клиент"));
    dm->Clients->Post();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from clients where name = 'Новый клиент'")), 1);
}

TEST_F(DMListRulesTest, BatchNamesAreUniqueAndAProcessedBatchKeepsItsName)
{
    DataSet &parts = *dm->parts;
    // A name another batch has.
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), 6));
    parts.Edit();
    parts.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Партия 5"));
    EXPECT_THROW(parts.Post(), EDatabaseError);
    // The refused name is still in the open edit. Cancel restores the old one, so the rename below
    // starts from a clean row.
    parts.Cancel();
    // A name with a quote goes in as a value.
    PostName(parts, 6, QStringLiteral("Партия \"6\" 'x'"));
    // The name holds both kinds of quote mark. Pasted into the text of a uniqueness query, the
    // single quotes would end the literal early and the post would fail.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select name from parts where id = 6")).toString(),
              QStringLiteral("Партия \"6\" 'x'"));
    // A processed batch posts with its old name only.
    PostName(parts, 5, QStringLiteral("Партия 5"));
    // Posting batch 5 under its own name has just succeeded, so the rule compares old and new
    // names and does not forbid the edit as such. Batch 6, whose status is empty, could be
    // renamed.
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), 5));
    parts.Edit();
    parts.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Другая"));
    EXPECT_THROW(parts.Post(), EDatabaseError);
    parts.Cancel();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select name from parts where id = 5")).toString(),
              QStringLiteral("Партия 5"));
}

TEST_F(DMListRulesTest, ABatchWithOrdersOfItsStageStays)
{
    DataSet &parts = *dm->parts;
    // The order holds batch 5 in part2id, which belongs to stage 3. While the module works on
    // stage 1 that reference does not count, and the delete goes through.
    module->BatchKind = 1;
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), 5));
    parts.Delete();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from parts where id = 5")), 0);

    // Batch 5 comes back with the same ID, so the untouched order refers to it again and the stage
    // is what changes between the two deletes. The list must be reopened to see the row.
    Exec(Orders, QStringLiteral("insert into parts (id, name) values (5, 'Партия 5')"));
    parts.Close();
    parts.Open();
    module->BatchKind = 3;
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), 5));
    EXPECT_THROW(parts.Delete(), EDatabaseError);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from parts where id = 5")), 1);
}

TEST_F(DMListRulesTest, ACutJobWithOffcutsOutStays)
{
    // Job 1 has getrec 2 and is told to return offcuts to the store; job 2 has storerec 3 and is
    // told to take them out. The messages show which of the two columns stopped the delete.
    const struct {
        int ID;
        const char *Message;
    } cases[] = {{1, "Необходимо вернуть обрезки на склад перед удалением оптимизации!"},
                 {2, "Необходимо забрать обрезки со склада перед удалением оптимизации!"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(dm->CUTS->Locate(QStringLiteral("ID"), c.ID));
        try {
            dm->CUTS->Delete();
            // Reached only when Delete returns normally; without it a delete that was wrongly
            // allowed would go unreported here.
            ADD_FAILURE() << c.ID;
        } catch (const EDatabaseError &error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.Message));
        }
        // The refused job must still be in the list as well, not just in its table.
        EXPECT_TRUE(dm->CUTS->Locate(QStringLiteral("ID"), c.ID));
    }
}

TEST_F(DMListRulesTest, APaymentTotalFollowsItsRate)
{
    // A dataset built in memory, with no table behind it, so the handler's arithmetic is tested
    // apart from the way payments are opened and stored.
    DataSet pays;
    for (const char *name : {"ZSum", "K"})
        pays.AddField(std::make_unique<Field>(QLatin1String(name), FieldType::Float));
    pays.AddField(std::make_unique<Field>(QStringLiteral("Total"), FieldType::Float, 0, FieldKind::Calculated));
    // The handler is attached before the dataset is created, so that it is in place when the first
    // row is calculated.
    pays.Events().OnCalcFields = [this](DataSet &DS) { dm->PaysCalcFields(DS); };
    pays.CreateDataSet();
    // A positive rate multiplies, a negative one divides by its absolute value, and zero leaves
    // the sum alone. For a sum of 1000, a rate of 2 gives 2000, -40 gives 1000 / 40 = 25, and 0
    // gives 1000.
    const struct {
        double K;
        double Total;
    } cases[] = {{-40, 25}, {2, 2000}, {0, 1000}};
    for (const auto &c : cases) {
        pays.Append();
        pays.FieldByName(QStringLiteral("ZSum"))->SetAsFloat(1000);
        pays.FieldByName(QStringLiteral("K"))->SetAsFloat(c.K);
        pays.Post();
        EXPECT_DOUBLE_EQ(pays.FieldByName(QStringLiteral("Total"))->AsFloat(), c.Total) << c.K;
    }
}

// A payment opened as the program opens it names its currency and takes the
// rate of each currency it is moved to; its total follows.
TEST_F(DMListRulesTest, APaymentMovedToAnotherCurrencyTakesItsRate)
{
    Exec(Orders, QStringLiteral("insert into pcurrency (id, name, k) values (501, 'RUB', 1)"));
    Exec(Orders, QStringLiteral("insert into pcurrency (id, name, k) values (502, 'USD', 90)"));
    // The currencies were inserted after the module started, so the list has to be reopened before
    // a payment can find their names and rates.
    dm->ReopenDS(*dm->PCurrency);
    DataSet &pays = *dm->Pays;
    pays.Open();
    pays.Append();
    // The sum is set once, before the currency, so each later change of the total comes from the
    // rate.
    pays.FieldByName(QStringLiteral("ZSum"))->SetAsFloat(1000);
    const struct {
        int Currency;
        const char *Name;
        double K;
    } steps[] = {{501, "RUB", 1}, {502, "USD", 90}};
    for (const auto &step : steps) {
        pays.FieldByName(QStringLiteral("Currency_ID"))->SetAsInteger(step.Currency);
        // All three values are read before the row is posted: setting the currency must update
        // them at once. With a sum of 1000, the total goes from 1000 to 90000 when the currency
        // moves from 501 to 502.
        EXPECT_EQ(pays.FieldByName(QStringLiteral("Currency_Name"))->AsString(), QLatin1String(step.Name));
        EXPECT_DOUBLE_EQ(pays.FieldByName(QStringLiteral("K"))->AsFloat(), step.K) << step.Name;
        EXPECT_DOUBLE_EQ(pays.FieldByName(QStringLiteral("Total"))->AsFloat(), 1000 * step.K) << step.Name;
    }
    pays.Post();
    // This is the only payment, so the query needs no condition. The rate of the last currency
    // chosen is the one stored.
    EXPECT_DOUBLE_EQ(Committed(Orders, QStringLiteral("select k from pays")).toDouble(), 90);
}

TEST_F(DMListRulesTest, TheProductionWindowsSelectorsFilterTheStock)
{
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, manid) values (1, 7, 2)"));
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, manid) values (2, 8, 2)"));
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, manid) values (3, 7, 3)"));
    DataSet &stock = *dm->ostprofiles;
    dm->ReopenDS(stock);
    stock.SetFiltered(true);
    // Neither selector hook is set by this test yet, so turning the filter on must hide nothing.
    EXPECT_EQ(stock.RecordCount(), 3) << "without the window every row";
    int workshop = 2;
    int store = 0;
    // The hooks read the two local variables by reference, so assigning a variable is enough to
    // change the selection.
    TDM::Hooks().WorkshopSelector = [&workshop] { return workshop; };
    TDM::Hooks().StockSelector = [&store] { return store; };
    // The dataset cannot know that a selector has changed, so the filter is switched off and on to
    // test each row again.
    const auto shown = [&stock] {
        stock.SetFiltered(false);
        stock.SetFiltered(true);
        return stock.RecordCount();
    };
    // The workshop is matched with manid and the store with pid, and 0 means no restriction.
    // Workshop 2 shows rows 1 and 2; with store 7 added only row 1 is left; store 7 alone shows
    // rows 1 and 3.
    EXPECT_EQ(shown(), 2);
    store = 7;
    EXPECT_EQ(shown(), 1);
    workshop = 0;
    EXPECT_EQ(shown(), 2);
}

// The batch the list opened on is the one whose orders are shown.
TEST_F(DMListRulesTest, ABatchChosenInTheGridReloadsTheOrdersOnce)
{
    int reloads = 0;
    TDM::Hooks().ReloadOffers = [&reloads] { ++reloads; };
    DataSet &parts = *dm->parts;
    const int first = parts.FieldByName(QStringLiteral("ID"))->AsInteger();
    // The test does not assume which batch the list stands on. It takes that one as the first and
    // the remaining one of 5 and 6 as the other.
    const int other = first == 5 ? 6 : 5;
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), first));
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), other));
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), other));
    ASSERT_TRUE(parts.Locate(QStringLiteral("ID"), first));
    // Of the four moves only two change the batch: to the other one and back. Locating the batch
    // that is already current, at the start and in the third call, must not reload the orders.
    EXPECT_EQ(reloads, 2);
}

TEST_F(DMListRulesTest, ProductionHistoryTextsComeFromTheRequestExport)
{
    auto history = std::make_unique<DataSet>();
    history->AddField(std::make_unique<Field>(QStringLiteral("RID"), FieldType::Integer));
    for (int n = 1; n <= 3; ++n)
        history->AddField(std::make_unique<Field>(QStringLiteral("i") + QString::number(n), FieldType::Integer));
    for (const char *name : {"name", "DSC"})
        history->AddField(std::make_unique<Field>(QLatin1String(name), FieldType::WideString, 80, FieldKind::Calculated));
    history->AddField(std::make_unique<Field>(QStringLiteral("CurrQty"), FieldType::Integer, 0, FieldKind::Calculated));
    history->Events().OnCalcFields = [this](DataSet &DS) { dm->TNHistoryCalcFields(DS); };
    history->CreateDataSet();
    TDM::Hooks().ExtOfferResultLists = [](int group, int list, int entry) {
        return QStringLiteral("g%1l%2e%3").arg(group).arg(list).arg(entry);
    };
    // The RID is split into hundreds and remainder: 105 is group 1, entry 5, and 812 is group 8,
    // entry 12. Group 1 takes the name from list 2 and the description from list 1, while group 8
    // does the reverse. For 905 and 0 both texts stay empty.
    const struct {
        int RID;
        const char *Name, *Dsc;
    } cases[] = {{105, "g1l2e5", "g1l1e5"}, {812, "g8l1e12", "g8l2e12"}, {905, "", ""}, {0, "", ""}};
    for (const auto &c : cases) {
        Field *counted = history->FieldByName(QStringLiteral("i2"));
        history->Append();
        history->FieldByName(QStringLiteral("RID"))->SetAsInteger(c.RID);
        // The read-only mark is what makes a column count, but it also bars writing, so it is
        // lifted for the assignment and put back before Post calculates the row.
        counted->SetReadOnly(false);
        counted->SetAsInteger(3);
        counted->SetReadOnly(true);
        history->FieldByName(QStringLiteral("i1"))->SetAsInteger(4);
        history->Post();
        EXPECT_EQ(history->FieldByName(QStringLiteral("name"))->AsString(), QLatin1String(c.Name)) << c.RID;
        EXPECT_EQ(history->FieldByName(QStringLiteral("DSC"))->AsString(), QLatin1String(c.Dsc)) << c.RID;
        // i1 holds 4 but is writable, so only the 3 in i2 is counted; a sum of both would give 7.
        EXPECT_EQ(history->FieldByName(QStringLiteral("CurrQty"))->AsInteger(), 3) << "read-only counts only";
    }
}
