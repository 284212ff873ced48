// The worker on the session its daemon logs in to, against stand-in order
// servers on loopback that misbehave: damaged orders, answers too large or
// too slow, callback floods, orders listed again and again, an order that
// asks for its offer as PDF, and a worker killed in the middle of an order.

#include "common/peak_memory.h"
#include "common/event_wait.h"
#include "fake_order_servers.h"
#include "worker_session_support.h"

#include "server/brelmox_srv_f.h"
#include "server/order_server_protocol.h"
#include "server/order_server_worker.h"
#include "server/work_session_order_server.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_file.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "shell/login_f.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

class WorkerSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Login.Prepared);
        Order.Root()->CopyFrom(Folder.Order.Root());
    }

    // Runs Check with a started worker on the daemon's session; the servers
    // hold the session's catalogue.
    void WithWorker(const std::function<void(OrderServerWorker &)> &Check)
    {
        RunInWorkerSession(Folder.Login, [&] {
            Marker = TBRSRV::GetObnGUI(BRSRV->wq());
            for (const auto &server : Servers)
                server->UpdTime = Marker;
            WorkSessionOrderServer session;
            QTimer timerR;
            OrderServerWorkerSetup setup;
            setup.Hosts = {Servers[0]->Host(), Servers[1]->Host()};
            setup.Ports = FreePorts();
            setup.Limits = Limits;
            setup.ResultsFolder = ResultsFolder.path() + QLatin1Char('/');
            OrderServerWorker worker(session, timerR, setup);
            worker.FormCreate();
            Check(worker);
        });
    }

    // Lists an order of the session's catalogue on the server of Slot.
    void AddOrder(int Slot, const QString &Guid, TECXMLParser &Document)
    {
        Servers[Slot]->Orders << Guid;
        Servers[Slot]->OrderInfo.insert(Guid, OrderInfoAnswer(Marker, QStringLiteral("3"), Document));
    }

    // The fields of the results posted to the server of Slot for Guid.
    QList<QMap<QString, QString>> Results(int Slot, const QString &Guid) const
    {
        QList<QMap<QString, QString>> found;
        for (const HttpRequest &request : Servers[Slot]->Requests(QStringLiteral("offer_set_info"))) {
            const QMap<QString, QString> fields = FormFields(request);
            if (fields.value(QStringLiteral("guid")) == Guid)
                found << fields;
        }
        return found;
    }

    static QString Log(const OrderServerWorker &Worker) { return Worker.LogLines().join(QLatin1Char('\n')); }

    // The session's catalogue marker and its count of orders, read in a
    // session of its own.
    int ReadMarker()
    {
        int orders = -1;
        RunInWorkerSession(Folder.Login, [&] {
            Marker = TBRSRV::GetObnGUI(BRSRV->wq());
            orders = CountOf(BRSRV->IBTransactionO(), QStringLiteral("select count(*) from offers"));
        });
        for (const auto &server : Servers)
            server->UpdTime = Marker;
        return orders;
    }

    // Runs one round of a worker on this data folder and these servers in a
    // process of its own (this test again, with a lock folder of its own),
    // which is killed in it: at the second position of an import when
    // KillInImport is set, else by the test (Kill). Fails unless it was.
    void RunKilledWorker(bool KillInImport)
    {
        QTemporaryDir lock;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
        environment.insert(QString::fromLatin1(ChildFolder), Folder.Login.Folder());
        environment.insert(QString::fromLatin1(ChildHosts), Servers[0]->Host() + QLatin1Char(' ') + Servers[1]->Host());
        environment.insert(QString::fromLatin1(ChildResults), ResultsFolder.path() + QLatin1Char('/'));
        environment.insert(QString::fromLatin1(ChildKill), KillInImport ? QStringLiteral("import") : QStringLiteral("test"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const ::testing::TestInfo *self = ::testing::UnitTest::GetInstance()->current_test_info();
        FChild = &child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(self->test_suite_name()),
                                                                 QString::fromLatin1(self->name()))});
        // The servers answer it meanwhile.
        ServeEventsUntil([&child] { return child.state() == QProcess::NotRunning; }, std::chrono::minutes(5));
        FChild = nullptr;
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the worker was not killed: " << child.readAll().toStdString();
    }
    // Kills the worker process of RunKilledWorker.
    void Kill()
    {
        if (FChild)
            FChild->kill();
    }

    // The worker process of RunKilledWorker: when this is it, it runs its
    // round and returns true.
    bool RanAsKilledWorker()
    {
        if (!qEnvironmentVariableIsSet(ChildFolder))
            return false;
        Folder.Login.Window().OpenOnFirstStart(qEnvironmentVariable(ChildFolder));
        RunInWorkerSession(Folder.Login, [] {
            WorkSessionOrderServer session;
            QTimer timerR;
            OrderServerWorkerSetup setup;
            setup.Hosts = qEnvironmentVariable(ChildHosts).split(QLatin1Char(' '));
            setup.Ports = FreePorts();
            setup.ResultsFolder = qEnvironmentVariable(ChildResults);
            OrderServerWorker worker(session, timerR, setup);
            worker.FormCreate();
            if (qEnvironmentVariable(ChildKill) == QLatin1String("import")) {
                // After the second position is stored and calculated, before
                // the order takes its client.
                auto &calculate = OffersHooks().LoadConstructionFromBase;
                calculate = [original = calculate, positions = 0](bool Refresh) mutable {
                    original(Refresh);
                    if (++positions == 2)
                        raise(SIGKILL);
                };
            }
            worker.TimerRTimer();
        });
        return true;
    }

    FixtureCatalogueLogin Folder;
    TECXMLParser Order;
    QStringList Journal;
    std::unique_ptr<FakeOrderServer> Servers[2]{std::make_unique<FakeOrderServer>(0, Journal),
                                                std::make_unique<FakeOrderServer>(1, Journal)};
    OrderServerLimits Limits;
    QTemporaryDir ResultsFolder;
    QString Marker;

