/*
 * Checks what the catalogue data module does to the databases and its data sets while it is being
 * created, and how it works when part of its data cannot be used. Each test first prepares rows,
 * flags, documents or hooks and only then calls Create, because the repair of folders, the
 * generator update, the opening of tables and the loading of clients happen there. Results are
 * read through the module's data sets or, for changes that must have reached the database, over a
 * separate attachment.
 */
#include "dmc_test_support.h"

#include "data/settings/user_config.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"

#include <QFile>

namespace {

// A step of 0 reads the generator without moving it, so checking a value does not change it.
int Generator(TBRSRV &module, int Code, const QString &Name)
{
    return int(FbGenId(module.Transaction(Code), Name, 0));
}

} // namespace

// Creation must leave a folder tree in which every folder can be reached from a root. A folder
// that names itself, a missing parent or a cycle gets parent 0; sound links such as 4 under 1 are
// kept.
TEST_F(DMCTest, CreationMakesEveryBrokenFolderARoot)
{
    // 1 root, 2 names itself, 3 has no parent, 4 under 1, 5 and 6 a cycle,
    // 7 under 6.
    const std::pair<int, int> folders[] = {{1, 0}, {2, 2}, {3, 99}, {4, 1}, {5, 6}, {6, 5}, {7, 6}};
    for (const auto &[id, pid] : folders)
        Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (?, ?, 'f')"), {id, pid});
    TDMC &module = Create();
    const auto parent = [this](int id) {
        // A null parent would also read as 0 here, so the checks for a root do not tell the two
        // apart.
        return Committed(dbCatalogue, QStringLiteral("select pid from goodcat where id = ?"), {id}).toInt();
    };
    EXPECT_EQ(parent(1), 0);
    EXPECT_EQ(parent(2), 0);
    EXPECT_EQ(parent(3), 0);
    EXPECT_EQ(parent(4), 1);
    // One folder of the cycle became the root, the other stays under it.
    EXPECT_TRUE((parent(5) == 0 && parent(6) == 5) || (parent(6) == 0 && parent(5) == 6))
        << parent(5) << " " << parent(6);
    // Folder 7 hangs on the cycle without being part of it, so cutting the cycle must not move it.
    EXPECT_EQ(parent(7), 6);
    EXPECT_EQ(module.goodcat->RecNo(), 1);
    // The second folder data set must show the repaired parents too, not the ones from before the
    // repair.
    EXPECT_EQ(module.goodcat_copy->Lookup(QStringLiteral("ID"), 2, QStringLiteral("PID")).toInt(), 0);
}

TEST_F(DMCTest, GeneratorsMoveUpToTheLargestIdAndNeverBack)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name) values (50, 'k')"));
    // The generator is ahead of the largest ID in its table, 100 against 7, and must stay there:
    // moving it back would hand out IDs again that were used before.
    Exec(dbCatalogue, QStringLiteral("set generator notice_id to 100"));
    Exec(dbCatalogue, QStringLiteral("insert into notice (id, name) values (7, 'n')"));
    Exec(dbOrders, QStringLiteral("insert into users (id, name) values (12, 'u')"));
    Exec(dbCatalogue, QStringLiteral("drop generator nusers_id"));
    // Named differently from the fixture's module, which the Generator calls below still need.
    TDMC &dmcModule = Create();
    EXPECT_EQ(Generator(*module, dbCatalogue, QStringLiteral("KOMPL_ID")), 50);
    EXPECT_EQ(Generator(*module, dbCatalogue, QStringLiteral("NOTICE_ID")), 100);
    EXPECT_EQ(Generator(*module, dbOrders, QStringLiteral("USERS_ID")), 12);
    // A missing generator is made, for an empty table at 0.
    EXPECT_EQ(Generator(*module, dbCatalogue, QStringLiteral("NUSERS_ID")), 0);
    // A table the catalogue lacks, or a name that is no SQL name, is skipped.
    EXPECT_NO_THROW(dmcModule.UpdateGenerator(QStringLiteral("no_such_table")));
    EXPECT_NO_THROW(dmcModule.UpdateGenerator(QStringLiteral("goods; drop table goods")));
    // Firebird keeps unquoted names in upper case, so the table is looked for as GOODS. It must
    // still exist after the call above.
    EXPECT_EQ(Committed(dbCatalogue, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'GOODS'"))
                  .toInt(),
              1);
}

