/*
 * Checks how order exchange files are written and loaded, by running the exchange against test
 * databases and reading back what was committed. A test builds a document in memory or has a
 * sending session write one, hands it to the exchange, then compares stored orders, positions,
 * clients, change records, dialogs and log lines. The fixture's callbacks play the client picker,
 * the recalculation and the log, and count their calls in members that persist over several loads
 * within a test. Rows have to be in the database before the session opens, and the statistics
 * writer has to be joined before change records are read. The round-trip fixture closes the
 * sender's session and opens a second one on other databases, and the last tests cover the older
 * length-prefixed file.
 */
#include "../common/test_support.h"
#include "../data/dm/dm_test_support.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/maintenance/writer_threads.h"
#include "data/settings/access_passwords.h"
#include "foundation/format_settings.h"
#include "foundation/process_flags.h"
#include "foundation/utils/crc32.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_exchange.h"
#include "offers/exchange/offer_file.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/loaded_offers.h"
#include "offers/message_list.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "recording_report_host.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QtEndian>

namespace {

// The report host as the exchange sees it: the pages it prepares and shows.
class RecordingReport : public RecordingReportHost {
public:
    void ShowPages(const QByteArray &P) override
    {
        // Recorded before the throw, so a preview that fails still counts as an attempt in Shown.
        Shown << P;
        if (FailToShow)
            throw Exception(QStringLiteral("{Нет страниц}"));
    }
    void ExportPdf(const QByteArray &, const QString &) override {}

    QList<QByteArray> Shown;
    bool FailToShow = false;
};

// Settings of an installation that demands nothing of its orders' systems.
class NoDemands : public CalcSettings {
public:
    bool Flag(int) const override { return false; }
    int Integer(int) const override { return 0; }
    double Float(int) const override { return 0; }
    QString Text(int) const override { return {}; }
    std::pair<int, int> Integers(int) const override { return {}; }
    // The one setting here that does not answer zero, false or empty: a coefficient of 1 leaves a
    // product unchanged.
    double ModelCoefficient(int) const override { return 1; }
    SwitchedRates Rates(int) const override { return {}; }
    ReportPositionLists ReportPosition(int) const override { return {}; }
};

// An offer document as another installation sends it.
struct Sent {
    // Written to the document even when empty; an empty one leaves the receiver to find the client
    // by other means.
    QString ClientID;
    // Plain bytes rather than real models are enough, because the recalculation is played by the
    // fixture and the tests compare the stored bytes as they were sent.
    QList<QByteArray> Models{QByteArrayLiteral("m1"), QByteArrayLiteral("m2")};
    QMap<QString, QString> Fields;
    QMap<QString, QString> ClientFields;
    double ActDate = 0; // day number; 0: none
    QByteArray Pages = QByteArrayLiteral("pages");
    QMap<QString, QString> Mounting; // children of UserMont; none: no element