private:
    static constexpr char ChildFolder[] = "BRELMOX_KILLED_WORKER_FOLDER";
    static constexpr char ChildHosts[] = "BRELMOX_KILLED_WORKER_HOSTS";
    static constexpr char ChildResults[] = "BRELMOX_KILLED_WORKER_RESULTS";
    static constexpr char ChildKill[] = "BRELMOX_KILLED_WORKER_KILL";
    QProcess *FChild = nullptr;
};

// A copy of the order document, changed by Damage.
void Damaged(TECXMLParser &Order, TECXMLParser &Copy, const std::function<void(TXMLItem &)> &Damage)
{
    Copy.Root()->CopyFrom(Order.Root());
    Damage(*Copy.Root());
}

// The document a result post carries, as text.
QString DocumentText(const QMap<QString, QString> &Fields)
{
    TECXMLParser document;
    DecodeDocumentPayload(Fields.value(QStringLiteral("data_out")), document);
    return document.Root()->GetAsString();
}

// A failure document: its one construction's offer row with PT -1 and the
// error, and nothing else.
void ExpectFailureDocument(const QMap<QString, QString> &Fields, const QString &What)
{
    EXPECT_FALSE(Fields.contains(QStringLiteral("data_out_pdf"))) << What.toStdString();
    TECXMLParser document;
    DecodeDocumentPayload(Fields.value(QStringLiteral("data_out")), document);
    TXMLItem *root = document.Root();
    ASSERT_EQ(root->SubItemCount(), 1) << What.toStdString() << ": " << root->GetAsString().toStdString();
    TXMLItem *constructions = root->NamedItem(QStringLiteral("Constructions"));
    ASSERT_EQ(constructions->SubItemCount(), 1) << What.toStdString();
    EXPECT_EQ(constructions->SubItems(0)->NamedItem(QStringLiteral("OFFERXML"))->NamedItem(QStringLiteral("PT"))->Text(),
              QStringLiteral("-1"))
        << What.toStdString();
}

