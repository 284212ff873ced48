/*
 * Exercises the background writer that rewrites one position's detail rows in a Firebird database,
 * and checks what it commits. A test fills two inputs, an XML save record and a snapshot of
 * calculated rows, then starts the writer and joins it; the join returns the failure text, empty
 * on success. Row errors the writer tolerates arrive as messages that a hook collects and answers,
 * while errors that end the work come back only through the join. Expected rows are read
 * afterwards over separate connections, so only committed data counts. The last test checks
 * instead how the main data module reads the table switches from the catalogue.
 */
#include "data_test_support.h"
#include "dm/dm_test_support.h"

#include "data/results/sc_thread.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QLocale>
#include <QThread>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// The position every writer here rewrites. It stands both in the record and in the snapshot, and
// SetUp inserts its row in constructions.
constexpr int PositionID = 41;
// A neighbour that no writer is given, seeded so that a delete with too wide a condition would
// show up as missing rows.
constexpr int OtherPositionID = 42;
// SetUp stores this in CRCE1 and in the record while CRCE2 starts at 0; a writer that succeeds
// sets CRCE2 to it. CRCE2 equal to this number is therefore the sign of a finished rewrite.
constexpr int CheckNumber = 777001;

// The detail tables a writer rewrites, with the column naming the position.
const QList<QPair<QString, QString>> DetailTables = {
    {QStringLiteral("calcrep"), QStringLiteral("pid")},
    {QStringLiteral("calcrepu"), QStringLiteral("pid")},
    {QStringLiteral("tablesc"), QStringLiteral("pid")},
    {QStringLiteral("constructions_ugols"), QStringLiteral("pid")},
    {QStringLiteral("constructions_nvpos"), QStringLiteral("constructions_id")},
    {QStringLiteral("constructions_npos"), QStringLiteral("constructions_id")},
    {QStringLiteral("constructions_arc"), QStringLiteral("constructions_id")},
    {QStringLiteral("constructions_kompl"), QStringLiteral("pid")},
    {QStringLiteral("constructions_constr"), QStringLiteral("pid")},
    {QStringLiteral("constructions_sprofs"), QStringLiteral("pid")},
    {QStringLiteral("constructions_oc"), QStringLiteral("pid")},
    {QStringLiteral("offersrep"), QStringLiteral("pid")},
    {QStringLiteral("offersrepd"), QStringLiteral("pid")},
};

// The article is derived from the id, so Line(5, ...) carries ART5, which a failure text can be
// searched for. Only the fields given here are set; callers fill in further ones such as recyclers
// or opid themselves.
matlist Line(int id, double znach, int qty, double prize = 0, int redid = 0)
{
    matlist line;
    line.id = id;
    line.articul = QStringLiteral("ART") + QString::number(id);
    line.znach = znach;
    line.qty = qty;
    line.prize = prize;
    line.redid = redid;
    return line;
}

void SetLines(MaterialList &list, const std::vector<matlist> &lines)
{
    list.Rows = lines;
    // Last is the index of the last row, not a count: four lines give 3 and an empty list gives
    // -1. The size is cast to int before the subtraction, so that an empty list does not wrap
    // around as an unsigned value.
    list.Last = int(lines.size()) - 1;
}

TableSwitches SwitchesAll()
{
    // A default TableSwitches has every switch off, which the first test relies on; this turns all
    // of them on whatever their number.
    TableSwitches switches;
    switches.On.fill(true);
    return switches;
}

