/*
 * These tests follow a client data set through the data module: a provider is made or looked up by
 * name, the data set is attached to it, opened, changed and applied. Names join the parts, since a
 * data set for table x asks for the provider "dsp_x" and carries a database code in its tag. The
 * tests also cover the handlers the module gives to data sets, its answers to refused updates and
 * the order filter on constructions. Results are checked on the objects themselves and, where a
 * commit matters, by reading committed values from the database.
 */
#include "data_test_support.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <gtest/gtest.h>

namespace {

class ProvidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Started();
        module = NewModule();
    }

    // A client data set of a data module: named after its table, tagged with its database code.
    std::unique_ptr<DataSet> ClientDataSet(const QString &table, int code)
    {
        // The data set only knows its provider's name here; it is not bound until AttachProvider
        // or the module's handlers do so.
        auto dataSet = std::make_unique<DataSet>();
        dataSet->SetName(table);
        dataSet->SetTag(code);
        dataSet->SetProviderName(QStringLiteral("dsp_") + table);
        return dataSet;
    }

    // Only committed rows count.
    int CommittedCount(FbConnection &base, const QString &table)
    {
        return CommittedValue(base.DatabaseName(), QStringLiteral("select count(*) from ") + table).toInt();
    }

    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
};

// Provider names are looked up without regard to case, and creating a provider that already exists
// must return to the same object, because data sets may hold a pointer to it.
TEST_F(ProvidersTest, ProvidersAreMadeOnceAndDesignTimeOnesStay)
{
    DataSetProvider *offers = module->Provider(QStringLiteral("DSP_OFFERS"));
    ASSERT_NE(offers, nullptr);
    module->CreateProvider(14, QStringLiteral("offers"));
    EXPECT_EQ(module->Provider(QStringLiteral("dsp_offers")), offers);
    EXPECT_EQ(offers->UpdateMode(), UpdateWhere::All);

    EXPECT_EQ(module->Provider(QStringLiteral("dsp_goods")), nullptr);
    module->CreateProvider(1, QStringLiteral("goods"));
    DataSetProvider *goods = module->Provider(QStringLiteral("dsp_goods"));
    module->CreateProvider(1, QStringLiteral("GOODS"));
    EXPECT_EQ(module->Provider(QStringLiteral("dsp_goods")), goods);
    EXPECT_EQ(goods->SQL(), QStringLiteral("select * from GOODS"));
    EXPECT_EQ(goods->UpdateMode(), UpdateWhere::All);
    // A second provider on an existing query reads the same statement.
    module->CreateProvider(1, QStringLiteral("goods"), QStringLiteral("dsp_goods_copy"), true);
    EXPECT_EQ(module->Provider(QStringLiteral("dsp_goods_copy"))->SQL(), goods->SQL());
    // Two providers can share one query and still differ in update mode: this one finds rows by
    // key, while dsp_goods above stays at All.
    EXPECT_EQ(module->Provider(QStringLiteral("dsp_goods_copy"))->UpdateMode(), UpdateWhere::KeyOnly);

    EXPECT_THROW(module->CreateProvider(2, QStringLiteral("goods")), EDatabaseError);
    // The table name becomes part of the statement text, so a name with a condition tacked on is
    // refused with an exception.
    EXPECT_THROW(module->CreateProvider(1, QStringLiteral("goods where 1=1")), EDatabaseError);
}

TEST_F(ProvidersTest, KeyOnlyProviderCommitsItsOwnDatabaseAfterApplying)
{
    const std::unique_ptr<DataSet> cuttings = ClientDataSet(QStringLiteral("cuttings"), 13);
    module->CreateProvider(cuttings->Tag(), cuttings->Name());
    EXPECT_EQ(module->Provider(QStringLiteral("dsp_cuttings"))->UpdateMode(), UpdateWhere::KeyOnly);
    module->AttachProvider(*cuttings);
    cuttings->Open();
    cuttings->Append();
    // The key is reserved from the module and set before Post, as the provider finds rows of this
    // table by key only.
    cuttings->FieldByName(QStringLiteral("ID"))->SetValue(module->ReserveUId(QStringLiteral("cuttings")));
    cuttings->Post();
    EXPECT_NO_THROW(cuttings->ApplyUpdates(-1));
    // The test itself commits nothing, so the row can be counted only if applying the updates also
    // committed the database of cuttings.
    EXPECT_EQ(CommittedCount(module->IBDatabaseU(), QStringLiteral("cuttings")), 1);
}

