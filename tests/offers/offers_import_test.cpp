/*
 * Tests the import of orders from another orders database into the running one. SetUp makes the
 * source by copying the target's file, so both have the same columns, then gives the two different
 * rows and starts the data module. A test alters either side by SQL, runs Import and checks what
 * was stored. This fixes how an order already present is recognised, which IDs, creator and client
 * a copy gets, and that a refused order leaves nothing behind.
 */
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "data/brsrv.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offers_import.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>

namespace {

// Another orders database in "data/broffers.fdb" under the current folder:
// order "S-1" of client "Alpha Ltd" with two positions (one with a
// calculation row), order "S-2" without client. Here order "S-2" exists and
// client "ALPHA LTD." is known as 9.
class OffersImportTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // QFile::copy creates no folders, so the target folder must exist first.
        ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QFile::copy(folder.Path(Orders), folder.Path(Source)));
        // Positions go before orders and orders before clients, so that no remaining row refers to
        // a deleted one.
        for (const char *sql : {"delete from constructions", "delete from offers", "delete from clients",
                                "insert into clients (id, name) values (5, 'Alpha Ltd')",
                                "insert into offers (id, ztype, nonakl, notext, clientid, zrem) values (1, 0, 1, 'S-1', 5, 'first')",
                                "insert into offers (id, ztype, nonakl, notext) values (2, 0, 2, 'S-2')",
                                "insert into calcrep (pid, gid, zvalue) values (11, 1, 1)"})
            Exec(Source, QString::fromUtf8(sql));
        for (const int id : {11, 12})
            Exec(Source, QStringLiteral("insert into constructions (id, pid, pos, model, constr) values (?, 1, 'K', ?, ?)"),
                 {id, Model, Drawing});
        // The name differs from Alpha Ltd in case and in the full stop, so names must be matched
        // loosely to arrive at client 9 instead of the source's 5.
        Exec(Orders, QStringLiteral("insert into clients (id, name) values (9, 'ALPHA LTD.')"));
        // Generated keys start beyond the IDs that SetUp and the tests insert by hand, so a copy
        // cannot collide with them.
        for (const char *generator : {"offers_ID", "constructions_ID", "clients_ID"})
            Exec(Orders, QStringLiteral("set generator ") + QLatin1String(generator) + QStringLiteral(" to 100"));
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (70, 0, 70, 'S-2')"));
        FPreviousFolder = QDir::currentPath();
        // DefaultSourceFile is resolved under the current folder. That folder belongs to the whole
        // process, hence the saved path that TearDown restores.
        QDir::setCurrent(folder.Path());
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID > 0"));
        dm->offers->Close();
        dm->offers->Open();
    }
    void TearDown() override
    {
        QDir::setCurrent(FPreviousFolder);
        DMTest::TearDown();
    }
    QVariant Value(const char *Sql, const QVariantList &Params = {})
    {
        return Committed(Orders, QString::fromUtf8(Sql), Params);
    }

    static inline const QString Source = QStringLiteral("data/broffers.fdb");
    static inline const QByteArray Model = QByteArrayLiteral("<BrelmoxModelFile><A>1</A></BrelmoxModelFile>");
    static inline const QByteArray Drawing = QByteArrayLiteral("drawing");
    RecordingHost host;

private:
    QString FPreviousFolder;
};

TEST_F(OffersImportTest, ImportsNewOrdersOnceWithFreshIDsAndTheKnownClient)
{
    OffersImport import(*dm, host);
    EXPECT_EQ(QDir(OffersImport::DefaultSourceFile()).canonicalPath(), QDir(folder.Path(Source)).canonicalPath());
    // Import returns the number of orders added: one and not two, because an order with the number
    // text S-2 is already here.
    EXPECT_EQ(import.Import(OffersImport::DefaultSourceFile()), 1);
    const int order = Value("select id from offers where notext = 'S-1'").toInt();
    EXPECT_NE(order, 1);
    EXPECT_EQ(Value("select zrem from offers where id = ?", {order}).toString(), QStringLiteral("first"));
    EXPECT_EQ(Value("select clientid from offers where id = ?", {order}).toInt(), 9);
    EXPECT_EQ(Value("select creatorid from offers where id = ?", {order}).toInt(), module->_UserId);
    EXPECT_EQ(Value("select count(*) from constructions where pid = ?", {order}).toInt(), 2);
    EXPECT_EQ(Value("select count(*) from constructions where pid = ? and id in (11, 12)", {order}).toInt(), 0);
    // The source rows were inserted without CRC values, so the import has to compute them from the
    // model and the drawing. Both positions hold the same bytes, which is why one expected value
    // serves for the two.
    EXPECT_EQ(Value("select min(crcmodel) from constructions where pid = ?", {order}).toInt(), int(CRC32OfBuffer(Model)));
    EXPECT_EQ(Value("select min(crcdrawing) from constructions where pid = ?", {order}).toInt(), int(CRC32OfBuffer(Drawing)));
    // child tables stay behind
    EXPECT_EQ(Value("select count(*) from calcrep c join constructions p on p.id = c.pid where p.pid = ?", {order}).toInt(), 0);
    EXPECT_EQ(Value("select count(*) from offers where notext = 'S-2'").toInt(), 1);
    EXPECT_EQ(host.Locks, host.Unlocks);

    // The copy kept the number text S-1, so a second run recognises it and adds nothing. The two
    // orders counted next are S-1 and the S-2 from SetUp.
    EXPECT_EQ(import.Import(OffersImport::DefaultSourceFile()), 0);
    EXPECT_EQ(Value("select count(*) from offers where notext starting with 'S-'").toInt(), 2);
}