// The text of a result's PDF; empty, with a failure noted, when pdftotext
// cannot read it.
QString PdfText(const QMap<QString, QString> &Fields)
{
    QTemporaryDir files;
    const QString pdf = files.filePath(QStringLiteral("offer.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(DecodeBytesPayload(Fields.value(QStringLiteral("data_out_pdf")), qint64(64) << 20));
    file.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    const bool read = text.waitForFinished(60000) && text.exitCode() == 0;
    EXPECT_TRUE(read) << text.readAllStandardError().toStdString();
    return read ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

} // namespace

// A damaged order fails alone: both servers get its failure document and
// nothing of any order the session holds, whether it comes before the good
// order (the session then stands on an order of an earlier run) or after
// it; the good order is answered with its own data.
TEST_F(WorkerSession, ADamagedOrderIsAnsweredWithItsFailureAndNothingOfAnotherOrder)
{
    TXMLItem *root = Order.Root();
    root->NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("ClientName"))->SetText(QStringLiteral("Клиентова Ирина"));
    root->NamedItem(QStringLiteral("ClientFields"))->NamedItem(QStringLiteral("FullAddr"))->SetText(QStringLiteral("ул. Садовая, 5"));
    root->NamedItem(QStringLiteral("ClientFields"))->NamedItem(QStringLiteral("Tel"))->SetText(QStringLiteral("+7 900 555 12 34"));
    struct Case {
        QString Guid;
        std::function<void(TXMLItem &)> Damage;
    };
    const Case cases[] = {
        {QStringLiteral("{NOHEX}"),
         [](TXMLItem &Root) {
             Root.NamedItem(QStringLiteral("Constructions"))->SubItems(1)->NamedItem(QStringLiteral("MODEL"))->SetText(
                 QStringLiteral("zz"));
         }},
        {QStringLiteral("{ROOT}"), [](TXMLItem &Root) { Root.SetName(QStringLiteral("BrelmoxModelFile")); }},
        {QStringLiteral("{DATE}"),
         [](TXMLItem &Root) {
             Root.NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("ActDate"))->NamedItem(
                 QStringLiteral("datetime"))->SetText(QStringLiteral("1e12"));
         }},
    };
    WithWorker([&](OrderServerWorker &Worker) {
        TECXMLParser copies[3];
        for (int i = 0; i < 3; ++i)
            Damaged(Order, copies[i], cases[i].Damage);
        // Damaged first, then the good one, then the other damaged ones.
        AddOrder(0, cases[0].Guid, copies[0]);
        AddOrder(0, QStringLiteral("{GOOD}"), Order);
        AddOrder(0, cases[1].Guid, copies[1]);
        AddOrder(0, cases[2].Guid, copies[2]);
        const int ordersBefore = CountOf(BRSRV->IBTransactionO(), QStringLiteral("select count(*) from offers"));
        Worker.TimerRTimer();

        EXPECT_EQ(Worker.RQ(), 1) << Log(Worker).toStdString();
        EXPECT_EQ(CountOf(BRSRV->IBTransactionO(), QStringLiteral("select count(*) from offers")), ordersBefore + 1)
            << "the damaged orders leave nothing behind";
        const QList<QMap<QString, QString>> good = Results(0, QStringLiteral("{GOOD}"));
        ASSERT_EQ(good.size(), 1);
        EXPECT_TRUE(DocumentText(good.first()).contains(QStringLiteral("Клиентова Ирина")));
        for (const Case &c : cases) {
            for (int slot = 0; slot < 2; ++slot) {
                const QList<QMap<QString, QString>> failures = Results(slot, c.Guid);
                ASSERT_EQ(failures.size(), 1) << c.Guid.toStdString() << " to " << slot;
                ExpectFailureDocument(failures.first(), c.Guid);
                const QString text = DocumentText(failures.first());
                for (const QString &other : {QStringLiteral("Клиентова"), QStringLiteral("Садовая"),
                                             QStringLiteral("555 12 34"), QStringLiteral("OfferFields"),
                                             QStringLiteral("ClientFields")})
                    EXPECT_FALSE(text.contains(other)) << c.Guid.toStdString() << " carries " << other.toStdString();
            }
        }
    });
}