    // Builds the document from the inside out: pages are compressed and then written as hex,
    // models are written as hex without compression, and the finished XML is compressed again
    // before OfferFile::Image turns it into the bytes of a file. A test that wants a damaged file
    // takes this result apart with OfferFile::Split and changes one layer.
    QByteArray Image() const
    {
        TECXMLParser document;
        TXMLItem *root = document.Root();
        root->SetName(QStringLiteral("BrelmoxOffer"));
        root->NamedItem(QStringLiteral("ClientID"))->SetText(ClientID);
        root->NamedItem(QStringLiteral("PrintReport"))->SetText(StreamToHex(CompressBytes(Pages)));
        // Nodes are numbered from 1, so the two default models become Node1 and Node2. The
        // Constructions element is asked for inside the loop, so an empty list leaves the document
        // without it.
        for (int i = 0; i < Models.size(); ++i)
            root->NamedItem(QStringLiteral("Constructions"))
                ->NamedItem(QStringLiteral("Node") + QString::number(i + 1))
                ->NamedItem(QStringLiteral("MODEL"))
                ->SetText(StreamToHex(Models[i]));
        TXMLItem *fields = root->NamedItem(QStringLiteral("OfferFields"));
        for (auto f = Fields.begin(); f != Fields.end(); ++f)
            fields->NamedItem(f.key())->SetText(f.value());
        // The date sits one level deeper than the text fields, in a datetime child that holds the
        // day number as a float.
        if (ActDate != 0)
            fields->NamedItem(QStringLiteral("ActDate"))->NamedItem(QStringLiteral("datetime"))->SetAsFloat(ActDate);
        TXMLItem *client = root->NamedItem(QStringLiteral("ClientFields"));
        for (auto f = ClientFields.begin(); f != ClientFields.end(); ++f)
            client->NamedItem(f.key())->SetText(f.value());
        // UserMont is reached from inside the loop for the same reason as Constructions: an empty
        // map must not leave an empty element behind.
        for (auto m = Mounting.begin(); m != Mounting.end(); ++m)
            root->NamedItem(QStringLiteral("UserMont"))->NamedItem(m.key())->SetText(m.value());
        return OfferFile::Image(CompressBytes(document.SaveToBytes()));
    }
};

// Sets the process-wide decimal separator for one scope. The old value is saved in the
// initializer, before the body changes it, and the destructor puts it back even when a failed
// ASSERT leaves the test early, so later tests don't inherit the comma.
class DecimalSeparatorGuard {
public:
    explicit DecimalSeparatorGuard(QChar Separator)
        : FSaved(DecimalSeparator())
    {
        SetDecimalSeparator(Separator);
    }
    ~DecimalSeparatorGuard() { SetDecimalSeparator(FSaved); }

private:
    QChar FSaved;
};

// Counts days from 30 December 1899, the zero day of Delphi date values: that day gives 0 and 1
// January 1900 gives 2. The result is a whole number, with no time of day.
double DayNumber(const QDate &Date)
{
    return double(Date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

// Four bytes, lowest first, whatever the byte order of the machine: 5 becomes 05 00 00 00. The
// buffer starts uninitialized, which is fine because the next step fills all four bytes.
QByteArray Int32(qint32 Value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(Value, bytes.data());
    return bytes;
}

// A length followed by that many bytes: "pages" becomes 05 00 00 00 and then its five letters.
// Empty input gives just the four zero bytes of the length.
QByteArray Section(const QByteArray &Bytes)
{
    return Int32(qint32(Bytes.size())) + Bytes;
}

// A stored model that names its order, as a saved position's does.
QByteArray StoredModel(int OrderID, int Tag)
{
    // The tag makes the models of one order differ, so comparing lists of them also shows whether
    // their order was kept.
    TECXMLParser model;
    model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
    model.Root()->NamedItem(QStringLiteral("CRC"))->NamedItem(QStringLiteral("OID"))->SetAsInteger(OrderID);
    model.Root()->NamedItem(QStringLiteral("Tag"))->SetAsInteger(Tag);
    return model.SaveToBytesCompressed(0, 0, 0);
}

// The receiving installation: client 5 "Петров" (exchange ID "dealer-7",
// margin I5 of 9), client 6 "Сидоров" whose address starts with "*",
// direction 3 "North". The session's recalculation is played by a stand-in
// that prices each position at 100, warns or fails where a test asks.
class OfferExchangeTest : public DMTest {
protected:
    // Fill commits its rows before Start and OpenSession, so the data sets opened there already
    // see the clients and the direction.
    void SetUp() override
    {
        DMTest::SetUp();
        Fill(folder);
        Start();
        OpenSession();
    }
    void TearDown() override
    {
        // The background writer is finished first, while its database is still in place. The
        // report and the environment are members of this fixture, so the global pointers to them
        // are cleared before the fixture goes away, and the flags and right 8 go back to off for
        // the next test.
        JoinWriter(WriterThread::Statistics);
        SetOffersReport(nullptr);
        SetAccessGranted(8, false);
        Flags().ServiceMode = false;
        Flags().ServerOfferLoad = false;
        Calc().BindEnvironment(nullptr);
        DMTest::TearDown();
    }

    // Takes the folder as a parameter so that the round trip can put the same clients and
    // direction into the receiver's databases as well.
    void Fill(const DataTestFolder &Base)
    {
        // Opens a connection of its own for each statement and commits at once, since other
        // connections cannot see uncommitted rows.
        const auto exec = [&Base](const QString &Sql) {
            FbConnection other;
            other.SetDatabaseName(Base.Path(Orders));
            other.SetUserName(QStringLiteral("SYSDBA"));
            FbExecute(other.DefaultTransaction(), Sql, {});
            other.DefaultTransaction().Commit();
        };
        exec(QStringLiteral("insert into clients (id, name, ftpid, i5, fulladdr, tel) "
                            "values (5, 'Петров', 'dealer-7', 9, 'Own street', '555')"));
        // This client has no exchange ID and no telephone. The star that begins its address is
        // what the test of the sender's address depends on.
        exec(QStringLiteral("insert into clients (id, name, fulladdr) values (6, 'Сидоров', '*ask')"));
        exec(QStringLiteral("insert into directions (id, name) values (3, 'North')"));
        // Rows inserted by hand use small fixed numbers, such as client 5 or position 11. Starting
        // the generators at 100 keeps new rows clear of them and lets a test recognise a created
        // order or client by an ID above 100.
        for (const char *generator : {"offers_id", "constructions_id", "clients_id"})
            exec(QStringLiteral("set generator ") + QLatin1String(generator) + QStringLiteral(" to 100"));
    }
    // Brings the data module into the state a load expects: rights read, order list unfiltered and
    // opened anew, clients and lists open, and the calculation environment bound to those data
    // sets. The round trip calls it once per installation, so it must work on whatever module
    // Start has just made.
    void OpenSession()
    {
        dm->LoadRightsData();
        dm->CurrentOfferKind = 0;
        // A condition that holds for the orders of these tests, so a loaded order cannot be hidden
        // from the grid by a filter.
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID > 0"));
        dm->offers->Close();
        dm->offers->Open();
        dm->Clients->Close();
        dm->Clients->SetCommandText(QStringLiteral("select * from clients"));
        dm->Clients->Open();
        dm->ReopenDS(*dm->managers);
        dm->ReopenDS(*dm->Directions);
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
        environment.BindSettings(&settings);
        Calc().BindEnvironment(&environment);
        SetOffersReport(&report);
        // Stands in for the message box: it keeps the text and takes the next scripted reply. When
        // the replies run out it says Yes, so an unexpected question does not stall a run; tests
        // that care about the number of questions check the size of messages.
        SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
        });
    }

    // Makes a new exchange for each call, while its callbacks capture the fixture. Counters such
    // as picked and recalculated therefore go on rising from one load to the next unless a test
    // clears them.
    OfferExchange Exchange()
    {
        OfferExchange::Session session;
        // Of the nine minimums just the fifth is set, to 7. Client 5's own margin is 9, so a test
        // can tell from the stored number which of the two was applied.
        session.MinMargins = {0, 0, 0, 0, 7, 0, 0, 0, 0};
        session.PickClient = [this] {
            ++picked;
            return pickerAnswer;
        };
        // Works on the row where the constructions data set stands when it is called, so the
        // loader has to be positioned on the new position first.
        session.Recalculate = [this]() -> QStringList {
            DataSet &positions = *dm->constructions;
            const int id = positions.FieldByName(QStringLiteral("ID"))->AsInteger();
            recalculated << id;
            unchecked << positions.FieldByName(QStringLiteral("UnCheckCRC"))->AsInteger();
            // The ID is recorded before this check, so the failing call is counted too. The count
            // starts at 1 for the first call: failAt = 2 breaks the second, and the default 0
            // matches none.
            if (recalculated.size() == failAt)
                throw Exception(QStringLiteral("{Расчет прерван}"));
            positions.Edit();
            positions.FieldByName(QStringLiteral("ZSUMB"))->SetAsFloat(100);
            positions.Post();
            // Sends the posted price on to the database; a Post alone would leave the change in
            // the data set.
            ApplyOrRaise(*dm, positions);
            // Warnings are returned after the price is stored, so a position with warnings is
            // still a priced one, unlike a position whose calculation throws.
            if (recalculated.size() == warnAt)
                return {QStringLiteral("w1"), QStringLiteral("w2")};
            return {};
        };
        // Kind and text are joined as "kind:text", which lets a test check the severity by the
        // start of the line and the message by its end.
        session.Log = [this](const QString &Text, int Kind) { logged << QString::number(Kind) + u':' + Text; };
        session.ShowWarnings = false;
        return OfferExchange(*dm, session);
    }
    QString File(const QByteArray &Bytes, const QString &Name = QStringLiteral("in.bxo"))
    {
        // The file goes into the test's own folder, and a second call with the same name
        // overwrites the first. The local QFile closes when the function returns, so the bytes are
        // on disk before the caller opens the path.
        const QString path = registry.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path;
    }
    // Loads an image with the batch's answer and client; returns the new order's ID (0: none).
    int Load(const QByteArray &Image, int Answer = OfferExchange::YesToAll, int ClientID = 0)
    {
        // The exchange changes both values during a load, for instance to remember "no to all" or
        // a cancelled picker. Keeping them in members lets the test read them after the call.
        answer = Answer;
        client = ClientID;
        // A refused file may leave the table unchanged without throwing, so success is judged by
        // the row count. Generated IDs rise, so the largest one belongs to the order just loaded.
        // Exceptions pass through to the test.
        const int before = Value("select count(*) from offers").toInt();
        Exchange().LoadOfferFromXMLFile(File(Image), answer, 0, client, false, false);
        return Value("select count(*) from offers").toInt() > before ? Value("select max(id) from offers").toInt() : 0;
    }
    // Reads committed data and not the session's data sets, so a change that was posted but not
    // applied does not show up here.
    QVariant Value(const QString &Sql, const QVariantList &Params = {})
    {
        return ordersPath.isEmpty() ? Committed(Orders, Sql, Params) : CommittedValue(ordersPath, Sql, Params);
    }
    // The orders database the helpers read; a round trip points it at the receiver.
    QString ordersPath;
    // The column name becomes part of the SQL text because a parameter cannot stand for a column;
    // the ID is bound as a parameter.
    QVariant OrderValue(const char *Column, int OrderID)
    {
        return Value(QStringLiteral("select ") + QLatin1String(Column) + QStringLiteral(" from offers where id = ?"), {OrderID});
    }
    QList<QByteArray> Models(int OrderID)
    {
        QList<QByteArray> models;
        // The reading helper returns a single value, so rows are fetched one by one: "rows 2 to 2"
        // gives the second. Ordering by ID gives the positions in the order they were stored.
        const int count = Value(QStringLiteral("select count(*) from constructions where pid = ?"), {OrderID}).toInt();
        for (int n = 1; n <= count; ++n)
            models << Value(QStringLiteral("select model from constructions where pid = ? order by id rows ? to ?"),
                            {OrderID, n, n})
                          .toByteArray();
        return models;
    }
    // "action/CID/CMake" of the order's change records, oldest first.
    QStringList Changes(int OrderID)
    {
        // Change records are written on a background thread. Without waiting for it the count
        // below could miss the last ones.
        JoinWriter(WriterThread::Statistics);
        QStringList records;
        const int count = Value(QStringLiteral("select count(*) from offers_ch where oid = ?"), {OrderID}).toInt();
        for (int n = 1; n <= count; ++n) {
            TECXMLParser record;
            record.LoadFromBytesCompressed(
                Value(QStringLiteral("select data from offers_ch where oid = ? order by id rows ? to ?"), {OrderID, n, n})
                    .toByteArray(),
                0, 0, 0);
            TXMLItem *root = record.Root();
            // An empty CMake leaves a trailing slash: a clean load of three positions reads
            // "-1/3/".
            records << root->NamedItem(QStringLiteral("Action"))->Text() + u'/' + root->NamedItem(QStringLiteral("CID"))->Text()
                           + u'/' + root->NamedItem(QStringLiteral("CMake"))->Text();
        }
        return records;
    }

    NoDemands settings;
    CalcEnvironment environment;
    TECXMLParser tableCache;
    RecordingReport report;
    // Replies for the coming dialogs, taken from the front, so they must be listed in the order
    // the questions appear.
    QList<int> answers;
    int answer = OfferExchange::YesToAll;
    int client = 0;
    int picked = 0;
    // -1 plays a user who cancels the picker; a positive number is the ID of the picked client.
    int pickerAnswer = -1;
    int failAt = 0;
    int warnAt = 0;
    // IDs of the positions handed to the recalculation, in call order, including those where it
    // failed.
    QList<int> recalculated;
    // The UnCheckCRC value found on the position at the moment of each recalculation.
    QList<int> unchecked;
    QStringList logged;
};

} // namespace