// The writer of one position on a copy of the session template, on its own
// attachment; row errors are answered through the message hook.
class SCThreadTest : public ::testing::Test {
public:
    void SetUp() override
    {
        InstallExceptionTranslator();
        folder.SessionStarted();
        module = NewModule();
        // The handler captures the fixture, so it must be replaced before the fixture goes away;
        // TearDown does that. It records each text and answers OK, which lets a writer waiting on
        // a tolerated row error carry on.
        FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            // Holding back the answer keeps the writer busy for a known time; with the default of
            // 0 it is answered at once.
            if (answerDelayMs > 0)
                QThread::msleep(answerDelayMs);
            return int(mrOk);
        });
        Exec(QStringLiteral("insert into constructions (ID, PID, CRCE1, CRCE2) values (?, 1, ?, 0)"),
             {PositionID, CheckNumber});
        // Both check columns already agree here, so the neighbour starts as a position that is
        // fully written.
        Exec(QStringLiteral("insert into constructions (ID, PID, CRCE1, CRCE2) values (?, 1, 5, 5)"),
             {OtherPositionID});
        TXMLItem *root = record.Root();
        root->NamedItem(QStringLiteral("Constructions_ID"))->SetAsInteger(PositionID);
        root->NamedItem(QStringLiteral("Constructions_CRC"))->SetAsInteger(CheckNumber);
        // The id is handed over twice, in the record and in the snapshot. A test that clears or
        // replaces either one has to set it again, as the bad input cases do.
        snapshot.WriterConstructionID = PositionID;
    }
    void TearDown() override
    {
        // The join comes first, because a writer left running by a test that stopped early still
        // uses the database in the folder and may still need the message hook to be answered.
        JoinWriter(WriterThread::Save);
        // The suffix is shared by the whole process, not held by the fixture; left set, it would
        // send the next test's report values to another table.
        SetOffersRepSuffix(QString());
        SetMessageDialogHandler(FPrevious);
    }

    void Exec(const QString &sql, const QVariantList &params = {})
    {
        // A connection of its own with an explicit commit makes the change visible to the writer,
        // which works on a different attachment. It also means that alterations to tables last for
        // the rest of the test.
        FbConnection other;
        other.SetDatabaseName(folder.Path(Orders));
        other.SetUserName(QStringLiteral("SYSDBA"));
        FbExecute(other.DefaultTransaction(), sql, params);
        other.DefaultTransaction().Commit();
    }
    // The committed rows of a query.
    QList<QVariantList> Rows(const QString &sql, const QVariantList &params = {})
    {
        FbConnection other;
        other.SetDatabaseName(folder.Path(Orders));
        other.SetUserName(QStringLiteral("SYSDBA"));
        FbStatement query(other.DefaultTransaction(), sql);
        for (int i = 0; i < params.size(); ++i)
            query.SetParam(i, params.at(i));
        query.Execute();
        QList<QVariantList> rows;
        while (query.Fetch()) {
            QVariantList row;
            for (int c = 0; c < query.ColumnCount(); ++c)
                row << query.Value(c);
            rows << row;
        }
        return rows;
    }
    int Count(const QString &table, const QString &column, int pid)
    {
        // Table and column names cannot be bound as parameters, so they are joined into the text;
        // only the position id is bound. A count without grouping gives exactly one row, even for
        // an empty table, so at(0) is valid.
        return Rows(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + column +
                        QStringLiteral("=?"),
                    {pid})
            .at(0)
            .at(0)
            .toInt();
    }
    int Crce2()
    {
        // Taking the first row without a check relies on SetUp having inserted the position.
        return Rows(QStringLiteral("select CRCE2 from constructions where id=?"), {PositionID})[0][0].toInt();
    }

    // One old row in every detail table, for this position and another one.
    void SeedOldRows()
    {
        // Each table gets two rows holding nothing but the position column. After a successful
        // write the first must be gone and the second still there; after a rollback both must be
        // there.
        for (const auto &[table, column] : DetailTables) {
            for (int pid : {PositionID, OtherPositionID})
                Exec(QStringLiteral("insert into ") + table + QStringLiteral(" (") + column +
                         QStringLiteral(") values (?)"),
                     {pid});
        }
    }
    void ExpectOldRowsKept()
    {
        for (const auto &[table, column] : DetailTables)
            EXPECT_EQ(Count(table, column, PositionID), 1) << table.toStdString();
    }

    // Runs a writer over the record and the snapshot and joins it; its failure.
    QString Write(const TableSwitches &switches)
    {
        // The thread is created from the current record, snapshot and switches, so these have to
        // be complete before the call. As the join follows at once, the tables can be read as soon
        // as this returns.
        CreateSCThread(*module, *record.Root(), snapshot, switches).start();
        return JoinWriter(WriterThread::Save);
    }

    // Each call adds another entry to the section instead of finding the earlier one, so two calls
    // for NVPOS give two rows. Keep the returned pointer to set several values on the same entry.
    TXMLItem *Item(const QString &section) { return record.Root()->NamedItem(section)->New(QStringLiteral("I")); }
    static void Set(TXMLItem *item, const QString &name, const QString &text) { item->NamedItem(name)->SetText(text); }

    // A save record and snapshot that give rows in every table.
    void FillEverything()
    {
        // No switch governs the NVPOS, NPOS and ARC sections: the first test finds their rows
        // written with everything off. The OC section, by contrast, gives a row only when its
        // switch is on.
        Set(Item(QStringLiteral("NVPOS")), QStringLiteral("POSNO"), QStringLiteral("3"));
        Set(Item(QStringLiteral("NVPOS")), QStringLiteral("POSNO"), QStringLiteral("5"));
        TXMLItem *npos = Item(QStringLiteral("NPOS"));
        Set(npos, QStringLiteral("GOODS_ID"), QStringLiteral("501"));
        Set(npos, QStringLiteral("ZVALUE"), QStringLiteral("1.25"));
        Set(npos, QStringLiteral("RVALUE"), QStringLiteral("L=1250"));
        Set(npos, QStringLiteral("NOR"), QStringLiteral("1"));
        Set(npos, QStringLiteral("NOK"), QStringLiteral("4"));
        Set(npos, QStringLiteral("CQ"), QStringLiteral("2"));
        // Longer than the column on purpose: 100 characters go in and the test expects the first
        // 80 to be stored.
        Set(npos, QStringLiteral("IDS"), QString(100, QLatin1Char('7')));
        Set(npos, QStringLiteral("CALCREM"), QStringLiteral("rem"));
        Set(Item(QStringLiteral("NPOS")), QStringLiteral("GOODS_ID"), QStringLiteral("502"));
        TXMLItem *arc = Item(QStringLiteral("ARC"));
        Set(arc, QStringLiteral("NAME"), QStringLiteral("arc"));
        Set(arc, QStringLiteral("R"), QStringLiteral("600"));
        Set(arc, QStringLiteral("L"), QStringLiteral("1884.5"));
        Set(arc, QStringLiteral("A"), QStringLiteral("180"));
        Set(arc, QStringLiteral("IMG"), QStringLiteral("89504E47"));
        TXMLItem *oc = Item(QStringLiteral("OC"));
        Set(oc, QStringLiteral("NAME"), QStringLiteral("frame 1"));
        Set(oc, QStringLiteral("GOODS_ID"), QStringLiteral("900"));
        Set(oc, QStringLiteral("L"), QStringLiteral("350.5"));
        // Pane 1 gets two images, of which only the first, 0A0B, may be stored. The image for pane
        // 2 belongs to a pane flagged 0 and must not end up on pane 3, which has none.
        for (const auto &[nop, img] : {std::pair{"1", "0A0B"}, std::pair{"1", "FF"}, std::pair{"2", "01"}}) {
            TXMLItem *image = Item(QStringLiteral("panes_images"));
            Set(image, QStringLiteral("NOP"), QLatin1String(nop));
            Set(image, QStringLiteral("IMG"), QLatin1String(img));
        }

        // The discounts are all different, so a price tells which one was applied. At a price of
        // 100, redid 0 and -1 take the first (90 left), 1 the third (70), 7 the fourth (60) and 11
        // the ninth (10), while 3 and 6 take none (100).
        snapshot.WriterDiscounts = {10, 20, 30, 40, 50, 60, 70, 80, 90};
        matlist priced = Line(11, 2, 3, 100, 0);
        // The recyclers value is a percentage added to the amount: 2 times 3 is 6, and 10 percent
        // more gives the 6.6 expected in calcrep.
        priced.recyclers = 10;
        priced.inprize = 12.34;
        SetLines(snapshot.CalcRowsSnapshot,
                 {priced, Line(12, 1, 1, 100, 3), Line(13, 1, 1, 100, 6), Line(14, 1, 1, 100, -1),
                  Line(15, 1, 1, 100, 11), Line(16, 1, 1, 100, 1), Line(17, 0, 1, 100, 7)});
        matlist spec = Line(21, 1.5, 2, 9.5);
        spec.opid = 20;
        spec.rznach = QStringLiteral("1500");
        // 94 characters, so the short bid column can hold only the first 80, while bid_blob must
        // keep the whole text.
        spec.pid = QString(90, QLatin1Char('1')) + QStringLiteral(", 15");
        spec.tn1 = 4;
        spec.nor = 1;
        spec.nos = 2;
        spec.nop = 3;
        spec.nok = 5;
        spec.a1 = 45;
        spec.a2 = 90;
        // The two neighbours have an amount of zero for opposite reasons, znach 0 with qty 5 and
        // qty 0 with znach 4, so only the middle line gives a row. The buffer's index, 2, is
        // expected in the st column.
        SetLines(snapshot.SpecBuffers[2], {Line(22, 0, 5), spec, Line(23, 4, 0)});
        // The indexes count from 0 but the stored rid and cid count from 1, so [0][0] becomes 1, 1
        // and [9][19] becomes 10, 20. Cells left at zero give no row.
        snapshot.GroupSumsSnapshot[0][0] = 5;
        snapshot.GroupSumsSnapshot[9][19] = 1.5;
        // A pane's number is its place in this list, with unflagged panes counted too: the rows
        // written are 1 and 3, not 1 and 2. The sizes 1200.5 and 1201.5 are both halves, which
        // tells rounding to even (1200 and 1202) from rounding up.
        snapshot.PaneSnapshot = {{1, QStringLiteral("4-16-4"), QString(90, QLatin1Char('s')), 1200.5, 1201.5, 2, true},
                                 {0, QStringLiteral("not flagged"), {}, 100, 100, 1, false},
                                 {1, QStringLiteral("no image"), {}, 300, 400, 1, false}};
        // The text of 300 characters is meant to be cut to the 255 that the uprms column holds.
        snapshot.AccessorySnapshot = {{1, QStringLiteral("sill"), QStringLiteral("p1"), QStringLiteral("p2"),
                                       QString(300, QLatin1Char('u')), 1.5, 2, 3, 1, 70, 12.5}};
        snapshot.FrameSnapshot = {{1, 1400, 1300, 2, 3}};
        // Only the four coordinates of the extra profile are multiplied by this, so 10, 20, 30, 40
        // become 20, 40, 60, 80; its length of 1500 is stored unchanged.
        snapshot.ModelScale = 2;
        snapshot.ExtraProfileSnapshot = {
            {10, 20, 30, 40, 1500, 5, 6, QStringLiteral("extender"), QStringLiteral("7, 8"), 2}};
    }

    // Declared ahead of the module, so it is destroyed after it, members being destroyed in
    // reverse order.
    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
    TECXMLParser record;
    WriterSnapshot snapshot;
    QStringList messages;
    int answerDelayMs = 0;
    static inline const QString Orders = QStringLiteral("BROFFERS.FDB");