TEST_F(ProvidersTest, CommandTextBecomesTheQuerySqlAndAnEmptyOneKeepsIt)
{
    module->ZExecQueryG(QStringLiteral("insert into goods (id, mat_name) values (1, 'a'); "
                                       "insert into goods (id, mat_name) values (2, 'b');"));
    const std::unique_ptr<DataSet> first = ClientDataSet(QStringLiteral("wq"), 1);
    // Two rows exist and this text selects one, so a record count of 1 proves that the command
    // text replaced the query's own statement.
    first->SetCommandText(QStringLiteral("select * from goods where id = 2"));
    module->AttachProvider(*first);
    first->Open();
    EXPECT_EQ(first->RecordCount(), 1);
    EXPECT_EQ(module->QuerySQL(QStringLiteral("WQ")), QStringLiteral("select * from goods where id = 2"));

    const std::unique_ptr<DataSet> second = ClientDataSet(QStringLiteral("wq"), 1);
    module->AttachProvider(*second);
    second->Open();
    // The second data set has no command text. Reading 'b' shows that the shared query still holds
    // the statement left by the first one, so whoever opens the query without a text gets the last
    // text set.
    EXPECT_EQ(second->FieldByName(QStringLiteral("MAT_NAME"))->AsString(), QStringLiteral("b"));

    // No provider of that name: the data set stays unbound.
    const std::unique_ptr<DataSet> lost = ClientDataSet(QStringLiteral("nothing"), 1);
    module->AttachProvider(*lost);
    EXPECT_EQ(lost->Provider(), nullptr);
}

TEST_F(ProvidersTest, SetProvidersFillsOnlyMissingHandlersOfTheModulesDataSets)
{
    QObject dataModule;
    // Both data sets are children of dataModule, which deletes them when it goes out of scope and
    // is the object handed to SetProviders.
    auto *plain = new DataSet(&dataModule);
    plain->SetProviderName(QStringLiteral("dsp_iwqo"));
    plain->SetCommandText(QStringLiteral("select * from users"));
    auto *own = new DataSet(&dataModule);
    bool ownCalled = false;
    own->Events().BeforeOpen = [&](DataSet &) { ownCalled = true; };
    module->SetProviders(dataModule);
    EXPECT_TRUE(plain->Events().OnReconcileError);
    EXPECT_TRUE(plain->Events().BeforeExecute);
    plain->Open();
    // Nothing in this test calls AttachProvider; the binding comes about through SetProviders and
    // Open.
    EXPECT_EQ(plain->Provider(), module->Provider(QStringLiteral("dsp_iwqo")));
    // The handler is called directly, to see that SetProviders left the data set's own one in
    // place.
    own->Events().BeforeOpen(*own);
    EXPECT_TRUE(ownCalled);
}