// An answer past its bound is broken off as it comes, announced or not: the
// server sees the worker leave long before the answer's end, its barcodes are
// still served, and the round goes on with the other server, whose order
// fails by itself.
TEST_F(WorkerSession, AnAnswerPastItsBoundIsBrokenOffAndTheRoundGoesOn)
{
    Limits.Request.MaxAnswerBytes = qint64(1) << 20;
    const auto endless = std::make_shared<qint64>(0);
    const auto announced = std::make_shared<qint64>(0);
    Servers[0]->Writers.insert(QStringLiteral("offer_get_list"), EndlessAnswer(-1, endless));
    Servers[1]->Writers.insert(QStringLiteral("offer_get_info_in"), EndlessAnswer(qint64(1500) << 20, announced));
    WithWorker([&](OrderServerWorker &Worker) {
        AddOrder(1, QStringLiteral("{BIG}"), Order);
        Worker.TimerRTimer();
        RunEventsFor(std::chrono::milliseconds(200));

        const QString log = Log(Worker);
        EXPECT_EQ(Worker.LogLines().filter(QStringLiteral("Ответ сервера слишком велик")).size(), 3)
            << log.toStdString();
        EXPECT_LT(*endless, qint64(64) << 20) << "the list's transfer goes on";
        EXPECT_LT(*announced, qint64(64) << 20) << "the order's transfer goes on";
        EXPECT_EQ(Servers[0]->Requests(QStringLiteral("barcode_get_list")).size(), 2) << "the refused list's barcodes";
        const QList<QMap<QString, QString>> failures = Results(1, QStringLiteral("{BIG}"));
        ASSERT_EQ(failures.size(), 1) << log.toStdString();
        ExpectFailureDocument(failures.first(), QStringLiteral("{BIG}"));
        EXPECT_EQ(Servers[1]->Requests(QStringLiteral("barcode_get_list")).size(), 2) << "both passes";
        EXPECT_EQ(Worker.RQ(), 0);
    });
}

// A chunked answer without end is broken off at the bound and its connection
// closed: the server sees the worker leave, the worker's memory stays within
// a few times the bound, and the next round is served.
TEST_F(WorkerSession, AnEndlessChunkedAnswerIsClosedAtItsBound)
{
    const auto sent = std::make_shared<qint64>(0);
    Servers[0]->Writers.insert(QStringLiteral("offer_get_list"), EndlessChunkedAnswer(sent));
    WithWorker([&](OrderServerWorker &Worker) {
        ResetPeakMemory();
        const double idle = PeakMemoryMB();
        Worker.TimerRTimer();
        RunEventsFor(std::chrono::milliseconds(1000));

        const double bound = double(Limits.Request.MaxAnswerBytes) / (1 << 20);
        EXPECT_LT(PeakMemoryMB() - idle, 4 * bound);
        EXPECT_LT(*sent, 4 * Limits.Request.MaxAnswerBytes) << "the transfer goes on";
        EXPECT_EQ(Worker.LogLines().filter(QStringLiteral("Ответ сервера слишком велик")).size(), 1)
            << Log(Worker).toStdString();

        Servers[0]->Writers.clear();
        AddOrder(0, QStringLiteral("{NEXT}"), Order);
        Worker.TimerRTimer();
        EXPECT_EQ(Results(0, QStringLiteral("{NEXT}")).size(), 1) << Log(Worker).toStdString();
    });
}

// A server that sends a request back to itself, or on through more hops
// than the worker follows, fails its slot with a log line that names the
// redirect; a short chain is followed, every hop with the whole form. Either
// way the round goes on and the other server's order is served in it.
TEST_F(WorkerSession, RedirectedRequestsAreFollowedAFewHopsAtMost)
{
    struct Case {
        const char *What;
        int Hops;
        bool Followed;
    };
    const Case cases[] = {{"to itself", -1, false}, {"through 3 hops", 3, true}, {"through 10 hops", 10, false}};
    WithWorker([&](OrderServerWorker &Worker) {
        for (const Case &test : cases) {
            const char *what = test.What;
            const QString refusal = QStringLiteral("Слишком много перенаправлений (307)");
            const QString guid = QStringLiteral("{HOPS%1}").arg(test.Hops);
            Servers[0]->Redirects.insert(QStringLiteral("offer_get_list"), test.Hops);
            AddOrder(1, guid, Order);
            const qsizetype refusedBefore = Worker.LogLines().filter(refusal).size();
            const qsizetype listsBefore = Servers[0]->Requests(QStringLiteral("offer_get_list")).size();
            Worker.TimerRTimer();

            const QString log = Log(Worker);
            const qsizetype refused = Worker.LogLines().filter(refusal).size() - refusedBefore;
            EXPECT_EQ(Results(1, guid).size(), 1) << what << ": " << log.toStdString();
            QStringList targets;
            for (const HttpRequest &request : Servers[0]->Requests(QStringLiteral("offer_get_list")).mid(listsBefore))
                targets << QString::fromUtf8(request.Target);
            if (test.Followed) {
                EXPECT_EQ(refused, 0) << what;
                EXPECT_TRUE(targets.contains(QStringLiteral("/index.php?hop=3"))) << what << ": " << targets.join(QLatin1Char(' ')).toStdString();
            } else {
                EXPECT_GE(refused, 1) << what << ": " << log.toStdString();
            }
        }
    });
}

