/*
 * Checks how orders are copied and how the copy buffer is filled, using two orders whose position
 * documents and child rows carry a prefix made from the position's ID. Select puts bookmarks into
 * rows, a data module hook hands them to OfferCopy, and the IDs of the new orders come back
 * through LoadedOfferIDs; the tests then read committed rows. The failure tests check how much of
 * a broken copy remains. The calculation environment is bound globally, so SetUp and TearDown must
 * set and clear it in pairs.
 */
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "calc/document/man_data.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/construction_check.h"
#include "data/brsrv.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/loaded_offers.h"
#include "offers/offer_copy.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// The prefix is the ID in base 36 with an underscore: 1295 is 35 * 36 + 35, so "ZZ_", and 1296 is
// 36 * 36, so "100_". An order without a number stays without one instead of getting only the
// suffix.
TEST(OfferCopyTexts, NumberAndPrefix)
{
    EXPECT_EQ(CopyNoText(QString()), QString());
    EXPECT_EQ(CopyNoText(QStringLiteral("123")), QStringLiteral("123-") + TranslateText(QStringLiteral("{копия}")));
    EXPECT_EQ(PositionPrefix(1295), QStringLiteral("ZZ_"));
    EXPECT_EQ(PositionPrefix(1296), QStringLiteral("100_"));
    EXPECT_EQ(PositionPrefix(35), QStringLiteral("Z_"));
}

// Fills a new document through the callback and returns it compressed; checksums in this fixture
// are taken over these packed bytes.
QByteArray Document(const std::function<void(TXMLItem &)> &Fill)
{
    TECXMLParser document;
    Fill(*document.Root());
    return document.SaveToBytesCompressed(0, 0, 0);
}

