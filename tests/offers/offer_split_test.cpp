/*
 * Tests how orders are split into parts by the profile system, lamination or construction type of
 * their positions. SplitDocTest covers the grouping alone, without a database: value lists go in,
 * groups with a name suffix and position numbers come out. OfferSplitTest fills a catalogue and an
 * orders database, starts the data module on them, and has Split select orders and run DevOffers.
 * The outcome is mostly read back by SQL, so the assertions see what was stored.
 */
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/construction_check.h"
#include "data/brsrv.h"
#include "data/settings/settings_values.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_split.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// --- grouping the positions of one order --------------------------------------

struct GroupingCase {
    const char *Name;
    QList<QStringList> Positions; // the values of positions 1, 2, ...
    QStringList Suffixes;         // of the groups, in order
    // Members[i] holds the position numbers of the group whose suffix is Suffixes[i].
    QList<QList<int>> Members;
};

class SplitDocTest : public testing::TestWithParam<GroupingCase> {};

TEST_P(SplitDocTest, GroupsByCombinationAndNamesOnlyWhatDiffers)
{
    const GroupingCase &c = GetParam();
    SplitDoc doc;
    for (int i = 0; i < c.Positions.size(); ++i)
        doc.AddPosition(i + 1, c.Positions[i]);
    QStringList suffixes;
    QList<QList<int>> members;
    // The order of the groups counts too: a group stands where its first position came. That is
    // why "Дуб" is expected before "-бел" in OnlyTheLaminationDiffers, although sorting would turn
    // them round.
    for (const SplitDoc::Group &group : doc.Groups()) {
        suffixes << group.Suffix;
        members << group.Positions;
    }
    EXPECT_EQ(suffixes, c.Suffixes);
    EXPECT_EQ(members, c.Members);
}

QStringList V(std::initializer_list<const char *> Values)
{
    QStringList list;
    for (const char *value : Values)
        list << QString::fromUtf8(value);
    return list;
}

// A suffix joins the values of those criteria that differ within the order. With A/Дуб, A/-бел,
// A/Дуб the common A drops out, leaving Дуб for positions 1 and 3 and -бел for 2. With A/x, B/x,
// B/y both criteria vary, which gives Ax, Bx and By. With a single combination nothing differs and
// the suffix is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDocTest,
    testing::Values(GroupingCase{"OneCriterion", {V({"A"}), V({"A"}), V({"B"})}, V({"A", "B"}), {{1, 2}, {3}}},
                    GroupingCase{"OnlyTheLaminationDiffers",
                                 {V({"A", "Дуб"}), V({"A", "-бел"}), V({"A", "Дуб"})},
                                 V({"Дуб", "-бел"}),
                                 {{1, 3}, {2}}},
                    GroupingCase{"BothDiffer", {V({"A", "x"}), V({"B", "x"}), V({"B", "y"})}, V({"Ax", "Bx", "By"}),
                                 {{1}, {2}, {3}}},
                    GroupingCase{"OneCombination", {V({"A", "x"}), V({"A", "x"})}, V({""}), {{1, 2}}}),
    [](const testing::TestParamInfo<GroupingCase> &info) { return std::string(info.param.Name); });

// --- splitting orders in the database ------------------------------------------