// Header lines or a chunk-size line without end are broken off at their
// bounds: the worker holds no more than a few MB over idle, the server sees
// it leave, and the next round serves that server.
TEST_F(WorkerSession, AHeadOrAChunkLineWithoutEndIsClosedAtItsBound)
{
    const std::pair<const char *, std::function<void(QTcpSocket &)> (*)(std::shared_ptr<qint64>)> cases[] = {
        {"header lines", EndlessHeaderAnswer},
        {"a chunk-size line", EndlessChunkSizeAnswer},
    };
    const QString bound = QStringLiteral("Служебная часть ответа сервера слишком велика");
    WithWorker([&](OrderServerWorker &Worker) {
        for (const auto &[what, endless] : cases) {
            const auto sent = std::make_shared<qint64>(0);
            Servers[0]->Writers.insert(QStringLiteral("offer_get_list"), endless(sent));
            const qsizetype cutBefore = Worker.LogLines().filter(bound).size();
            ResetPeakMemory();
            const double idle = PeakMemoryMB();
            Worker.TimerRTimer();
            RunEventsFor(std::chrono::milliseconds(500));

            EXPECT_LT(PeakMemoryMB() - idle, 8) << what;
            EXPECT_LT(*sent, qint64(8) << 20) << what << ": the transfer goes on";
            EXPECT_GE(Worker.LogLines().filter(bound).size() - cutBefore, 1) << what << ": " << Log(Worker).toStdString();

            Servers[0]->Writers.clear();
            const QString guid = QStringLiteral("{NEXT %1}").arg(QString::fromLatin1(what));
            AddOrder(0, guid, Order);
            Worker.TimerRTimer();
            EXPECT_EQ(Results(0, guid).size(), 1) << what << ": " << Log(Worker).toStdString();
        }
    });
}

// An answer dripped a byte at a time never falls silent for the silence
// time-out, but the request's total time ends it, once a pass (the whole
// list would take half a minute to come); the other server's order is
// answered in the same round.
TEST_F(WorkerSession, ADrippedAnswerEndsAtTheRequestsTotalTime)
{
    Limits.Request.Timeout = 1000;
    const QByteArray list = "<r><result>ok</result><upd_time></upd_time><Offers><i>{DRIP}</i></Offers></r>";
    Servers[0]->Writers.insert(QStringLiteral("offer_get_list"), TrickledAnswer(list, 400));
    WithWorker([&](OrderServerWorker &Worker) {
        AddOrder(1, QStringLiteral("{SERVED}"), Order);
        Worker.TimerRTimer();

        const QString log = Log(Worker);
        EXPECT_EQ(Worker.LogLines().filter(QStringLiteral("Сервер не ответил за 1 с")).size(), 2)
            << "one a pass: " << log.toStdString();
        EXPECT_TRUE(Servers[0]->Requests(QStringLiteral("offer_get_info_in")).isEmpty()) << "a dripped list came whole";
        EXPECT_EQ(Worker.RQ(), 1) << log.toStdString();
        const QList<QMap<QString, QString>> results = Results(1, QStringLiteral("{SERVED}"));
        ASSERT_EQ(results.size(), 1);
        EXPECT_TRUE(DocumentText(results.first()).contains(QStringLiteral("OfferFields")));
    });
}

// Datagrams at every moment on a callback port: the first brings the next
// round near and the others leave it there, so rounds still start while
// they go on, a second apart at least, and the flood is one line in the log.
TEST_F(WorkerSession, ACallbackFloodStillStartsTheRounds)
{
    WithWorker([&](OrderServerWorker &Worker) {
        const ListMoments lists(*Servers[0]);
        Worker.TimerRTimer();
        ASSERT_EQ(Worker.CallbackPorts().size(), 4);
        {
            const CallbackFlood flood(Worker.CallbackPorts().value(1));
            // Without a callback the next round comes a minute after the last.
            ASSERT_TRUE(ServeEventsUntil([&lists] { return lists.Size() == 3; }, std::chrono::seconds(50))) << Log(Worker).toStdString();
        }
        // A timer may come a little early.
        EXPECT_GE(lists.ShortestGap(), 900) << "a round a second at most";
        EXPECT_EQ(Worker.LogLines().filter(QStringLiteral("CallBack from 127.0.0.1:")).size(), 1);
    });
}