private:
    MessageDialogHandler FPrevious;
};

} // namespace

// The old rows are removed from every table, including those whose switch is off, so a switch
// controls only whether new rows are inserted. The counts above 0 come from the record's NVPOS,
// NPOS and ARC entries and from the two group sums.
TEST_F(SCThreadTest, WithEverySwitchOffOnlyTheDeletesTheMarkAndTheRecordsOwnRowsAndReportValuesAreWritten)
{
    SeedOldRows();
    FillEverything();

    EXPECT_EQ(Write(TableSwitches()), QString());

    // Matched to DetailTables by index, so both lists must keep the same order and length.
    const QList<QPair<QString, int>> expected = {{QStringLiteral("calcrep"), 0},
                                                 {QStringLiteral("calcrepu"), 0},
                                                 {QStringLiteral("tablesc"), 0},
                                                 {QStringLiteral("constructions_ugols"), 0},
                                                 {QStringLiteral("constructions_nvpos"), 2},
                                                 {QStringLiteral("constructions_npos"), 2},
                                                 {QStringLiteral("constructions_arc"), 1},
                                                 {QStringLiteral("constructions_kompl"), 0},
                                                 {QStringLiteral("constructions_constr"), 0},
                                                 {QStringLiteral("constructions_sprofs"), 0},
                                                 {QStringLiteral("constructions_oc"), 0},
                                                 {QStringLiteral("offersrep"), 2},
                                                 {QStringLiteral("offersrepd"), 0}};
    for (int i = 0; i < DetailTables.size(); ++i) {
        EXPECT_EQ(Count(DetailTables[i].first, DetailTables[i].second, PositionID), expected[i].second)
            << DetailTables[i].first.toStdString();
        EXPECT_EQ(Count(DetailTables[i].first, DetailTables[i].second, OtherPositionID), 1)
            << "another position's rows stay: " << DetailTables[i].first.toStdString();
    }
    EXPECT_EQ(Crce2(), CheckNumber);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(SCThreadTest, WithEverySwitchOnEachTableGetsItsRowsAsComputedByHand)
{
    FillEverything();
    // Sends the group sums to offersrepd instead of offersrep. It has to be set before the write,
    // since the thread is given its report table name when it is constructed.
    SetOffersRepSuffix(QStringLiteral("d"));

    ASSERT_EQ(Write(SwitchesAll()), QString());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Crce2(), CheckNumber);

    // PRICE is the plain purchase price; PRICEP the price less its group's discount.
    const auto calcrep = Rows(QStringLiteral("select gid, zvalue, price, pricep, priceu from calcrep where pid=? "
                                             "order by gid"),
                              {PositionID});
    // An assertion rather than an expectation, because the lines below index the rows and must not
    // run on a shorter result.
    ASSERT_EQ(calcrep.size(), 7);
    EXPECT_DOUBLE_EQ(calcrep[0][1].toDouble(), 6.6);
    EXPECT_DOUBLE_EQ(calcrep[0][2].toDouble(), 12.34);
    // In order of gid, 11 to 17, each is 100 less the discount picked by the line's redid.
    const double pricep[] = {90, 100, 100, 90, 10, 70, 60};
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(calcrep[i][3].toDouble(), pricep[i]) << "gid " << calcrep[i][0].toInt();
        EXPECT_TRUE(calcrep[i][4].isNull());
    }
    EXPECT_DOUBLE_EQ(calcrep[6][1].toDouble(), 0.0) << "a line of amount 0 still gives its row";

    const auto calcrepu = Rows(QStringLiteral("select gid, g_pid, zvalue, rvalue, zqty, st, nor, nos, nop, nok, p, "
                                              "bid, ptype, a1, a2, bid_blob from calcrepu where pid=?"),
                               {PositionID});
    ASSERT_EQ(calcrepu.size(), 1) << "only lines whose qty times znach is not 0";
    const QVariantList &u = calcrepu[0];
    EXPECT_EQ(u[0].toInt(), 21);
    EXPECT_EQ(u[1].toInt(), 20);
    EXPECT_DOUBLE_EQ(u[2].toDouble(), 1.5);
    EXPECT_EQ(u[3].toString(), QStringLiteral("1500"));
    EXPECT_EQ(u[4].toInt(), 2);
    EXPECT_EQ(u[5].toInt(), 2) << "the buffer's number";
    EXPECT_EQ((QVariantList{u[6], u[7], u[8], u[9]}), (QVariantList{1, 2, 3, 5}));
    EXPECT_DOUBLE_EQ(u[10].toDouble(), 9.5);
    EXPECT_EQ(u[11].toString(), QString(80, QLatin1Char('1')));
    EXPECT_EQ(u[12].toInt(), 4);
    EXPECT_DOUBLE_EQ(u[13].toDouble(), 45);
    EXPECT_DOUBLE_EQ(u[14].toDouble(), 90);
    EXPECT_EQ(QString::fromUtf8(u[15].toByteArray()), QString(90, QLatin1Char('1')) + QStringLiteral(", 15"));

    EXPECT_EQ(Count(QStringLiteral("offersrep"), QStringLiteral("pid"), PositionID), 0);
    EXPECT_EQ(Rows(QStringLiteral("select rid, cid, zvalue from offersrepd where pid=? order by rid"), {PositionID}),
              (QList<QVariantList>{{1, 1, 5.0}, {10, 20, 1.5}}));

    const auto panes = Rows(QStringLiteral("select nop, name, w, h, q, u90, a, ql, rname, img from constructions_ugols "
                                           "where pid=? order by nop"),
                            {PositionID});
    ASSERT_EQ(panes.size(), 2) << "a pane flagged 0 gives no row";
    EXPECT_EQ(panes[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(panes[0][2].toDouble(), 1200) << "halves round to even";
    EXPECT_DOUBLE_EQ(panes[0][3].toDouble(), 1202);
    EXPECT_EQ((QVariantList{panes[0][4], panes[0][5]}), (QVariantList{2, 1}));
    EXPECT_TRUE(panes[0][6].isNull() && panes[0][7].isNull());
    EXPECT_EQ(panes[0][8].toString(), QString(80, QLatin1Char('s')));
    EXPECT_EQ(panes[0][9].toByteArray(), QByteArray::fromHex("0A0B")) << "the first of two images";
    EXPECT_EQ(panes[1][0].toInt(), 3);
    EXPECT_TRUE(panes[1][9].isNull()) << "a pane without an image";

    const auto kompl = Rows(QStringLiteral("select nok, name, p1, p2, uprms, par1, par2, par3, col, kid, price "
                                           "from constructions_kompl where pid=?"),
                            {PositionID});
    ASSERT_EQ(kompl.size(), 1);
    EXPECT_EQ(kompl[0][4].toString(), QString(255, QLatin1Char('u')));
    EXPECT_EQ((QVariantList{kompl[0][0], kompl[0][1], kompl[0][2], kompl[0][3], kompl[0][5], kompl[0][8], kompl[0][9],
                            kompl[0][10]}),
              (QVariantList{1, QStringLiteral("sill"), QStringLiteral("p1"), QStringLiteral("p2"), 1.5, 1, 70, 12.5}));

    EXPECT_EQ(Rows(QStringLiteral("select nor, h, w, ca, cu from constructions_constr where pid=?"), {PositionID}),
              (QList<QVariantList>{{1, 1400.0, 1300.0, 2, 3}}));
    EXPECT_EQ(Rows(QStringLiteral("select x1, y1, x2, y2, l, ztype, name, id, price, pricem from constructions_sprofs "
                                  "where pid=?"),
                   {PositionID}),
              (QList<QVariantList>{
                  {20.0, 40.0, 60.0, 80.0, 1500.0, 2, QStringLiteral("extender"), QStringLiteral("7"), 5.0, 6.0}}))
        << "coordinates times the model scale, the first element ID";
    EXPECT_EQ(Rows(QStringLiteral("select name, goods_id, l from constructions_oc where pid=?"), {PositionID}),
              (QList<QVariantList>{{QStringLiteral("frame 1"), 900, 350.5}}));
    EXPECT_EQ(Rows(QStringLiteral("select posno from constructions_nvpos where constructions_id=? order by posno"),
                   {PositionID}),
              (QList<QVariantList>{{3}, {5}}));
    const auto npos = Rows(QStringLiteral("select posno, goods_id, zvalue, rvalue, nor, nok, cq, ids, calcrem "
                                          "from constructions_npos where constructions_id=? order by posno"),
                           {PositionID});
    // The record gives these entries no number, so posno is their order in the section: goods 501
    // gets 1 and goods 502 gets 2.
    ASSERT_EQ(npos.size(), 2);
    EXPECT_EQ(npos[0], (QVariantList{1, 501, 1.25, QStringLiteral("L=1250"), 1, 4, 2, QString(80, QLatin1Char('7')),
                                     QStringLiteral("rem")}));
    EXPECT_EQ((QVariantList{npos[1][0], npos[1][1]}), (QVariantList{2, 502}));
    EXPECT_EQ(
        Rows(QStringLiteral("select name, r, l, a, img from constructions_arc where constructions_id=?"), {PositionID}),
        (QList<QVariantList>{{QStringLiteral("arc"), 600.0, 1884.5, 180.0, QByteArray::fromHex("89504E47")}}));
}

// With a decimal comma, a number turned into text and back could fail or change its value. Both
// Qt's default locale and the C library's numeric one are switched, as either may be used for such
// a conversion.
TEST_F(SCThreadTest, AnAmountUnderACommaLocaleIsStoredAsItsValue)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Copied into a string because the pointer returned by setlocale may be invalidated by the
    // next call to it.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    SetLines(snapshot.CalcRowsSnapshot, {Line(11, 2.5, 1)});
    TableSwitches switches;
    switches.On[TableSwitches::CalcRows] = true;

    const QString failure = Write(switches);
    // Both locales are restored before the first expectation, so that the checks and later tests
    // do not run under German settings.
    QLocale::setDefault(previous);
    std::setlocale(LC_NUMERIC, numeric.c_str());

    EXPECT_EQ(failure, QString());
    EXPECT_EQ(Rows(QStringLiteral("select zvalue from calcrep where pid=?"), {PositionID}),
              (QList<QVariantList>{{2.5}}));
}