// --- the round trip between two installations -------------------------------------

class OfferRoundTripTest : public OfferExchangeTest {
protected:
    // Calls the base of the base on purpose: OfferExchangeTest::SetUp would open the session at
    // once, but here the orders and positions must be stored before Start.
    void SetUp() override
    {
        DMTest::SetUp();
        Fill(folder);
        // The values are chosen to differ from the receiver's: margin 3 against client 5's 9, and
        // telephone 777 against 555. After a load the stored number shows whose value won. Today's
        // date keeps the order within the current year, which a load demands by default.
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext, clientid, gi5, zsum, customertel, "
                                    "actdate) values (1, 0, 10, 'N1', 5, 3, 1234.5, '777', ?)"),
             {QDate::currentDate()});
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (2, 0, 20, 'N2')"));
        // Gives positions 11, 12 and 13 with names K1 to K3. The check value has to match the
        // model bytes, because the writer refuses an order where it does not.
        for (int i = 1; i <= 3; ++i) {
            const QByteArray model = StoredModel(1, i);
            Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, model, crcmodel) values (?, 1, ?, ?, ?)"),
                 {10 + i, QString(QStringLiteral("K") + QString::number(i)), model, int(CRC32OfBuffer(model))});
        }
        // the positions' triggers sum the order anew from their own totals
        Exec(Orders, QStringLiteral("update constructions set zsumb = 1234.5 where id = 11"));
        Start();
        OpenSession();
        // The sender names itself by this exchange ID. Client 5 in the receiver's database carries
        // the same one, which is how the receiver finds it.
        dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->SetText(QStringLiteral("dealer-7"));
        report.Pages = QByteArrayLiteral("offer pages");
    }
    // The sender's session ends; the receiver's starts on databases of its own.
    void SwitchToReceiver()
    {
        // The order of steps matters: pending history is written while the sender's databases are
        // in use, the environment lets go of the data sets before the module that owns them is
        // destroyed, and the receiver's rows are stored before Start opens a session on them. From
        // the change of ordersPath on, Value and the helpers built on it read the receiver.
        JoinWriter(WriterThread::Statistics);
        Calc().BindEnvironment(nullptr);
        Stop();
        module.reset();
        receiver.SessionStarted();
        ordersPath = receiver.Path(Orders);
        Fill(receiver);
        Start();
        OpenSession();
    }
    QVariant Received(const QString &Sql, const QVariantList &Params = {})
    {
        return CommittedValue(receiver.Path(Orders), Sql, Params);
    }
    QList<QByteArray> SentModels()
    {
        QList<QByteArray> models;
        for (int i = 1; i <= 3; ++i)
            models << Committed(Orders, QStringLiteral("select model from constructions where id = ?"), {10 + i}).toByteArray();
        return models;
    }

    DataTestFolder receiver;
};