// An order asking for its offer gets the PDF of the offer report, which
// prints the order's number and total; the automation's save of that order
// writes its offer pages too.
TEST_F(WorkerSession, APdfOrderGetsThePdfOfItsOffer)
{
    Order.Root()->NamedItem(QStringLiteral("PDF"))->SetAsBoolean(true);
    Order.Root()->NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("NoText"))->SetText(QStringLiteral("ВС-1742/26"));
    WithWorker([&](OrderServerWorker &Worker) {
        AddOrder(0, QStringLiteral("{PDF}"), Order);
        Worker.TimerRTimer();

        const QList<QMap<QString, QString>> results = Results(1, QStringLiteral("{PDF}"));
        ASSERT_EQ(results.size(), 1) << Log(Worker).toStdString();
        EXPECT_FALSE(Log(Worker).contains(QStringLiteral("Ошибка"))) << Log(Worker).toStdString();
        TECXMLParser result;
        DecodeDocumentPayload(results.first().value(QStringLiteral("data_out")), result);
        TXMLItem *fields = result.Root()->NamedItem(QStringLiteral("OfferFields"));
        const int orderID = fields->NamedItem(QStringLiteral("ID"))->AsInteger();
        const QString number = QStringLiteral("ВС-1742/26");
        EXPECT_EQ(fields->NamedItem(QStringLiteral("NOTEXT"))->Text(), number);
        FbTransaction &orders = BRSRV->IBTransactionO();
        const double total = FbSelectValue(orders, QStringLiteral("select sum(zsumb) from constructions where pid = ?"),
                                           {orderID})
                                 .toDouble();

        QTemporaryDir files;
        QString printed = PdfText(results.first());
        printed.remove(QRegularExpression(QStringLiteral("(?<=\\d)[ \\x{00A0}\\x{202F}](?=\\d{3}\\b)")));
        EXPECT_TRUE(printed.contains(QStringLiteral("№ ") + number)) << printed.toStdString();
        // The footer: the count of the order's two positions and its total.
        const QRegularExpressionMatch footer =
            QRegularExpression(QStringLiteral("Итого:\\s+(\\d+)\\s+([0-9.,]+)")).match(printed);
        ASSERT_TRUE(footer.hasMatch()) << printed.toStdString();
        EXPECT_EQ(footer.captured(1), QStringLiteral("2"));
        EXPECT_EQ(footer.captured(2).replace(QLatin1Char(','), QLatin1Char('.')), QString::number(total, 'f', 2));

        TBrelmoxSRV automation;
        const QString saved = files.filePath(QStringLiteral("order.bxo"));
        bool written = false;
        const AutomationStatus status = automation.SaveOfferToFile(orderID, saved, written);
        ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
        EXPECT_TRUE(written);
        QFile image(saved);
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        TECXMLParser document;
        OfferFile::ReadDocument(OfferFile::Split(image.readAll()).Payload, document);
        EXPECT_FALSE(document.Root()->NamedItem(QStringLiteral("PrintReport"))->Text().isEmpty());
    });
}

// Each order's PDF speaks the order's language, with the program's
// dictionary: a German order's pages carry its German texts, and the next
// Russian order is Russian again.
TEST_F(WorkerSession, APdfComesInTheLanguageOfItsOrder)
{
    const auto russianAfter = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    Order.Root()->NamedItem(QStringLiteral("PDF"))->SetAsBoolean(true);
    TECXMLParser german;
    german.Root()->CopyFrom(Order.Root());
    german.Root()->NamedItem(QStringLiteral("LANG"))->SetText(QStringLiteral("DE"));
    WithWorker([&](OrderServerWorker &Worker) {
        AddOrder(0, QStringLiteral("{DE}"), german);
        AddOrder(0, QStringLiteral("{RU}"), Order);
        Worker.TimerRTimer();

        for (const auto &[guid, text] : {std::pair{QStringLiteral("{DE}"), QStringLiteral("Erstellt mit dem Programm")},
                                         std::pair{QStringLiteral("{RU}"), QStringLiteral("Подготовлено в программе")}}) {
            const QList<QMap<QString, QString>> results = Results(0, guid);
            ASSERT_EQ(results.size(), 1) << Log(Worker).toStdString();
            const QString printed = PdfText(results.first());
            EXPECT_TRUE(printed.contains(text)) << guid.toStdString() << ": " << printed.toStdString();
        }
    });
}