// Order 1 ("N1", client 5, dates of its own) with positions 11 to 14 of
// profile systems whose split names are A, A, B and C, construction kinds
// 0 and 1, laminations none, none, "Дуб" (-н for kind 0, -в for kind 1) and
// none; order 2 ("N2") with position 21 of system A.
class OfferSplitTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // 901 and 902 are different systems with the same devname, so their positions must land in
        // one group: the split name decides, not the ID.
        for (const QVariantList &row : QList<QVariantList>{{901, QStringLiteral("A")}, {902, QStringLiteral("A")},
                                                           {903, QStringLiteral("B")}, {904, QStringLiteral("C")}})
            Exec(Catalogue, QStringLiteral("insert into profsys (id, profname, devname) values (?, 'p', ?)"), row);
        Exec(Catalogue, QStringLiteral("insert into lamtypes (id, name, devname, devname1, devname2) "
                                       "values (905, 'Дуб', 'Дуб', '-н', '-в')"));
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl, notext, clientid, ondate, dateout) "
                                             "values (?, 0, ?, ?, 5, '2026-03-02', '2026-04-01')");
        Exec(Orders, order, {1, 10, QStringLiteral("N1")});
        Exec(Orders, order, {2, 20, QStringLiteral("N2")});
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, psid, ct, ltid, offer, crcoffer, "
                                                "model, crcmodel) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QByteArray offer("offer text");
        // The CRC is unsigned but is stored as a signed integer of the same bits; a reader has to
        // cast it back to quint32 before comparing.
        const int offerCRC = int(CRC32OfBuffer(offer));
        for (const QVariantList &row : QList<QVariantList>{{11, 1, 901, 0, 0}, {12, 1, 902, 1, 0}, {13, 1, 903, 0, 905},
                                                           {14, 1, 904, 1, 0}, {21, 2, 901, 0, 0}}) {
            // The model names its order, so it is built per row, and crcmodel is taken over the
            // compressed bytes exactly as they are stored.
            const QByteArray model = Model(row[1].toInt(), offerCRC);
            Exec(Orders, position, {row[0], row[1], QString(QStringLiteral("K") + row[0].toString()), row[2], row[3], row[4], offer,
                                    offerCRC, model, int(CRC32OfBuffer(model))});
        }
        Exec(Orders, QStringLiteral("update offers set guid = 'source-guid' where id = 1"));
        // Generated order IDs start well beyond 1 and 2, so a test can tell a new order by an ID
        // above 2.
        Exec(Orders, QStringLiteral("set generator offers_id to 100"));
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID > 0"));
        dm->offers->Close();
        dm->offers->Open();
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
        Calc().BindEnvironment(&environment);
        // DevOffers is not told which orders to split; their bookmarks reach it through this hook.
        // The lambda reads rows at the time of the call, so Split can refill the list after SetUp.
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
    }
    void TearDown() override
    {
        // environment is a member of the fixture and is bound to data sets of dm, so Calc() must
        // let go of it before either is gone.
        Calc().BindEnvironment(nullptr);
        DMTest::TearDown();
    }

    // Builds a compressed model with the two values that tie it to its surroundings: OID is the
    // order's ID, OFFER the CRC of the offer text. OFFER is written unsigned, so a CRC held as -1
    // becomes 4294967295.
    static QByteArray Model(int OrderID, int OfferCRC)
    {
        TECXMLParser model;
        model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
        TXMLItem *crc = model.Root()->NamedItem(QStringLiteral("CRC"));
        crc->NamedItem(QStringLiteral("OID"))->SetAsInteger(OrderID);
        crc->NamedItem(QStringLiteral("OFFER"))->SetText(QString::number(quint32(OfferCRC)));
        return model.SaveToBytesCompressed(0, 0, 0);
    }
    quint64 Row(int OrderID)
    {
        EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID));
        return dm->offers->GetBookmark();
    }
    QVariant Value(const char *Sql, const QVariantList &Params = {}) { return Committed(Orders, QString::fromUtf8(Sql), Params); }
    // The positions of an order, by ID.
    QList<int> Positions(int OrderID)
    {
        QList<int> ids;
        const int count = Value("select count(*) from constructions where pid = ?", {OrderID}).toInt();
        // Value yields a single field, so the IDs are fetched one at a time: "rows n to n" is
        // Firebird's way to take the n-th row, counted from 1.
        for (int n = 1; n <= count; ++n)
            ids << Value("select id from constructions where pid = ? order by id rows ? to ?", {OrderID, n, n}).toInt();
        return ids;
    }
    // Without a match max(id) is null, which toInt turns into 0. Comparing the result with 2, the
    // highest ID before a split, therefore proves that the part exists.
    int OrderNamed(const QString &NoText)
    {
        return Value("select max(id) from offers where notext = ?", {NoText}).toInt();
    }
    // The parameter Orders is a list of order IDs and hides the database name Orders that the
    // other methods pass to Exec and Committed.
    void Split(const SplitCriteria &Criteria, const QList<int> &Orders)
    {
        rows.clear();
        for (int id : Orders)
            rows << Row(id);
        OfferSplit(*dm, host).DevOffers(Criteria);
    }

    CalcEnvironment environment;
    TECXMLParser tableCache;
    RecordingHost host;
    QList<quint64> rows;
};