TEST_F(OfferRoundTripTest, AnOrderWrittenByOneInstallationLoadsIntoAnotherRecalculated)
{
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    const QString path = registry.filePath(QStringLiteral("order.bxo"));
    // Writing fills the shared buffers as well as the file; the file must hold exactly the bytes
    // left in PackStream.
    Exchange().SaveCurrOfToBXOFile(path);
    EXPECT_EQ(PagesStream(), QByteArrayLiteral("offer pages"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), PackStream());
    const QList<QByteArray> sent = SentModels();
    // Taken from the open order before the switch, since the sender's data sets are gone
    // afterwards. It is later compared with the total the receiver keeps in zsumo.
    const double sentTotal = dm->offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
    ASSERT_GT(sentTotal, 0);

    SwitchToReceiver();
    // Plain Yes, unlike "yes to all", still shows the pages and asks, so one reply is scripted and
    // one preview is expected.
    answer = OfferExchange::Yes;
    answers = {mrYes};
    client = 0;
    Exchange().LoadOfferFromXMLFile(path, answer, 0, client, false, false);
    EXPECT_EQ(report.Shown, QList<QByteArray>{QByteArrayLiteral("offer pages")});
    const int id = Received(QStringLiteral("select max(id) from offers")).toInt();
    ASSERT_GT(id, 100);
    QList<QByteArray> models;
    for (int n = 1; n <= 3; ++n)
        models << Received(QStringLiteral("select model from constructions where pid = ? order by id rows ? to ?"), {id, n, n})
                      .toByteArray();
    EXPECT_EQ(models, sent);
    EXPECT_EQ(recalculated.size(), 3);
    // Each position carries UnCheckCRC = 1 while it is being recalculated.
    EXPECT_EQ(unchecked, (QList<int>{1, 1, 1}));
    EXPECT_EQ(Received(QStringLiteral("select clientid from offers where id = ?"), {id}).toInt(), 5) << "found by exchange ID";
    EXPECT_EQ(Received(QStringLiteral("select notext from offers where id = ?"), {id}).toString(), QStringLiteral("N1"));
    EXPECT_EQ(Received(QStringLiteral("select customertel from offers where id = ?"), {id}).toString(), QStringLiteral("555"))
        << "the local client's telephone: sent fields fill only empty ones";
    EXPECT_DOUBLE_EQ(Received(QStringLiteral("select zsumo from offers where id = ?"), {id}).toDouble(), sentTotal)
        << "the sender's total";
    EXPECT_DOUBLE_EQ(Received(QStringLiteral("select gi5 from offers where id = ?"), {id}).toDouble(), 9) << "the client's own margin";
    JoinWriter(WriterThread::Statistics);
    EXPECT_EQ(Received(QStringLiteral("select count(*) from offers_ch where oid = ?"), {id}).toInt(), 1);
    TECXMLParser change;
    change.LoadFromBytesCompressed(Received(QStringLiteral("select data from offers_ch where oid = ?"), {id}).toByteArray(), 0, 0, 0);
    EXPECT_EQ(change.Root()->NamedItem(QStringLiteral("Action"))->Text(), QStringLiteral("-1"));
    // This number matches the three positions sent; the tests that load two positions expect 2
    // here.
    EXPECT_EQ(change.Root()->NamedItem(QStringLiteral("CID"))->Text(), QStringLiteral("3"));
    TXMLItem *loaded = LoadedOffersDoc().Root()->SubItems(LoadedOffersDoc().Root()->Count() - 1);
    EXPECT_EQ(loaded->NamedItem(QStringLiteral("ID"))->AsInteger(), id);
}

TEST_F(OfferRoundTripTest, AnOrderWithoutPositionsWritesNoConstructionsAndLoadsEmpty)
{
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 2));
    // With an empty path no file is named, and the result is taken from the shared buffer.
    Exchange().SaveCurrOfToBXOFile(QString());
    TECXMLParser document;
    OfferFile::ReadDocument(OfferFile::Split(PackStream()).Payload, document);
    EXPECT_LT(document.Root()->IndexOfName(QStringLiteral("Constructions")), 0);
    EXPECT_LT(document.Root()->IndexOfName(QStringLiteral("ClientFields")), 0);
    const QByteArray image = PackStream();

    SwitchToReceiver();
    // A client of -1 means the picker was already cancelled, yet the exchange ID is still looked
    // up and leads to client 5.
    const int id = Load(image, OfferExchange::YesToAll, -1);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Models(id).isEmpty());
    EXPECT_TRUE(recalculated.isEmpty());
    EXPECT_EQ(OrderValue("clientid", id).toInt(), 5) << "the sender's exchange ID names a local client";
}

TEST_F(OfferRoundTripTest, ARefusedWriteLeavesNoFileAndEmptyBuffers)
{
    // Something must be in the buffer beforehand, otherwise finding it empty at the end would
    // prove nothing.
    PackStream() = QByteArrayLiteral("earlier");
    // A false check value on the second of three positions makes the writer fail partway through
    // the order. The refresh that follows is needed for the open data set to see the new value.
    Exec(Orders, QStringLiteral("update constructions set crcmodel = 1 where id = 12"));
    dm->constructions->Refresh();
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    const QString path = registry.filePath(QStringLiteral("refused.bxo"));
    EXPECT_THROW(Exchange().SaveCurrOfToBXOFile(path), Exception);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(PackStream().isEmpty());
    EXPECT_TRUE(PagesStream().isEmpty());
}