TEST_F(SCThreadTest, AnErrorInTheThirdSpecRowIsShownOnceAndTheOtherRowsAreWritten)
{
    // The constraint refuses a single gid, so the database itself raises the error at a chosen row
    // while its neighbours stay valid.
    Exec(QStringLiteral("alter table calcrepu add constraint calcrepu_test_gid check (gid <> 999)"));
    SetLines(snapshot.SpecBuffers[0], {Line(1, 1, 1), Line(2, 1, 1), Line(999, 1, 1), Line(4, 1, 1)});
    TableSwitches switches;
    switches.On[TableSwitches::SpecRows] = true;

    // The writer waits for the message's answer, which the join serves.
    EXPECT_EQ(Write(switches), QString()) << "a tolerated row error does not fail the writer";

    ASSERT_EQ(messages.size(), 1);
    // The text goes on with the position id and the gid of the refused row; only this beginning is
    // compared, as what follows it is not fixed by the test.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Внимание! Произошла ошибка записи позиции развернутой "
                                                      "спецификации!\r\r41\r999\r")))
        << messages[0].toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select gid from calcrepu where pid=? order by gid"), {PositionID}),
              (QList<QVariantList>{{1}, {2}, {4}}));
}

TEST_F(SCThreadTest, ANewSaveWaitsForTheRunningWriterBeforeItRefillsTheHandOver)
{
    Exec(QStringLiteral("alter table calcrepu add constraint calcrepu_test_gid check (gid <> 999)"));
    // The refused line stands first, so the writer is held up by the message with another line
    // still to write.
    SetLines(snapshot.SpecBuffers[0], {Line(999, 1, 1), Line(2, 1, 1)});
    Set(Item(QStringLiteral("NVPOS")), QStringLiteral("POSNO"), QStringLiteral("1"));
    TableSwitches switches;
    switches.On[TableSwitches::SpecRows] = true;
    switches.On[TableSwitches::Machining] = true;
    Set(Item(QStringLiteral("OC")), QStringLiteral("NAME"), QStringLiteral("first save"));
    // The user takes a while to close the message: the writer is still busy.
    answerDelayMs = 300;
    CreateSCThread(*module, *record.Root(), snapshot, switches).start();

    // The next save's first step.
    EXPECT_EQ(JoinWriter(WriterThread::Save), QString());
    EXPECT_EQ(CurrentWriter(WriterThread::Save), nullptr);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Rows(QStringLiteral("select name from constructions_oc where pid=?"), {PositionID}),
              (QList<QVariantList>{{QStringLiteral("first save")}}))
        << "the first writer read its whole record before the wait ended";

    record.Root()->Clear();
    // Clearing drops the check number as well, and it is not put back: a record without one is
    // still written, unlike one whose check number is not a number.
    record.Root()->NamedItem(QStringLiteral("Constructions_ID"))->SetAsInteger(PositionID);
    Set(Item(QStringLiteral("OC")), QStringLiteral("NAME"), QStringLiteral("second save"));
    SetLines(snapshot.SpecBuffers[0], {Line(3, 1, 1)});
    EXPECT_EQ(Write(switches), QString());
    EXPECT_EQ(Rows(QStringLiteral("select name from constructions_oc where pid=?"), {PositionID}),
              (QList<QVariantList>{{QStringLiteral("second save")}}));
    EXPECT_EQ(Rows(QStringLiteral("select gid from calcrepu where pid=?"), {PositionID}), (QList<QVariantList>{{3}}));
}