// An order the server lists again after its result came is answered with
// that result each round, the other server having taken it once: it stays
// one local order, which takes a status of the starter data as the
// automation sets it.
TEST_F(WorkerSession, ADeliveredOrderListedAgainStaysOneLocalOrder)
{
    Servers[0]->KeepListing = true;
    WithWorker([&](OrderServerWorker &Worker) {
        AddOrder(0, QStringLiteral("{AGAIN}"), Order);
        FbTransaction &orders = BRSRV->IBTransactionO();
        const int ordersBefore = CountOf(orders, QStringLiteral("select count(*) from offers"));
        for (int round = 0; round < 4; ++round)
            Worker.TimerRTimer();

        EXPECT_EQ(CountOf(orders, QStringLiteral("select count(*) from offers")), ordersBefore + 1);
        EXPECT_EQ(Results(1, QStringLiteral("{AGAIN}")).size(), 1) << "the other server took it the first time";
        const QList<QMap<QString, QString>> results = Results(0, QStringLiteral("{AGAIN}"));
        ASSERT_EQ(results.size(), 4) << Log(Worker).toStdString();
        TECXMLParser result;
        DecodeDocumentPayload(results.last().value(QStringLiteral("data_out")), result);
        const int orderID = result.Root()->NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("ID"))->AsInteger();

        const int accepted = FbSelectValue(BRSRV->IBTransactionG(), QStringLiteral("select id from status where name = ?"),
                                           {QStringLiteral("Принят")})
                                 .toInt();
        TBrelmoxSRV automation;
        QVariant info;
        bool found = false;
        ASSERT_TRUE(automation.GetOfferInfoByID(orderID, info, found).Succeeded());
        ASSERT_TRUE(found);
        const AutomationStatus status = automation.SetOfferStatus(accepted);
        ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
        EXPECT_EQ(FbSelectValue(orders, QStringLiteral("select statusid from offers where id = ?"), {orderID}).toInt(),
                  accepted);
    });
}

// A server that keeps listing an order it gives no data for is sent the
// failure once; the order waits for the next round and the other server
// is served in this one.
TEST_F(WorkerSession, AnOrderListedAgainAfterItsFailureWaitsForTheNextRound)
{
    Servers[0]->KeepListing = true;
    Servers[0]->Orders << QStringLiteral("{EMPTY}");
    Servers[0]->OrderInfo.insert(QStringLiteral("{EMPTY}"), "<r><result>ok</result></r>");
    WithWorker([&](OrderServerWorker &Worker) {
        AddOrder(1, QStringLiteral("{OTHER}"), Order);
        // A worker that kept serving it would never end the round: the
        // server lets it go after ten tries.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [this] {
            if (Servers[0]->Requests(QStringLiteral("offer_get_info_in")).size() >= 10)
                Servers[0]->Orders.clear();
        });
        watch.start(0);
        Worker.TimerRTimer();
        watch.stop();

        EXPECT_EQ(Servers[0]->Requests(QStringLiteral("offer_get_info_in")).size(), 1) << Log(Worker).toStdString();
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_EQ(Results(slot, QStringLiteral("{EMPTY}")).size(), 1) << slot;
        EXPECT_EQ(Results(1, QStringLiteral("{OTHER}")).size(), 1);
        EXPECT_EQ(Worker.RQ(), 1);
        EXPECT_EQ(Servers[0]->Requests(QStringLiteral("barcode_get_list")).size(), 2) << "both passes";

        // The next round tries it again.
        Worker.TimerRTimer();
        EXPECT_EQ(Servers[0]->Requests(QStringLiteral("offer_get_info_in")).size(), 2);
    });
}