TEST_F(OfferSplitTest, ByProfileSystemsTheSourceKeepsTheFirstAndANewOrderTakesTheRest)
{
    // Position 14 joins 13 in system B, which leaves two groups: 11 and 12 with A, 13 and 14 with
    // B. The source takes the first suffix and becomes N1A; the new order is N1B.
    Exec(Orders, QStringLiteral("update constructions set psid = 903 where id = 14"));
    Split({.ProfSys = true}, {1});
    EXPECT_EQ(Value("select notext from offers where id = 1").toString(), QStringLiteral("N1A"));
    EXPECT_EQ(Positions(1), (QList<int>{11, 12}));
    const int added = OrderNamed(QStringLiteral("N1B"));
    ASSERT_GT(added, 2);
    EXPECT_EQ(Positions(added), (QList<int>{13, 14}));
    EXPECT_EQ(Value("select clientid from offers where id = ?", {added}).toInt(), 5);
    EXPECT_EQ(Value("select ondate from offers where id = ?", {added}).toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(Value("select dateout from offers where id = ?", {added}).toDate(), QDate(2026, 4, 1));
    // Client and dates come from the source, but the group is that of the current user, and the
    // source's GUID must not be carried over.
    EXPECT_EQ(Value("select group_id from offers where id = ?", {added}).toInt(), module->_UserGroup);
    EXPECT_NE(Value("select guid from offers where id = ?", {added}).toString(), QStringLiteral("source-guid"));
    EXPECT_EQ(Value("select notext from offers where id = 2").toString(), QStringLiteral("N2"));
    EXPECT_EQ(host.Locks, host.Unlocks);

    // a moved position opens in its new order without a check error
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), added));
    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 13));
    EXPECT_NO_THROW(CheckConstructionCRC(false));
    TECXMLParser moved;
    const QByteArray model = Value("select model from constructions where id = 13").toByteArray();
    ReadModelDocument(model, moved);
    // Moving a position includes rewriting its model: OID has to name the new order. That changes
    // the bytes, so crcmodel must match the model as it is stored now.
    EXPECT_EQ(moved.Root()->NamedItem(QStringLiteral("CRC"))->NamedItem(QStringLiteral("OID"))->AsInteger(), added);
    EXPECT_EQ(quint32(Value("select crcmodel from constructions where id = 13").toInt()), CRC32OfBuffer(model));
}

// Where numbers are unique a new part takes the next number; the source
// keeps its own.
TEST_F(OfferSplitTest, WithUniqueNumbersANewPartIsNumberedAnew)
{
    for (const int setting : {13, 53})
        dm->Values().Value<bool>(SettingTable::Catalogue, setting) = true;
    dm->UpdateUserNP();
    Exec(Orders, QStringLiteral("update constructions set psid = 903 where id = 14"));
    Split({.ProfSys = true}, {1});
    const int added = Value("select max(id) from offers").toInt();
    ASSERT_GT(added, 2);
    EXPECT_EQ(Positions(added), (QList<int>{13, 14}));
    // The numbers in use are 10 and 20, so the next one is 21 and not 11: it follows the highest
    // number, not that of the source.
    EXPECT_EQ(Value("select nonakl from offers where id = ?", {added}).toInt(), 21);
    EXPECT_EQ(Value("select nonakl from offers where id = 1").toInt(), 10);
}