TEST_F(OfferRoundTripTest, BlockedPricesTravelEmptyAndTheReceiverAppliesItsMinimum)
{
    // Client 5 would bring its own margin of 9 and hide the effect of the minimum. Both ways to
    // reach it are removed: the order's client here and the installation's exchange ID below.
    Exec(Orders, QStringLiteral("update offers set clientid = 0 where id = 1"));
    dm->offers->Refresh();
    dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->SetText(QString());
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    Exec(Orders, QStringLiteral("update users set adata = ? where id = ?"),
         {CompressBytes(QByteArrayLiteral("<Rules><BlockPrices>1</BlockPrices></Rules>")), module->_UserId});
    // The users must be read again before the rights are, or LoadRightsData would work from the
    // row as it was before the update.
    dm->ReopenDS(*dm->users);
    dm->LoadRightsData();
    ASSERT_TRUE(dm->PricesHidden());
    Exchange().SaveCurrOfToBXOFile(QString());
    const QByteArray image = PackStream();
    SwitchToReceiver();
    const int id = Load(image, OfferExchange::YesToAll, -1);
    // 7 is the receiver's fifth minimum; the sender's order held 3.
    EXPECT_DOUBLE_EQ(OrderValue("gi5", id).toDouble(), 7);
    EXPECT_TRUE(OrderValue("zsumo", id).isNull() || OrderValue("zsumo", id).toDouble() == 0);
}

// --- the exchange file reader ------------------------------------------------------

TEST_F(OfferExchangeTest, AWrongCheckValueLoadsOnlyAfterYes)
{
    QByteArray image = Sent{}.Image();
    // Overwrites the four bytes of the check value at the front and leaves the payload whole, so
    // the file can still load once the user insists.
    image.replace(0, 4, QByteArray::fromHex("01020304"));
    // OK does not count as consent: of the three replies just Yes loads the file.
    const struct {
        int Reply;
        bool Loads;
    } cases[] = {{mrOk, false}, {mrCancel, false}, {mrYes, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reply);
        messages.clear();
        answers = {c.Reply};
        EXPECT_EQ(Load(image) != 0, c.Loads);
        // The load runs with "yes to all", which skips the usual question, so the single message
        // is the one about the check value.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("in.bxo")));
    }
}

TEST_F(OfferExchangeTest, AFileShorterThanItsCheckIsAskedAboutAndThenRefused)
{
    // an earlier load left a whole payload behind
    PackStream() = OfferFile::Split(Sent{}.Image()).Payload;
    // Yes gets past the question about the check value, but two bytes hold no payload and the load
    // must still fail. If the reader fell back on the shared buffer, the payload left there would
    // load as an order.
    answers = {mrYes};
    try {
        Load(QByteArrayLiteral("ab"));
        ADD_FAILURE() << "loaded";
    } catch (const EDamagedOfferFile &) {
    }
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from offers")).toInt(), 0);
}

TEST_F(OfferExchangeTest, ADamagedPositionRefusesTheFileBeforeAnythingIsAppended)
{
    Sent sent;
    QByteArray image = sent.Image();
    TECXMLParser document;
    OfferFile::ReadDocument(OfferFile::Split(image).Payload, document);
    // "XYZ" is not hex text, so the second model cannot be decoded while the first one is sound.
    // The document is packed again afterwards to give it a matching check value, which leaves the
    // model as the one thing wrong.
    document.Root()->NamedItem(QStringLiteral("Constructions"))->SubItems(1)->NamedItem(QStringLiteral("MODEL"))->SetText(QStringLiteral("XYZ"));
    image = OfferFile::Image(CompressBytes(document.SaveToBytes()));
    EXPECT_THROW(Load(image), EDamagedOfferFile);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from offers")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from constructions")).toInt(), 0);
}

TEST_F(OfferExchangeTest, AnOrderOfAnotherYearLoadsOnlyWhereThatIsAllowed)
{
    // The first row has no permission and must fail; each of the others turns on one of the three
    // and must load, which shows that a single one is enough.
    const struct {
        bool LoadLastYear;
        bool Right8;
        bool Server;
        bool Loads;
    } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true}, {false, false, true, true}};
    Sent sent;
    sent.ActDate = DayNumber(QDate::currentDate().addYears(-1));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.LoadLastYear << c.Right8 << c.Server);
        // All three switches are set anew on each pass, so a permission from the row before cannot
        // let the next one through.
        dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("LoadLastYear"))->SetAsBoolean(c.LoadLastYear);
        SetAccessGranted(8, c.Right8);
        Flags().ServiceMode = c.Server;
        if (c.Loads) {
            EXPECT_GT(Load(sent.Image(), OfferExchange::YesToAll, -1), 0);
        } else {
            EXPECT_THROW(Load(sent.Image(), OfferExchange::YesToAll, -1), Exception);
        }
    }
}

TEST_F(OfferExchangeTest, MarginsNeverFallBelowTheLocalMinimumAndTheClientsOwnWin)
{
    // With a minimum of 7 and client 5's own margin of 9: a sent 3 is raised to 7, a sent 12
    // stays, and for the known client 9 replaces both the lower 3 and the higher 12. The last row
    // also shows that exchange IDs match regardless of letter case.
    const struct {
        const char *ClientID;
        const char *GI5;
        double Loaded;
    } cases[] = {{"", "3", 7}, {"", "12", 12}, {"dealer-7", "3", 9}, {"DEALER-7", "12", 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.GI5);
        Sent sent;
        sent.ClientID = QLatin1String(c.ClientID);
        sent.Fields = {{QStringLiteral("GI5"), QLatin1String(c.GI5)}};
        const int id = Load(sent.Image(), OfferExchange::YesToAll, -1);
        EXPECT_DOUBLE_EQ(OrderValue("gi5", id).toDouble(), c.Loaded);
    }
}