// Order 1 (number "123") with position 1295, whose stored documents and
// child rows name their items with "ZZ_"; order 2 without number with
// position 1400. The constructions generator stands at 1295, so the first
// copied position is 1296.
class OfferCopyTest : public DMTest {
protected:
    // The rows are inserted before the module starts, and the data sets are bound after it, since
    // they exist only then.
    void SetUp() override
    {
        DMTest::SetUp();
        // The status and part IDs are not zero here, so a copy that failed to clear them would
        // show.
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext, statusid, partid, guid) "
                                    "values (1, 0, 10, '123', 3, 57, 'g-1')"));
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (2, 0, 20)"));
        AddPosition(1295, 1, QStringLiteral("ZZ_"));
        // 1400 is 1 * 1296 + 2 * 36 + 32, and the digit for 32 is W, which gives "12W_".
        AddPosition(1400, 2, QStringLiteral("12W_"));
        // Some columns hold "ZZ_kept" next to a column that has to be renamed, so a replacement
        // applied to the whole row would be noticed.
        const QStringList children = {
            "insert into calcrep (pid, gid, zvalue) values (1295, 7, 2)",
            "insert into calcrepU (pid, gid, bid) values (1295, 7, 'ZZ_bar')",
            "insert into constructions_npos (constructions_id, ids, rvalue) values (1295, 'ZZ_n1', 'ZZ_kept')",
            "insert into constructions_sprofs (pid, id, name) values (1295, 'ZZ_s1', 'ZZ_kept')",
            "insert into constructions_oc (pid, name) values (1295, 'ZZ_oc')",
            "insert into barsparams (pid, bid) values (1295, 'ZZ_b1')",
        };
        for (const QString &sql : children)
            Exec(Orders, sql);
        // From 1295 to 1296 the prefix grows from two digits to three, so the renaming must cope
        // with texts that change length.
        Exec(Orders, QStringLiteral("set generator constructions_ID to 1295"));
        Exec(Orders, QStringLiteral("set generator offers_ID to 100"));
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        dm->offers->Close();
        dm->offers->Open();
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
        // These pointers belong to the running module; a test that stops and starts it has to bind
        // the new data sets again.
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
        Calc().BindEnvironment(&environment);
    }
    void TearDown() override
    {
        // Calc() is global while the environment is a member of this fixture, so the binding must
        // end before the fixture is destroyed.
        Calc().BindEnvironment(nullptr);
        DMTest::TearDown();
    }

    // Builds a position whose checksums agree with its contents. The order matters: the offer,
    // info and drawing bytes must be final before the model stores their checksums, and the model
    // before its own checksum goes into the row.
    void AddPosition(int ID, int OrderID, const QString &Prefix)
    {
        const QByteArray offer = Document([&](TXMLItem &Root) {
            // The prefix is in both the name and the text of this item, while the next one has ZZ
            // in the middle of its text, where it must not be touched.
            Root.NamedItem(Prefix + QStringLiteral("frame"))->SetText(Prefix + QStringLiteral("text"));
            Root.NamedItem(QStringLiteral("other"))->SetText(QStringLiteral("kept ZZ text"));
        });
        TECXMLParser manData;
        manData.Root()->NamedItem(QStringLiteral("FubData"))->NamedItem(Prefix + QStringLiteral("op"))->SetText(Prefix);
        // The manual data is packed into a text inside the info document, so its names can be
        // changed only by unpacking this inner layer and packing it again.
        const QString packed = PackManData(manData);
        const QByteArray info = Document([&](TXMLItem &Root) {
            Root.NamedItem(QStringLiteral("Pos"))->SetText(Prefix + QStringLiteral("1"));
            Root.NamedItem(QStringLiteral("ManData"))->SetText(packed);
        });
        const QByteArray drawing("drawing bytes");
        // The model names its order and position and holds the checksums of the other three parts;
        // a copy has to bring all of these into line with its new IDs and renamed contents.
        const QByteArray model = Document([&](TXMLItem &Root) {
            Root.SetName(QStringLiteral("BrelmoxModelFile"));
            TXMLItem *crc = Root.NamedItem(QStringLiteral("CRC"));
            crc->NamedItem(QStringLiteral("OID"))->SetAsInteger(OrderID);
            crc->NamedItem(QStringLiteral("CID"))->SetAsInteger(ID);
            crc->NamedItem(QStringLiteral("OFFER"))->SetText(QString::number(CRC32OfBuffer(offer)));
            crc->NamedItem(QStringLiteral("INFO"))->SetText(QString::number(CRC32OfBuffer(info)));
            crc->NamedItem(QStringLiteral("DRAWING"))->SetText(QString::number(CRC32OfBuffer(drawing)));
        });
        // The row repeats the checksums of offer, model and drawing as signed integers; the one
        // for info is kept in the model only.
        Exec(Orders,
             QStringLiteral("insert into constructions (id, pid, pos, offer, info, model, constr, crcoffer, crcmodel, "
                            "crcdrawing) values (?, ?, 'K1', ?, ?, ?, ?, ?, ?, ?)"),
             {ID, OrderID, offer, info, model, drawing, int(CRC32OfBuffer(offer)), int(CRC32OfBuffer(model)),
              int(CRC32OfBuffer(drawing))});
    }
    // Keeps the given order, which decides the order of copying, and leaves the last of these
    // orders current.
    void Select(const QList<int> &OrderIDs)
    {
        rows.clear();
        for (const int id : OrderIDs) {
            EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            rows << dm->offers->GetBookmark();
        }
    }
    QVariant Value(const char *Sql, const QVariantList &Params = {})
    {
        return Committed(Orders, QString::fromUtf8(Sql), Params);
    }
    // Reads over a connection of its own, so it sees committed rows only. The IDs come sorted,
    // which lets tests compare whole lists.
    QList<int> PositionsOf(int OrderID)
    {
        QList<int> ids;
        FbConnection other;
        other.SetDatabaseName(folder.Path(Orders));
        other.SetUserName(QStringLiteral("SYSDBA"));
        FbStatement query(other.DefaultTransaction(), QStringLiteral("select id from constructions where pid = ? order by id"));
        query.SetParam(0, OrderID);
        query.Execute();
        while (query.Fetch())
            ids << query.Value(0).toInt();
        return ids;
    }
    // The document lives only during this call, so the callback returns text and must not keep the
    // item.
    static QString Unpacked(const QByteArray &Bytes, const std::function<QString(TXMLItem &)> &Read)
    {
        TECXMLParser document;
        document.LoadFromBytesCompressed(Bytes, 0, 0, 0);
        return Read(*document.Root());
    }

    RecordingHost host;
    QList<quint64> rows;
    CalcEnvironment environment;
    TECXMLParser tableCache;
};