TEST_F(DMCTest, PriceTablesStayClosedWithoutTheFlagOrTheDatabase)
{
    Flags().ObjectPrices = false;
    // Without the flag the price tables stay closed although their database is there; the objects
    // open all the same.
    EXPECT_FALSE(Create().PricesOpen());
    EXPECT_TRUE(dmc->goods->Active());
    dmc.reset();

    Flags().ObjectPrices = true;
    EXPECT_TRUE(Create().PricesOpen());
    dmc.reset();

    // The access module must be gone before the file is removed, and the data module was reset
    // before it because it is built on it. The new access module then starts without a prices
    // database.
    module.reset();
    ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("BRPRICES.FDB"))));
    module = NewModule();
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, price_id) values (1, 0, 'a', 2)"));
    TDMC &prices = Create();
    EXPECT_FALSE(prices.PricesOpen());
    // The outputs start at 1 so that the zeros below show they were written.
    double q = 1, q1 = 1, q2 = 1, q3 = 1;
    prices.GetGoodInPrices(1, q, q3, q2, q1);
    EXPECT_EQ(std::vector<double>({q, q1, q2, q3}), std::vector<double>(4, 0.0));
    // Every price step is skipped: the object posts as it is.
    ASSERT_TRUE(prices.goods->Locate(QStringLiteral("ID"), 1));
    prices.goods->Edit();
    // The spaces around the name are trimmed by the post, which shows that the other post steps
    // still run without prices.
    prices.goods->FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(QStringLiteral("  b "));
    prices.goods->Post();
    prices.goods->ApplyUpdates(0);
    EXPECT_EQ(Committed(dbCatalogue, QStringLiteral("select mat_name from goods where id = 1")).toString(),
              QStringLiteral("b"));
    bool warnings = true;
    // The object is deleted and counted, and no question is asked even though warnings are on.
    EXPECT_EQ(prices.DeleteGood(1, 0, warnings, false), 1);
    EXPECT_EQ(Messages, QStringList());
}

TEST_F(DMCTest, ObjectsThatCannotBeReadPlainlyAreReopenedForTheCalculation)
{
    // A column the data layer cannot read makes the objects' plain query fail.
    Exec(dbCatalogue, QStringLiteral("alter table goods add ZFLAG boolean"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, mat_type) values (1, 0, 'Рама', 1)"));
    QStringList reopened;
    // Must be set before Create, which calls it when the plain query fails. The hook declares the
    // fields itself and names the columns in its query, so ZFLAG is never fetched; the fields have
    // to exist before Open.
    TDMC::Hooks().ReopenCalcDataSet = [&reopened](DataSet &DS, const QString &Table) {
        reopened << DS.ProviderName() + QLatin1Char(' ') + Table;
        const QStringList integers = {QStringLiteral("ID"), QStringLiteral("PID"), QStringLiteral("PRICE_ID")};
        const QStringList floats = {QStringLiteral("MAT_TYPE"), QStringLiteral("GOODP_IN"), QStringLiteral("GOODP_O5"),
                                    QStringLiteral("PRICE_1"),  QStringLiteral("PRICE_2"),  QStringLiteral("PRICE_3")};
        for (const QString &name : integers)
            DS.AddField(std::make_unique<Field>(name, FieldType::Integer));
        for (const QString &name : floats)
            DS.AddField(std::make_unique<Field>(name, FieldType::Float));
        DS.AddField(std::make_unique<Field>(QStringLiteral("MAT_NAME"), FieldType::WideString, 80));
        DS.SetCommandText(QStringLiteral("select ") + (integers + floats).join(QStringLiteral(", ")) +
                          QStringLiteral(", MAT_NAME from goods"));
        DS.Open();
    };
    Values.ShowAllGoods = true;
    TDMC &module = Create();
    // One entry means that only the objects' data set needed the hook, and only once.
    EXPECT_EQ(reopened, QStringList{QStringLiteral("dsp_goods_m goods")});
    ASSERT_TRUE(module.goods->Active());
    EXPECT_EQ(ValueOf(*module.goods, 1, QStringLiteral("MAT_NAME")).toString(), QStringLiteral("Рама"));
    // The calculated field still works on the reopened data set: MAT_TYPE 1 gives this text.
    EXPECT_EQ(ValueOf(*module.goods, 1, QStringLiteral("ObjType")).toString(), QStringLiteral("Материал"));
}

TEST_F(DMCTest, ClientsComeFromTheClientsDocumentAndMarkTheirChanges)
{
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name) values (3, 'Север')"));
    TXMLItem *clients = ClientsConfigDoc().Root()->NamedItem(QStringLiteral("Clients"));
    clients->Clear();
    TXMLItem *client = clients->New(QStringLiteral("R1"));
    client->NamedItem(QStringLiteral("ID"))->SetAsInteger(5);
    client->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("Дилер"));
    client->NamedItem(QStringLiteral("REGION_ID"))->SetAsInteger(3);
    client->NamedItem(QStringLiteral("RS2"))->SetText(QStringLiteral("5%"));
    TDMC &module = Create();
    // Emptying the document after Create shows that the list holds its own rows and does not read
    // the document again.
    ClientsConfigDoc().Root()->Clear();
    DataSet &list = *module.BaseClients;
    ASSERT_EQ(list.RecordCount(), 1);
    // Loading the clients must not count as a change; Tag becomes 1 only with the user's post
    // further down.
    EXPECT_EQ(list.Tag(), 0);
    EXPECT_EQ(list.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Дилер"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("RS2"))->AsString(), QStringLiteral("5%"));
    // The document holds only the region's ID, 3; the name is looked up in the catalogue's
    // regions.
    EXPECT_EQ(list.FieldByName(QStringLiteral("RegionName"))->AsString(), QStringLiteral("Север"));
    list.Edit();
    list.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral(" Другой "));
    list.Post();
    EXPECT_EQ(list.Tag(), 1);
    EXPECT_EQ(list.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Другой"));
}