TEST_F(OfferExchangeTest, ThePickerIsAskedOncePerBatchAndItsCancelIsKept)
{
    Sent sent;
    sent.ClientID = QStringLiteral("nobody");
    pickerAnswer = -1;
    answer = OfferExchange::YesToAll;
    // The batch's client starts at 0, not yet asked. The first unknown sender brings up the
    // picker, and its answer stays in this variable for the second file, even when it is the -1 of
    // a cancel.
    client = 0;
    for (int file = 0; file < 2; ++file)
        Exchange().LoadOfferFromXMLFile(File(sent.Image()), answer, 0, client, false, false);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(client, -1);
    const int last = Value(QStringLiteral("select max(id) from offers")).toInt();
    EXPECT_EQ(OrderValue("clientid", last).toInt(), 0) << "found nowhere and no name: no client";

    pickerAnswer = 6;
    client = 0;
    for (int file = 0; file < 2; ++file)
        Exchange().LoadOfferFromXMLFile(File(sent.Image()), answer, 0, client, false, false);
    // The counter runs on from the first batch: one call there and one here for two more files.
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(OrderValue("clientid", Value(QStringLiteral("select max(id) from offers")).toInt()).toInt(), 6);
}

TEST_F(OfferExchangeTest, AClientIsFoundByNameOrCreatedWithTheSendersExchangeID)
{
    Sent known;
    // Blanks around the name, the final dot and the small first letter must not keep it from
    // matching the stored "Петров"; otherwise the load would create a second client.
    known.Fields = {{QStringLiteral("ClientName"), QStringLiteral("  петров. ")}};
    EXPECT_EQ(OrderValue("clientid", Load(known.Image(), OfferExchange::YesToAll, -1)).toInt(), 5);

    Sent fresh;
    fresh.Fields = {{QStringLiteral("ClientName"), QStringLiteral("Ромашка")}};
    // The sent FullAddr is expected in the new client's addr column, as the last check of this
    // test shows.
    fresh.ClientFields = {{QStringLiteral("FullAddr"), QStringLiteral("Far road")},
                          {QStringLiteral("Tel"), QStringLiteral("123")},
                          {QStringLiteral("FtpID"), QStringLiteral("dealer-9")}};
    const int id = OrderValue("clientid", Load(fresh.Image(), OfferExchange::YesToAll, -1)).toInt();
    EXPECT_GT(id, 100);
    EXPECT_EQ(Value(QStringLiteral("select name from clients where id = ?"), {id}).toString(), QStringLiteral("Ромашка"));
    EXPECT_EQ(Value(QStringLiteral("select ftpid from clients where id = ?"), {id}).toString(), QStringLiteral("dealer-9"));
    EXPECT_EQ(Value(QStringLiteral("select addr from clients where id = ?"), {id}).toString(), QStringLiteral("Far road"));
}

TEST_F(OfferExchangeTest, OnlyAClientWhoseAddressStartsWithAStarTakesTheSendersAddress)
{
    // Here ClientID holds the local number of a client and not an exchange ID: client 6 has none
    // and client 5's is "dealer-7". The address of client 6 is "*ask", that of client 5 "Own
    // street".
    const struct {
        const char *ClientID;
        bool TakesSenders;
    } cases[] = {{"6", true}, {"5", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ClientID);
        Sent sent;
        sent.ClientID = QLatin1String(c.ClientID);
        sent.Fields = {{QStringLiteral("CUSTOMERADDR"), QStringLiteral("Far road")}};
        const int id = Load(sent.Image(), OfferExchange::YesToAll, -1);
        EXPECT_EQ(OrderValue("customeraddr", id).toString() == QStringLiteral("Far road"), c.TakesSenders);
    }
}

TEST_F(OfferExchangeTest, YesToAllLoadsWithoutPreviewAndNoToAllStopsTheBatch)
{
    EXPECT_GT(Load(Sent{}.Image(), OfferExchange::YesToAll, -1), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(report.Shown.isEmpty());

    answers = {mrNoToAll};
    EXPECT_EQ(Load(Sent{}.Image(), mrNo, -1), 0);
    // The reply changes the batch's answer from no to "no to all", which the caller passes on with
    // the next file.
    EXPECT_EQ(answer, OfferExchange::NoToAll);
    EXPECT_EQ(report.Shown.size(), 1);

    // pages that cannot be shown are reported and the load goes on
    report.FailToShow = true;
    messages.clear();
    // Two dialogs come in this order: the notice that the pages could not be shown, closed with
    // OK, and then the question whether to load, answered with Yes.
    answers = {mrOk, mrYes};
    EXPECT_GT(Load(Sent{}.Image(), mrYes, -1), 0);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("коммерческое предложение")));
}

TEST_F(OfferExchangeTest, APositionThatFailsIsReportedAndTheOthersLoad)
{
    Sent sent;
    sent.Models = {QByteArrayLiteral("a"), QByteArrayLiteral("b"), QByteArrayLiteral("c")};
    sent.Fields = {{QStringLiteral("NO"), QStringLiteral("77")}};
    // Position 1 succeeds, position 2 throws and position 3 returns warnings, so one load covers
    // the three outcomes.
    failAt = 2;
    warnAt = 3;
    const int id = Load(sent.Image(), OfferExchange::YesToAll, -1);
    // The failed position is stored with its model; what it lacks is a new price.
    EXPECT_EQ(Models(id), (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_EQ(recalculated.size(), 3);
    const QStringList changes = Changes(id);
    // Two records for three positions: the error of the second, and then the load itself with its
    // count of 3. Warnings add no record and appear in the log alone.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[0].startsWith(QStringLiteral("12/"))) << changes[0].toStdString();
    EXPECT_TRUE(changes[0].contains(QStringLiteral("Расчет прерван")));
    EXPECT_EQ(changes[1], QStringLiteral("-1/3/"));
    ASSERT_EQ(logged.size(), 2);
    // The exception text was "{Расчет прерван}"; the braces are gone by the time it is logged.
    EXPECT_TRUE(logged[0].endsWith(QStringLiteral("-2: Расчет прерван"))) << logged[0].toStdString();
    // Several warnings of one position share a single log line, joined by " * ".
    EXPECT_TRUE(logged[1].endsWith(QStringLiteral("-K3: w1 * w2"))) << logged[1].toStdString();
}

// The order server's load switches the user's own mounting settings off and
// fills those the user left empty from the sender's, and keeps its failures
// out of the message log; any other load leaves the settings and logs them.
TEST_F(OfferExchangeTest, OnlyTheOrderServersLoadTakesTheSentMountingAndLeavesTheLogAlone)
{
    Sent sent;
    sent.Models = {QByteArrayLiteral("a")};
    // Two values for two cases: MPerV is empty on this side and can be filled with 12, while DPerV
    // already holds 5 and must keep it against the sent 9.
    sent.Mounting = {{QStringLiteral("MPerV"), QStringLiteral("12")}, {QStringLiteral("DPerV"), QStringLiteral("9")}};
    TXMLItem *mounting = dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("UserMont"));
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server);
        // The settings are restored on each pass because the server's load changes them.
        mounting->NamedItem(QStringLiteral("Enable"))->SetAsInteger(1);
        mounting->NamedItem(QStringLiteral("MPerV"))->SetText(QString());
        mounting->NamedItem(QStringLiteral("DPerV"))->SetText(QStringLiteral("5"));
        Flags().ServerOfferLoad = server;
        logged.clear();
        // failAt counts from the start of this list, so without clearing it the first position of
        // the second pass would be call number 2 and would not fail.
        recalculated.clear();
        failAt = 1;
        ASSERT_GT(Load(sent.Image(), OfferExchange::YesToAll, -1), 0);
        EXPECT_EQ(mounting->NamedItem(QStringLiteral("Enable"))->AsInteger(), server ? 0 : 1);
        EXPECT_EQ(mounting->NamedItem(QStringLiteral("MPerV"))->Text(), server ? QStringLiteral("12") : QString());
        EXPECT_EQ(mounting->NamedItem(QStringLiteral("DPerV"))->Text(), QStringLiteral("5"));
        const QString errorLine = QString::number(MessageList::Error) + u':';
        EXPECT_EQ(logged.filter(QStringLiteral("Расчет прерван")).size(), server ? 0 : 1) << logged.join(u'|').toStdString();
        if (!server) {
            EXPECT_TRUE(logged.first().startsWith(errorLine)) << logged.first().toStdString();
        }
    }
}