// Copies order 1 and follows the new position 1296 through the order row, the child tables and the
// documents, ending with the program's own checksum test.
TEST_F(OfferCopyTest, ACopiedPositionNamesItsItemsWithItsOwnPrefix)
{
    Select({1});
    OfferCopy copy(*dm, host);
    QList<int> selected;
    // The callback is given the IDs of the new orders; below they must be the same as those in
    // LoadedOfferIDs.
    copy.SelectOffers = [&selected](const QList<int> &IDs) { selected = IDs; };
    copy.CopySelectedOffers();

    ASSERT_EQ(selected.size(), 1);
    const int order = selected.first();
    EXPECT_EQ(LoadedOfferIDs(), selected);
    EXPECT_EQ(PositionsOf(order), QList<int>{1296});
    EXPECT_EQ(Value("select notext from offers where id = ?", {order}).toString(),
              QStringLiteral("123-") + TranslateText(QStringLiteral("{копия}")));
    // A null also reads as 0 here. Only statusid and partid had values in the source, so these two
    // show a real change.
    for (const char *zeroed : {"statusid", "partid", "statusnpid", "pay_1c"})
        EXPECT_EQ(Value(QByteArray(QByteArray("select ") + zeroed + " from offers where id = ?").constData(), {order}).toInt(), 0)
            << zeroed;
    // the data module gives the copy its creator and a GUID of its own
    EXPECT_EQ(Value("select creatorid from offers where id = ?", {order}).toInt(), module->_UserId);
    const QString guid = Value("select guid from offers where id = ?", {order}).toString();
    EXPECT_FALSE(guid.isEmpty());
    EXPECT_NE(guid, QStringLiteral("g-1"));
    EXPECT_EQ(Value("select group_id from offers where id = ?", {order}).toInt(), module->_UserGroup);

    // child rows: the prefix changes in the named column only
    EXPECT_EQ(Value("select bid from calcrepU where pid = 1296").toString(), QStringLiteral("100_bar"));
    EXPECT_EQ(Value("select ids from constructions_npos where constructions_id = 1296").toString(), QStringLiteral("100_n1"));
    EXPECT_EQ(Value("select rvalue from constructions_npos where constructions_id = 1296").toString(), QStringLiteral("ZZ_kept"));
    EXPECT_EQ(Value("select id from constructions_sprofs where pid = 1296").toString(), QStringLiteral("100_s1"));
    EXPECT_EQ(Value("select name from constructions_sprofs where pid = 1296").toString(), QStringLiteral("ZZ_kept"));
    EXPECT_EQ(Value("select name from constructions_oc where pid = 1296").toString(), QStringLiteral("100_oc"));
    EXPECT_EQ(Value("select bid from barsparams where pid = 1296").toString(), QStringLiteral("100_b1"));
    EXPECT_EQ(Value("select count(*) from calcrep where pid = 1296").toInt(), 1);
    // The source row keeps its old prefix: the renaming works on the copy alone.
    EXPECT_EQ(Value("select bid from calcrepU where pid = 1295").toString(), QStringLiteral("ZZ_bar"));

    // documents
    const QByteArray offer = Value("select offer from constructions where id = 1296").toByteArray();
    EXPECT_EQ(Unpacked(offer, [](TXMLItem &Root) { return Root.NamedItem(QStringLiteral("100_frame"))->Text(); }),
              QStringLiteral("100_text"));
    EXPECT_EQ(Unpacked(offer, [](TXMLItem &Root) { return Root.NamedItem(QStringLiteral("other"))->Text(); }),
              QStringLiteral("kept ZZ text"));
    const QByteArray info = Value("select info from constructions where id = 1296").toByteArray();
    EXPECT_EQ(Unpacked(info, [](TXMLItem &Root) { return Root.NamedItem(QStringLiteral("Pos"))->Text(); }),
              QStringLiteral("100_1"));
    const QString packed = Unpacked(info, [](TXMLItem &Root) { return Root.NamedItem(QStringLiteral("ManData"))->Text(); });
    TECXMLParser manData;
    // Nothing below makes sense if the repacked text cannot be read, so the test ends here in that
    // case.
    ASSERT_NO_THROW(UnpackManData(packed, manData));
    EXPECT_EQ(manData.Root()->NamedItem(QStringLiteral("FubData"))->NamedItem(QStringLiteral("100_op"))->Text(),
              QStringLiteral("100_"));
    EXPECT_FALSE(packed.contains(QLatin1Char('\n')));

    // the copy opens without a check error
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), order));
    // Both data sets must stand on the copy, since the check is given no ID and works on the
    // current rows.
    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 1296));
    // The renaming changed the documents, so checksums carried over from the source would no
    // longer match; no error means that they were computed again.
    EXPECT_NO_THROW(CheckConstructionCRC(false));
    EXPECT_EQ(host.Locks, host.Unlocks);
}