TEST_F(ProvidersTest, ReconcileSkipsTheTriggersRefusalsAndCollectsTheOthers)
{
    DataSet dataSet;
    dataSet.SetName(QStringLiteral("constructions"));
    ReconcileRecord record(dataSet, UpdateKind::Insert, {}, {}, {}, [] { return std::nullopt; });
    int asked = 0;
    // The dialog is replaced by a counter that cancels. The lambda refers to the local asked, so
    // the previous handler has to be put back before this test returns, or a later refusal would
    // call into a dead frame.
    const ReconcileErrorEvent previous = SetReconcileDialog([&](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) {
        ++asked;
        return ReconcileAction::Cancel;
    });
    // The error text names CONSTRUCTIONS_T_NO, and such a refusal is skipped without asking: three
    // errors are reported, but the dialog is asked twice.
    const EReconcileError trigger(QStringLiteral("exception at CONSTRUCTIONS_T_NO line 3"), QString(), 0);
    EXPECT_EQ(module->CDSReconcileError(dataSet, trigger, UpdateKind::Insert, record), ReconcileAction::Skip);
    const EReconcileError first(QStringLiteral("first refusal"), QStringLiteral("update x"), 0);
    const EReconcileError second(QStringLiteral("second refusal"), QStringLiteral("update y"), 0);
    EXPECT_EQ(module->CDSReconcileError(dataSet, first, UpdateKind::Modify, record), ReconcileAction::Cancel);
    EXPECT_EQ(module->CDSReconcileError(dataSet, second, UpdateKind::Modify, record), ReconcileAction::Cancel);
    SetReconcileDialog(previous);
    EXPECT_EQ(asked, 2);
    // Collected messages are joined with a carriage return, and the skipped one is not among them.
    EXPECT_EQ(module->ReconcileErrorText, QStringLiteral("first refusal\rsecond refusal"));
}

TEST_F(ProvidersTest, ConstructionsFilterReopensOnlyForAnotherOrder)
{
    module->ZExecQueryO(QStringLiteral("insert into constructions (id, pid) values (1, 5); "
                                       "insert into constructions (id, pid) values (2, 5); "
                                       "insert into constructions (id, pid) values (3, 6);"));
    // The result tells whether the filter was reopened: true for a new order, false when the same
    // order is asked for again.
    EXPECT_TRUE(module->SetConstructionsFLT(5));
    EXPECT_FALSE(module->SetConstructionsFLT(5));
    const std::unique_ptr<DataSet> constructions = ClientDataSet(QStringLiteral("constructions"), 14);
    module->AttachProvider(*constructions);
    constructions->Open();
    EXPECT_EQ(constructions->RecordCount(), 2);
    // Resetting the remembered order to -1 forces a reopening, even for the order that was already
    // shown.
    module->ConstructionsFilterPID = -1;
    EXPECT_TRUE(module->SetConstructionsFLT(5));
    EXPECT_TRUE(module->SetConstructionsFLT(6));
    // Changing the module's filter does not refill a client data set that is already open; it must
    // be closed and opened to fetch the rows of the new order.
    constructions->Close();
    constructions->Open();
    EXPECT_EQ(constructions->RecordCount(), 1);
    // Passing through -1 and 0 must not spoil the filter: back at order 5 its two rows are read
    // again.
    for (const int order : {-1, 0, 5}) {
        module->SetConstructionsFLT(order);
        constructions->Close();
        constructions->Open();
    }
    EXPECT_EQ(constructions->RecordCount(), 2);

    // Every order read through one prepared statement of the connection.
    FbTransaction monitor(module->IBDatabaseO());
    // Firebird freezes its monitoring tables for the length of a transaction, so the count is
    // taken in a fresh one. Its own text starts with "select count" and so does not match the
    // pattern.
    monitor.StartTransaction();
    EXPECT_EQ(FbSelectValue(monitor, QStringLiteral("select count(*) from mon$statements s "
                                                    "where s.mon$attachment_id = current_connection "
                                                    "and s.mon$sql_text starting with 'select * from constructions'"))
                  .toInt(),
              1);
    monitor.Commit();
}

TEST_F(ProvidersTest, UsersAreWrittenAsSoonAsTheyArePosted)
{
    DataSet &users = module->usersI();
    users.Open();
    users.Append();
    users.FieldByName(QStringLiteral("ID"))->SetValue(module->ReserveOId(QStringLiteral("USERS"), 1));
    users.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("ivanov"));
    users.Post();
    // No ApplyUpdates is called, yet no change is pending: Post has already sent the row.
    EXPECT_EQ(users.ChangeCount(), 0);
    // Unlike the cuttings above, the row is committed here by the test, and the count that follows
    // sees committed rows only.
    TBRSRV::CommitTransaction(module->IBTransactionO());
    EXPECT_EQ(CommittedCount(module->IBDatabaseO(), QStringLiteral("users")), 1);
}

} // namespace