TEST_F(OfferExchangeTest, AnOrderRefusedByItsGUIDLeavesNothingOfTheLoadBehind)
{
    Sent sent;
    sent.Fields = {{QStringLiteral("GUID"), QStringLiteral("{5C1D-77}")}, {QStringLiteral("ClientName"), QStringLiteral("Новиков")}};
    const int first = Load(sent.Image(), OfferExchange::YesToAll, -1);
    ASSERT_GT(first, 0);
    EXPECT_EQ(OrderValue("guid", first).toString(), QStringLiteral("{5C1D-77}"));
    // The first load's change record may still be on its way to the database; counted too early,
    // it would later look like a trace of the refused load.
    JoinWriter(WriterThread::Statistics);
    // Gives one "table=count" text per table, so a mismatch names the table where something was
    // left behind.
    const auto counts = [this] {
        QStringList all;
        for (const char *table : {"offers", "constructions", "offers_ch", "clients"})
            all << QLatin1String(table) + u'=' + Value(QStringLiteral("select count(*) from ") + QLatin1String(table)).toString();
        return all;
    };
    const QStringList before = counts();
    const int listed = LoadedOffersDoc().Root()->Count();

    // the same order again, now for a client this installation does not know
    sent.Fields[QStringLiteral("ClientName")] = QStringLiteral("Орлов");
    // The first load already made two recalculations, so the third call would be the first
    // position of the refused order.
    failAt = 3; // were it stored, its first position would leave an error in the history
    try {
        Load(sent.Image(), OfferExchange::YesToAll, -1);
        ADD_FAILURE() << "loaded twice";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("Дублирование GUID заказов не допускается!"))) << E.Message().toStdString();
    }
    JoinWriter(WriterThread::Statistics);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(LoadedOffersDoc().Root()->Count(), listed);
    EXPECT_EQ(recalculated.size(), 2) << "the second load stored and recalculated nothing";
    // IDs come from a generator, so first + 1 is the number the refused order would have been
    // given.
    EXPECT_FALSE(dm->offers->Locate(QStringLiteral("ID"), first + 1)) << "the grid shows no refused order";
    EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), first));
}

TEST_F(OfferExchangeTest, SentValuesThisInstallationCannotReadAreLeftOut)
{
    Sent sent;
    // There is no month 31, so the date cannot be read. The second field is sound and shows that
    // one bad value does not cost the order its other values, and the single change record below
    // shows that no error is noted for it.
    sent.Fields = {{QStringLiteral("DATEOUT"), QStringLiteral("31.31.2026")}, {QStringLiteral("NoText"), QStringLiteral("kept")}};
    const int id = Load(sent.Image(), OfferExchange::YesToAll, -1);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(OrderValue("dateout", id).isNull());
    EXPECT_EQ(OrderValue("notext", id).toString(), QStringLiteral("kept"));
    EXPECT_EQ(Changes(id), QStringList{QStringLiteral("-1/2/")});
}

TEST_F(OfferExchangeTest, ThePayloadInTheSharedBufferLoadsUnderTheNameStream)
{
    Sent sent;
    sent.Fields = {{QStringLiteral("NoText"), QStringLiteral("from memory")}};
    // The buffer gets the payload without the check value in front, so no check is asked about.
    // This differs from what writing an order leaves there, which is the whole image.
    PackStream() = OfferFile::Split(sent.Image()).Payload;
    answer = OfferExchange::YesToAll;
    client = -1;
    Exchange().LoadOfferFromXMLFile(QStringLiteral("STREAM"), answer, 0, client, false, false);
    EXPECT_EQ(OrderValue("notext", Value(QStringLiteral("select max(id) from offers")).toInt()).toString(),
              QStringLiteral("from memory"));
}

// --- the older ".bro" file ---------------------------------------------------------

namespace {

QByteArray Bro(const QList<QPair<QByteArray, QByteArray>> &Pairs)
{
    // The layout is pages, number of models, the models, number of pairs, then name and value in
    // turn. Text and bytes are length-prefixed sections and the counts are bare four-byte numbers.
    // One model is enough for the tests that use this builder.
    QByteArray file = Section(QByteArrayLiteral("pages")) + Int32(1) + Section(QByteArrayLiteral("model"));
    file += Int32(qint32(Pairs.size()));
    for (const auto &[name, value] : Pairs)
        file += Section(name) + Section(value);
    return file;
}

} // namespace