// A document without a number text is known by its GUID, which its copy
// keeps; another document here without a number text is not it.
// Each imported order takes its own positions: the strip shows the
// positions of the order the list ends on, and only those.
TEST_F(OffersImportTest, AfterTheImportThePositionsAreThoseOfTheCurrentOrder)
{
    // Under its new name the order no longer matches the S-2 here, so two orders are imported, one
    // with two positions and one with a single position. The differing counts would give away a
    // strip that held the positions of the wrong order or of both.
    Exec(Source, QStringLiteral("update offers set notext = 'S-3' where id = 2"));
    Exec(Source, QStringLiteral("insert into constructions (id, pid, pos) values (21, 2, 'K')"));
    ASSERT_EQ(OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile()), 2);
    ASSERT_FALSE(dm->offers->IsEmpty());
    const int current = dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(dm->constructions->RecordCount(),
              Value("select count(*) from constructions where pid = ?", {current}).toInt());
    for (dm->constructions->First(); !dm->constructions->Eof(); dm->constructions->Next())
        EXPECT_EQ(dm->constructions->FieldByName(QStringLiteral("PID"))->AsInteger(), current);
}

TEST_F(OffersImportTest, ADocumentWithoutANumberTextIsImportedOnce)
{
    // Neither this document nor the local one with ID 73 has a number text. The local one has no
    // GUID either and must not pass for the same document, so the first run adds two: S-1 and this
    // one. The second run knows the copy by {C-3}.
    Exec(Source, QStringLiteral("insert into offers (id, ztype, guid, zrem) values (3, 1, '{C-3}', 'calc')"));
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, zrem) values (73, 1, 'local')"));
    OffersImport import(*dm, host);
    EXPECT_EQ(import.Import(OffersImport::DefaultSourceFile()), 2);
    EXPECT_EQ(import.Import(OffersImport::DefaultSourceFile()), 0);
    EXPECT_EQ(Value("select count(*) from offers where guid = '{C-3}'").toInt(), 1);
    EXPECT_EQ(Value("select zrem from offers where guid = '{C-3}'").toString(), QStringLiteral("calc"));
}

// The new client passes the clients' rules as one the user adds.
TEST_F(OffersImportTest, AnUnknownClientIsCreatedByName)
{
    Exec(Source, QStringLiteral("update clients set name = 'Beta' where id = 5"));
    // With AutoFTPID on, a new client's ftpid is its own ID as text. The last check relies on this
    // to show that the rules for new clients also run during an import.
    dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("AutoFTPID"))->SetAsBoolean(true);
    OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile());
    const int client = Value("select clientid from offers where notext = 'S-1'").toInt();
    EXPECT_GT(client, 9);
    EXPECT_EQ(Value("select name from clients where id = ?", {client}).toString(), QStringLiteral("Beta"));
    EXPECT_EQ(Value("select creatorid from clients where id = ?", {client}).toInt(), module->_UserId);
    EXPECT_EQ(Value("select group_id from clients where id = ?", {client}).toInt(), module->_UserGroup);
    EXPECT_EQ(Value("select ftpid from clients where id = ?", {client}).toString(), QString::number(client));
}

// The comparison of client names leaves out blanks and punctuation: a
// client named "-" is no client for an order that has none.
TEST_F(OffersImportTest, AnOrderWithoutAClientStaysWithoutOne)
{
    Exec(Source, QStringLiteral("update offers set notext = 'S-3' where id = 2"));
    // Without punctuation "-" becomes an empty name, the same as that of an order without a
    // client. A match on it would give S-3 client 8.
    Exec(Orders, QStringLiteral("insert into clients (id, name) values (8, '-')"));
    ASSERT_EQ(OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile()), 2);
    EXPECT_EQ(Value("select coalesce(clientid, 0) from offers where notext = 'S-3'").toInt(), 0);
    EXPECT_EQ(Value("select clientid from offers where notext = 'S-1'").toInt(), 9);
}