// A worker killed inside an order's import, after it stored the order's two
// positions and before the order took its client, leaves that order and
// the order's document; the next start takes both back, and serves the
// order again as one local order.
TEST_F(WorkerSession, AnImportKilledHalfWayLeavesNoStrayOrderAfterTheRestart)
{
    if (RanAsKilledWorker())
        return;
    const int ordersBefore = ReadMarker();
    AddOrder(0, QStringLiteral("{KILLED}"), Order);
    RunKilledWorker(true);
    ASSERT_EQ(Servers[0]->Requests(QStringLiteral("offer_get_info_in")).size(), 1);
    ASSERT_TRUE(Results(0, QStringLiteral("{KILLED}")).isEmpty());
    const QDir documents(ResultsFolder.filePath(QStringLiteral("orders")));
    EXPECT_EQ(documents.entryList(QDir::Files).size(), 1) << "the kill came after the document was written";

    WithWorker([&](OrderServerWorker &Worker) {
        Worker.TimerRTimer();

        FbTransaction &orders = BRSRV->IBTransactionO();
        EXPECT_EQ(CountOf(orders, QStringLiteral("select count(*) from offers")), ordersBefore + 1) << Log(Worker).toStdString();
        EXPECT_EQ(CountOf(orders, QStringLiteral("select count(*) from offers where clientid = -1")), 0);
        EXPECT_EQ(CountOf(orders, QStringLiteral("select count(*) from constructions c where not exists "
                                                 "(select 1 from offers o where o.id = c.pid)")),
                  0);
        const QList<QMap<QString, QString>> results = Results(0, QStringLiteral("{KILLED}"));
        ASSERT_EQ(results.size(), 1) << Log(Worker).toStdString();
        TECXMLParser result;
        DecodeDocumentPayload(results.first().value(QStringLiteral("data_out")), result);
        const int orderID = result.Root()->NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("ID"))->AsInteger();
        EXPECT_EQ(CountOf(orders, QStringLiteral("select count(*) from constructions where pid = %1").arg(orderID)), 2);
    });
    EXPECT_TRUE(documents.entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ResultsFolder.filePath(QStringLiteral("import.pending"))));
}

// A worker killed between the two posts of a result, for an order of either
// server: after the restart the server that had not taken it gets it, the
// one that had is not sent it again, and no order is made twice.
TEST_F(WorkerSession, AResultCutOffBetweenItsPostsReachesTheOtherServerAfterTheRestart)
{
    if (RanAsKilledWorker())
        return;
    const int ordersBefore = ReadMarker();
    AddOrder(0, QStringLiteral("{FROM0}"), Order);
    AddOrder(1, QStringLiteral("{FROM1}"), Order);
    Servers[1]->Unanswered.insert(QStringLiteral("{FROM0}"), [this] { Kill(); });
    RunKilledWorker(false);
    Servers[1]->Unanswered.clear();
    Servers[1]->Unanswered.insert(QStringLiteral("{FROM1}"), [this] { Kill(); });
    RunKilledWorker(false);
    Servers[1]->Unanswered.clear();
    ASSERT_EQ(Results(1, QStringLiteral("{FROM0}")).size(), 2) << "cut off, then posted again by the second worker";

    WithWorker([&](OrderServerWorker &Worker) {
        Worker.TimerRTimer();

        EXPECT_EQ(Results(0, QStringLiteral("{FROM0}")).size(), 1);
        EXPECT_EQ(Results(0, QStringLiteral("{FROM1}")).size(), 1);
        EXPECT_EQ(Results(1, QStringLiteral("{FROM1}")).size(), 2) << Log(Worker).toStdString();
        EXPECT_TRUE(Servers[1]->Orders.isEmpty());
        EXPECT_EQ(CountOf(BRSRV->IBTransactionO(), QStringLiteral("select count(*) from offers")), ordersBefore + 2);
        for (const int slot : {0, 1}) {
            for (const QString &guid : {QStringLiteral("{FROM0}"), QStringLiteral("{FROM1}")}) {
                const QList<QMap<QString, QString>> results = Results(slot, guid);
                for (const QMap<QString, QString> &fields : results)
                    EXPECT_EQ(fields.value(QStringLiteral("data_out")), results.first().value(QStringLiteral("data_out")))
                        << slot << " " << guid.toStdString();
            }
        }
    });
    EXPECT_TRUE(QDir(ResultsFolder.path()).entryList({QStringLiteral("*.result")}, QDir::Files).isEmpty());
}