TEST_F(OfferCopyTest, CopyingTwiceGivesIndependentOrders)
{
    Select({1, 2});
    OfferCopy copy(*dm, host);
    copy.CopySelectedOffers();
    // Must be saved before the second copy, which replaces the list with its own single ID; two
    // and one make the three expected below.
    QList<int> first = LoadedOfferIDs();
    Select({1});
    copy.CopySelectedOffers();
    const QList<int> all = first + LoadedOfferIDs();
    ASSERT_EQ(all.size(), 3);
    // The second entry is the copy of order 2, which had no number, so nothing was added to it.
    EXPECT_EQ(Value("select notext from offers where id = ?", {all[1]}).toString(), QString());
    QList<int> positions;
    for (const int order : all) {
        EXPECT_FALSE(order == 1 || order == 2);
        positions += PositionsOf(order);
    }
    EXPECT_EQ(positions.size(), 3);
    for (const int source : {1295, 1400})
        EXPECT_FALSE(positions.contains(source));
    // Order 1 was copied twice, and each copy still has a position with an ID of its own.
    EXPECT_EQ(QSet<int>(positions.begin(), positions.end()).size(), 3);
    EXPECT_EQ(PositionsOf(1), QList<int>{1295});
}

// Where numbers are unique a copy takes the next number instead of its source's.
TEST_F(OfferCopyTest, WithUniqueNumbersACopyIsNumberedAnew)
{
    for (const int setting : {13, 53})
        dm->Values().Value<bool>(SettingTable::Catalogue, setting) = true;
    // Called after the settings are changed and before the copy that depends on them.
    dm->UpdateUserNP();
    Select({1});
    OfferCopy(*dm, host).CopySelectedOffers();
    const QList<int> copies = LoadedOfferIDs();
    ASSERT_EQ(copies.size(), 1);
    // The highest number in use is 20, so the copy gets 21 and not the 10 of its source.
    EXPECT_EQ(Value("select nonakl from offers where id = ?", {copies.first()}).toInt(), 21);
    EXPECT_EQ(PositionsOf(copies.first()).size(), 1);
}

// The text under ManData cannot be unpacked, so the copy fails while renaming order 2, after order
// 1 has been finished.
TEST_F(OfferCopyTest, ADamagedManualDataStopsTheCopyOfThatOrder)
{
    const QByteArray info = Document([](TXMLItem &Root) { Root.NamedItem(QStringLiteral("ManData"))->SetText(QStringLiteral("not packed")); });
    Exec(Orders, QStringLiteral("update constructions set info = ?, crcoffer = 0 where id = 1400"), {info});
    dm->offers->Close();
    dm->offers->Open();
    Select({1, 2});
    OfferCopy copy(*dm, host);
    EXPECT_THROW(copy.CopySelectedOffers(), Exception);
    // the first order was copied whole; the second has its order row only
    ASSERT_EQ(LoadedOfferIDs().size(), 1);
    EXPECT_EQ(PositionsOf(LoadedOfferIDs().first()).size(), 1);
    // Counts positions outside the two sources and the finished copy; zero means that the failed
    // order kept no half-made position.
    EXPECT_EQ(Value("select count(*) from constructions where pid not in (1, 2, ?)", {LoadedOfferIDs().first()}).toInt(), 0);
    EXPECT_EQ(host.Locks, host.Unlocks);
}