// Unlike a refused calcrepu row, a refused calcrep row ends the whole job. The deletes share the
// transaction with the inserts, so the old rows return in all the tables, and no message is shown
// because the error goes to the join.
TEST_F(SCThreadTest, AnErrorThatEndsTheWorkRollsItAllBackAndIsKeptForWhoeverJoins)
{
    SeedOldRows();
    FillEverything();
    Exec(QStringLiteral("alter table calcrep add constraint calcrep_test_gid check (gid <> 999)"));
    SetLines(snapshot.CalcRowsSnapshot, {Line(1, 1, 1), Line(2, 1, 1), Line(999, 1, 1), Line(4, 1, 1)});

    const QString failure = Write(SwitchesAll());
    EXPECT_TRUE(failure.contains(QStringLiteral("CALCREP_TEST_GID"), Qt::CaseInsensitive)) << failure.toStdString();
    ExpectOldRowsKept();
    EXPECT_NE(Crce2(), CheckNumber) << "the position stays marked as not rewritten";
    EXPECT_TRUE(messages.isEmpty());
}

// Each case spoils one value in otherwise nearly empty input. Whether the work ends depends on the
// table: a bad calcrep amount, pane image or check number stops it, while a bad calcrepu or NVPOS
// row is reported and passed over.
TEST_F(SCThreadTest, BadInputIsRefusedWithoutWritingOrSkippedAsItsTableAllows)
{
    struct Case {
        const char *name;
        std::function<void(SCThreadTest &)> spoil;
        bool fails;         // the work ends and rolls back
        int shown;          // messages of tolerated rows
        QString named = {}; // what the failure names
    };
    const Case cases[] = {
        {"a check number that is no number",
         [](SCThreadTest &t) {
             t.record.Root()->NamedItem(QStringLiteral("Constructions_CRC"))->SetText(QStringLiteral("x"));
         },
         true, 0},
        {"an amount that is no number",
         [](SCThreadTest &t) {
             // Only this case asks for a name in the failure: Line(5, ...) has the article ART5,
             // which lets the user find the line at fault.
             SetLines(t.snapshot.CalcRowsSnapshot, {Line(5, std::numeric_limits<double>::infinity(), 1)});
         },
         true, 0, QStringLiteral("ART5")},
        {"a spec amount that is no number",
         [](SCThreadTest &t) { SetLines(t.snapshot.SpecBuffers[1], {Line(6, std::nan(""), 1)}); },
         false,
         1,
         {}},
        {"a pane image that is not hex",
         [](SCThreadTest &t) {
             t.snapshot.PaneSnapshot = {{1, QStringLiteral("p"), {}, 1, 1, 1, false}};
             TXMLItem *image = t.Item(QStringLiteral("panes_images"));
             Set(image, QStringLiteral("NOP"), QStringLiteral("1"));
             Set(image, QStringLiteral("IMG"), QStringLiteral("XYZ"));
         },
         true, 0},
        {"a numbered position that is no number",
         [](SCThreadTest &t) { Set(t.Item(QStringLiteral("NVPOS")), QStringLiteral("POSNO"), QStringLiteral("abc")); },
         false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one fixture, so rows, record, snapshot, messages and
        // CRCE2 are all reset. Without this, a check number written by a tolerated case would make
        // the next failing one look finished.
        Exec(QStringLiteral("delete from calcrep"));
        Exec(QStringLiteral("insert into calcrep (pid, gid) values (?, 1)"), {PositionID});
        record.Root()->Clear();
        record.Root()->NamedItem(QStringLiteral("Constructions_ID"))->SetAsInteger(PositionID);
        record.Root()->NamedItem(QStringLiteral("Constructions_CRC"))->SetAsInteger(CheckNumber);
        snapshot = WriterSnapshot();
        snapshot.WriterConstructionID = PositionID;
        messages.clear();
        Exec(QStringLiteral("update constructions set CRCE2=0 where id=?"), {PositionID});
        c.spoil(*this);

        const QString failure = Write(SwitchesAll());
        EXPECT_EQ(!failure.isEmpty(), c.fails) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.named)) << failure.toStdString();
        EXPECT_EQ(messages.size(), c.shown);
        // The snapshot has no valid calcrep line in any case, so the count shows only the fate of
        // the old row: 1 when the work was rolled back, 0 when its delete was committed.
        EXPECT_EQ(Count(QStringLiteral("calcrep"), QStringLiteral("pid"), PositionID), c.fails ? 1 : 0);
        EXPECT_EQ(Crce2() == CheckNumber, !c.fails);
    }
}