TEST_F(OfferSplitTest, ByTwoCriteriaOnlyTheLaminationNamesTheParts)
{
    // With one system for the whole order, the system adds nothing to the names. Positions 11, 12
    // and 14 have no lamination, which forms a group of its own named -бел. Position 13 has
    // lamination 905 and ct 0, which gives Дуб plus -н.
    Exec(Orders, QStringLiteral("update constructions set psid = 901 where pid = 1"));
    Split({.ProfSys = true, .Lamination = true}, {1});
    EXPECT_EQ(Value("select notext from offers where id = 1").toString(), QStringLiteral("N1-бел"));
    EXPECT_EQ(Positions(1), (QList<int>{11, 12, 14}));
    EXPECT_EQ(Positions(OrderNamed(QStringLiteral("N1Дуб-н"))), QList<int>{13});
}

TEST_F(OfferSplitTest, OneCombinationLeavesTheOrderUntouched)
{
    const int orders = Value("select count(*) from offers").toInt();
    Split({.ProfSys = true}, {2});
    EXPECT_EQ(Value("select notext from offers where id = 2").toString(), QStringLiteral("N2"));
    EXPECT_EQ(Value("select count(*) from offers").toInt(), orders);
    EXPECT_EQ(Positions(2), QList<int>{21});
}

TEST_F(OfferSplitTest, ForThePairingInstallationEveryPartNamesTheNumberOfParts)
{
    // ClientID 250 in the global configuration switches the marking on. Systems A, B and C make
    // three parts, so zres12 reads пара3 in the source as well as in both new orders.
    dm->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->SetAsInteger(250);
    Split({.ProfSys = true}, {1});
    const QList<int> parts{1, OrderNamed(QStringLiteral("N1B")), OrderNamed(QStringLiteral("N1C"))};
    for (int id : parts)
        EXPECT_EQ(Value("select zres12 from offers where id = ?", {id}).toString(), QStringLiteral("пара3")) << id;
    EXPECT_EQ(Positions(parts[2]), QList<int>{14});
}

TEST_F(OfferSplitTest, AMissingCatalogueRowStopsTheRunAndKeepsTheOrdersSplitSoFar)
{
    // Order 1 comes first and is split into A, B and C before order 2 fails at psid 999, which has
    // no row in profsys. The added position 22 has a valid system, so a half-done split of order 2
    // would show in its positions or its name.
    Exec(Orders, QStringLiteral("update constructions set psid = 999 where id = 21"));
    Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, psid) values (22, 2, 'K2', 903)"));
    try {
        Split({.ProfSys = true}, {1, 2});
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Ошибка отбора профильной системы}!"));
    }
    EXPECT_EQ(Positions(1), (QList<int>{11, 12}));
    EXPECT_GT(OrderNamed(QStringLiteral("N1C")), 2);
    EXPECT_EQ(Positions(2), (QList<int>{21, 22}));
    EXPECT_EQ(Value("select notext from offers where id = 2").toString(), QStringLiteral("N2"));
    EXPECT_EQ(host.Locks, host.Unlocks);
}

TEST_F(OfferSplitTest, AMissingLaminationOrConstructionTypeHasItsOwnMessage)
{
    // Both references are broken at once, yet a run reports the one it groups by and does not
    // stumble over the other. ConstrTypes looks up ctid; the column ct is a different one and
    // picks the ending of the lamination's name.
    Exec(Orders, QStringLiteral("update constructions set ltid = 998, ctid = 997 where id = 11"));
    for (const auto &[criteria, message] : QList<std::pair<SplitCriteria, QString>>{
             {{.ConstrTypes = true}, QStringLiteral("{Ошибка отбора типа конструкций}!")},
             {{.Lamination = true}, QStringLiteral("{Ошибка отбора ламинации}!")}}) {
        try {
            Split(criteria, {1});
            ADD_FAILURE() << message.toStdString();
        } catch (const Exception &error) {
            EXPECT_EQ(error.RawMessage(), message);
        }
    }
    EXPECT_EQ(Positions(1), (QList<int>{11, 12, 13, 14}));
}

} // namespace