TEST_F(OfferCopyTest, AChildTableThatFailsTakesTheHalfCopiedPositionAway)
{
    // The module is stopped while the exception and the trigger are created, then started again
    // for the copy.
    Stop();
    Exec(Orders, QStringLiteral("create exception no_bars 'bars refused'"));
    // The trigger fires on new rows only, so the source's row from SetUp stays and the first
    // insert made by the copy is refused.
    Exec(Orders, QStringLiteral("create trigger barsparams_refuse for barsparams before insert as begin exception no_bars; end"));
    Start();
    // The restart made new data sets. The table cache is a member of the fixture and still valid,
    // so it is not bound again.
    environment.BindDataSet(QStringLiteral("offers"), dm->offers);
    environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
    module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
    dm->offers->Close();
    dm->offers->Open();
    Select({1});
    OfferCopy copy(*dm, host);
    EXPECT_THROW(copy.CopySelectedOffers(), Exception);
    EXPECT_EQ(Value("select count(*) from constructions where id = 1296").toInt(), 0);
    // These tables must have no rows left for the position whose copying broke off, whichever of
    // them had been filled by then.
    for (const char *table : {"calcrep", "calcrepU", "constructions_sprofs", "constructions_oc"})
        EXPECT_EQ(Value(QByteArray(QByteArray("select count(*) from ") + table + " where pid = 1296").constData()).toInt(), 0)
            << table;
    EXPECT_EQ(Value("select count(*) from constructions_npos where constructions_id = 1296").toInt(), 0);
    EXPECT_EQ(Value("select count(*) from calcrepU where pid = 1295").toInt(), 1);
}

TEST_F(OfferCopyTest, TheBufferHoldsThePositionsOfTheSelectedOrders)
{
    // The old entry must be gone afterwards: filling replaces the buffer and does not add to it.
    OfferCopyBuffer() = {7};
    Select({2, 1});
    OfferCopy(*dm, host).FillBuffer();
    // The positions follow the selection, order 2 before order 1, and are not sorted by ID.
    EXPECT_EQ(OfferCopyBuffer(), (QList<int>{1400, 1295}));
    EXPECT_EQ(host.Logged.last(), QStringLiteral("2:Операция выполнена."));
}

// Stands in for a second user by taking one order ID and one position ID over another connection
// before the copy starts.
TEST_F(OfferCopyTest, TwoUsersCopyingAtOnceGetDistinctIdentities)
{
    // the other user's copy, on a connection of its own, took the next IDs first
    FbConnection other;
    other.SetDatabaseName(folder.Path(Orders));
    other.SetUserName(QStringLiteral("SYSDBA"));
    // A generator value once taken is not handed out again, even without a row that uses it; that
    // is what keeps the two users apart.
    const qint64 otherOrder = FbGenId(other.DefaultTransaction(), QStringLiteral("offers_ID"));
    const qint64 otherPosition = FbGenId(other.DefaultTransaction(), QStringLiteral("constructions_ID"));
    other.DefaultTransaction().Commit();
    Select({1});
    OfferCopy(*dm, host).CopySelectedOffers();
    ASSERT_EQ(LoadedOfferIDs().size(), 1);
    EXPECT_NE(LoadedOfferIDs().first(), otherOrder);
    const QList<int> positions = PositionsOf(LoadedOfferIDs().first());
    ASSERT_EQ(positions.size(), 1);
    // The other user took 1296, so this copy gets 1297, and the prefixes differ too: "100_" and
    // "101_".
    EXPECT_EQ(positions.first(), otherPosition + 1);
    EXPECT_NE(PositionPrefix(positions.first()), PositionPrefix(int(otherPosition)));
}

} // namespace