TEST_F(SCThreadTest, AnUnreachableDatabaseIsReportedToWhoeverJoins)
{
    // Starts from the module's own settings and changes just the database name, so the path in a
    // folder that does not exist is the only reason to fail.
    ConnectionSettings nowhere = ConnectionSettings::Of(module->IBDatabase_SC());
    nowhere.DatabaseName = folder.Path(QStringLiteral("missing/NOWHERE.FDB"));
    // Built directly instead of through CreateSCThread, which takes its connection from the
    // module. SetWriter takes over ownership, so the thread is reached through CurrentWriter
    // afterwards.
    SetWriter(WriterThread::Save, std::make_unique<TSCThread>(nowhere, *record.Root(), snapshot, SwitchesAll(),
                                                              QStringLiteral("offersrep")));
    CurrentWriter(WriterThread::Save)->start();
    EXPECT_FALSE(JoinWriter(WriterThread::Save).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// The suffix becomes part of a table name inside SQL text, where it cannot be bound as a
// parameter, so one that adds more than a name is refused. A refused suffix leaves the earlier
// value in place.
TEST_F(SCThreadTest, TheReportTableSuffixMustMakeAPlainName)
{
    EXPECT_THROW(SetOffersRepSuffix(QStringLiteral("d where 1=1")), EDatabaseError);
    EXPECT_EQ(OffersRepSuffix(), QString());
}

using WriterTableSwitchesTest = DMTest;

TEST_F(WriterTableSwitchesTest, TheMainDataModuleReadsTheNineSettingsAndCreatesAMissingOneOff)
{
    // The catalogue is prepared before Start, so that the module finds one setting missing and two
    // turned on when it reads them.
    Exec(Catalogue, QStringLiteral("delete from userconfig where id = 102803"));
    Exec(Catalogue, QStringLiteral("update userconfig set i1 = 1 where id in (102801, 102808)"));
    Start();

    TableSwitches expected;
    expected.On[TableSwitches::SpecRows] = true;
    expected.On[TableSwitches::Machining] = true;
    EXPECT_EQ(dm->WriterTableSwitches().On, expected.On);
    // The missing setting reads as off and is also stored, once and with the value 0, so a row is
    // there to be edited later.
    EXPECT_EQ(
        Committed(Catalogue, QStringLiteral("select count(*) from userconfig where id = 102803 and i1 = 0")).toInt(),
        1);
}