TEST_F(OfferExchangeTest, AnOlderFileKeepsItsPositionsAndTakesPairsOnlyIntoEmptyFields)
{
    // With a comma as the local separator, the total must still come out as 1234.5 and not depend
    // on the regional settings.
    DecimalSeparatorGuard comma(u',');
    pickerAnswer = 6;
    answer = OfferExchange::YesToAll;
    client = 0;
    Exchange().LoadOfferFromFile(File(ReadFixture(QStringLiteral("offers/pairs.bro")), QStringLiteral("in.bro")), answer, 0, client, false, false);
    EXPECT_EQ(picked, 1);
    const int id = Value(QStringLiteral("select max(id) from offers")).toInt();
    ASSERT_GT(id, 100);
    // Unlike the XML file, positions of the older file are stored as they came, without a
    // recalculation.
    EXPECT_TRUE(recalculated.isEmpty());
    // The second model begins with a zero byte, so it survives just when its length is taken from
    // the file and not from a terminator.
    EXPECT_EQ(Models(id), (QList<QByteArray>{"model-1", QByteArray::fromHex("000102")}));
    // The check value is compared with one computed here from the model bytes, since a stored
    // position needs a matching one to be written out again.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from constructions where pid = ? and crcmodel = ?"),
                    {id, int(CRC32OfBuffer(QByteArrayLiteral("model-1")))})
                  .toInt(),
              1);
    EXPECT_EQ(OrderValue("clientid", id).toInt(), 6) << "the picked client stays";
    EXPECT_EQ(OrderValue("notext", id).toString(), QStringLiteral("N-15"));
    EXPECT_EQ(OrderValue("zrem", id).toString(), QStringLiteral("Привет"));
    EXPECT_EQ(OrderValue("directid", id).toInt(), 3) << "by the direction's name, not its sent ID";
    EXPECT_DOUBLE_EQ(OrderValue("zsumo", id).toDouble(), 1234.5);
    EXPECT_EQ(Changes(id), QStringList{QStringLiteral("-1/2/")});
}

TEST_F(OfferExchangeTest, AnOlderFileNamesANewClientWithItsExchangeIDAndNeverOverwrites)
{
    // The telephone is sent twice under names that differ in letter case. Both mean the same
    // field, so the first value, 999, fills it and 111 finds it taken. The direction is sent as a
    // bare ID without a name and must not be used, although direction 3 exists here.
    const QByteArray file = Bro({{"CLIENTNAME", "Romashka"},
                                 {"CLIENTS.FTPID", "dealer-9"},
                                 {"customertel", "999"},
                                 {"CUSTOMERTEL", "111"},
                                 {"DIRECTID", "3"}});
    answer = OfferExchange::YesToAll;
    client = -1;
    Exchange().LoadOfferFromFile(File(file, QStringLiteral("in.bro")), answer, 0, client, false, false);
    const int id = Value(QStringLiteral("select max(id) from offers")).toInt();
    const int created = OrderValue("clientid", id).toInt();
    EXPECT_GT(created, 100);
    EXPECT_EQ(Value(QStringLiteral("select ftpid from clients where id = ?"), {created}).toString(), QStringLiteral("dealer-9"));
    // The new client takes its telephone from the order's customertel pair, as no pair for the
    // client's own telephone was sent.
    EXPECT_EQ(Value(QStringLiteral("select tel from clients where id = ?"), {created}).toString(), QStringLiteral("999"));
    EXPECT_EQ(OrderValue("customertel", id).toString(), QStringLiteral("999")) << "the first pair filled it";
    EXPECT_EQ(OrderValue("directid", id).toInt(), 0);
}

// The sender's batches, statuses, colour mark, workshop and payments name
// its own lists and money: an order loaded from either kind of file starts
// here with none of them.
TEST_F(OfferExchangeTest, BothKindsOfFileLeaveTheSendersBatchesStatusesWorkshopAndPaymentsBehind)
{
    // One list feeds both kinds of file. NOTEXT is the control: it must arrive, which shows that
    // the fields were read at all and the others were left out on purpose.
    const QList<QPair<QByteArray, QByteArray>> sentFields = {
        {"PARTID", "3"},   {"PART1ID", "3"},   {"PART4ID", "3"},  {"STATUSID", "4"},   {"STATUSNPID", "4"},
        {"COLOR", "2"},    {"MANID", "2"},     {"SHIFTID", "2"},  {"PAY_1C", "99999"}, {"PAY1", "500"},
        {"PAY2", "600"},   {"PAY3", "700"},    {"PAYDATE", "2026-01-05"}, {"NOTEXT", "sent"}};
    Sent xml;
    for (const auto &[name, value] : sentFields)
        xml.Fields.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    const int fromXml = Load(xml.Image(), OfferExchange::YesToAll, -1);
    answer = OfferExchange::YesToAll;
    client = -1;
    Exchange().LoadOfferFromFile(File(Bro(sentFields), QStringLiteral("in.bro")), answer, 0, client, false, false);
    const int fromBro = Value(QStringLiteral("select max(id) from offers")).toInt();
    for (const int id : {fromXml, fromBro}) {
        ASSERT_GT(id, 0);
        EXPECT_EQ(OrderValue("notext", id).toString(), QStringLiteral("sent")) << id;
        for (const auto &[name, value] : sentFields)
            if (name != "NOTEXT") {
                const QVariant stored = OrderValue(name.constData(), id);
                // NULL and 0 both count as not set, since a column may have a zero default.
                EXPECT_TRUE(stored.isNull() || stored.toString() == QLatin1String("0"))
                    << name.constData() << " of " << id << ": " << stored.toString().toStdString();
            }
    }
}

TEST_F(OfferExchangeTest, ADamagedOlderFileLeavesNoOrderBehind)
{
    QByteArray file = Bro({{"NOTEXT", "x"}});
    // The last byte of the file is the value "x". Without it the final length still promises one
    // byte and none is left, so the damage shows up at the very end, after the pages, the model
    // and the pair's name were read.
    file.chop(1);
    answer = OfferExchange::YesToAll;
    client = -1;
    EXPECT_THROW(Exchange().LoadOfferFromFile(File(file, QStringLiteral("in.bro")), answer, 0, client, false, false),
                 EDamagedOfferFile);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from offers")).toInt(), 0);
    // A file that does not exist raises a different error from a damaged one, so a caller can tell
    // the two apart.
    EXPECT_THROW(Exchange().LoadOfferFromFile(registry.filePath(QStringLiteral("missing.bro")), answer, 0, client, false, false),
                 EFileError);
}