TEST_F(OffersImportTest, AClientTheRightsRefuseStopsTheImportOfItsOrder)
{
    Exec(Source, QStringLiteral("update clients set name = 'Beta' where id = 5"));
    // With a text in ClientsEditPSW the new client is refused. The exception must reach the
    // caller, and both data sets must be back in Browse rather than left in an unfinished insert.
    dm->OfferConfigDoc().Root()->NamedItem(QStringLiteral("ClientsEditPSW"))->SetText(QStringLiteral("secret"));
    const int before = Value("select count(*) from offers").toInt();
    EXPECT_THROW(OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile()), Exception);
    EXPECT_EQ(Value("select count(*) from clients where name = 'Beta'").toInt(), 0);
    EXPECT_EQ(Value("select count(*) from offers").toInt(), before);
    EXPECT_EQ(dm->offers->State(), DataSetState::Browse);
    EXPECT_EQ(dm->Clients->State(), DataSetState::Browse);
}

TEST_F(OffersImportTest, AnOrderRefusedByItsGUIDLeavesNothingBehindItsNewClientIncluded)
{
    Exec(Source, QStringLiteral("update offers set guid = '{D-1}' where id = 1"));
    Exec(Source, QStringLiteral("update clients set name = 'Beta' where id = 5"));
    // This order shares the GUID but has another number text. The source order has a number text
    // and is looked up by that, so it counts as new and is refused only for its GUID. Whatever was
    // written for it until then, client Beta included, must be undone.
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext, guid) values (72, 0, 72, 'L-1', '{D-1}')"));
    const auto counts = [this] {
        return QStringList{Value("select count(*) from offers").toString(), Value("select count(*) from constructions").toString(),
                           Value("select count(*) from clients").toString()};
    };
    const QStringList before = counts();
    try {
        OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile());
        ADD_FAILURE() << "imported";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Дублирование GUID заказов не допускается!")))
            << error.Message().toStdString();
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(host.Locks, host.Unlocks);
}

TEST_F(OffersImportTest, AColumnThatDoesNotConvertIsLoggedAndTheOthersAreCopied)
{
    // The module is stopped while the table is altered, since Firebird can refuse to change a
    // table that is in use.
    Stop();
    // the other database keeps a text where this one keeps a number
    Exec(Source, QStringLiteral("alter table offers drop gi1"));
    Exec(Source, QStringLiteral("alter table offers add gi1 varchar(20)"));
    // abc cannot become a number, so this one column is given up and the rest of the order, such
    // as zrem, still arrives. The log entry must name both the order and the column.
    Exec(Source, QStringLiteral("update offers set gi1 = 'abc'"));
    Start();
    OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile());
    EXPECT_EQ(Value("select zrem from offers where notext = 'S-1'").toString(), QStringLiteral("first"));
    ASSERT_FALSE(host.Logged.isEmpty());
    EXPECT_TRUE(host.Logged.first().contains(QStringLiteral("S-1"))) << host.Logged.first().toStdString();
    EXPECT_TRUE(host.Logged.first().contains(QStringLiteral("GI1"))) << host.Logged.first().toStdString();
}

TEST_F(OffersImportTest, AMissingFileImportsNothing)
{
    QFile::remove(folder.Path(Source));
    const int before = Value("select count(*) from offers").toInt();
    // A missing source is an error and not a result of 0, so it cannot be mistaken for a source
    // with nothing new.
    EXPECT_THROW(OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile()), Exception);
    EXPECT_EQ(Value("select count(*) from offers").toInt(), before);
    EXPECT_EQ(host.Locks, host.Unlocks);
}

TEST_F(OffersImportTest, AnOrderAnotherUserAddedMeanwhileIsSkipped)
{
    // the other user's order, committed on a connection of its own
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (71, 0, 71, 'S-1')"));
    // The list in dm->offers was opened in SetUp, before this row was written, so it cannot be
    // relied on to show it. The import has to ask the database to find that S-1 is already there;
    // with S-2 present too, nothing is left to add.
    EXPECT_EQ(OffersImport(*dm, host).Import(OffersImport::DefaultSourceFile()), 0);
    EXPECT_EQ(Value("select count(*) from offers where notext = 'S-1'").toInt(), 1);
}

} // namespace
