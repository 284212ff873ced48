#include "common/peak_memory.h"
#include "common/test_support.h"
#include "fake_order_server_session.h"
#include "fake_order_servers.h"

#include "server/bm_server_f.h"

#include "foundation/connection_values.h"
#include "foundation/process_flags.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "reports/script/script_functions.h"
#include "server/order_server_protocol.h"
#include "common/widget_support.h"

#include <QFile>
#include <QSettings>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// The order servers, the machine's account and the data folder of a test.
class BMServerForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry of the test in its own folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Folder.filePath(QStringLiteral("machine")));
        FSavedFolder = Connection().DataFolder;
        Connection().DataFolder = Folder.path() + QLatin1Char('/');
        SaveStringToRegistry(RegistryCurrentUser, Key, QStringLiteral("OrderServer1"), Servers[0]->Host());
        SaveStringToRegistry(RegistryCurrentUser, Key, QStringLiteral("OrderServer2"), Servers[1]->Host());
        Servers[0]->UpdTime = QStringLiteral("first marker");
        Servers[1]->UpdTime = QStringLiteral("second marker");
    }
    void TearDown() override
    {
        Connection().DataFolder = FSavedFolder;
        Flags().ServiceMode = false;
    }

    const QString Key = QStringLiteral("\\Software\\Qel\\Brelmox");
    QTemporaryDir Folder;
    FakeOrderServerSession Session{Folder.path() + QLatin1Char('/')};
    QStringList Journal;
    std::unique_ptr<FakeOrderServer> Servers[2]{std::make_unique<FakeOrderServer>(0, Journal),
                                                std::make_unique<FakeOrderServer>(1, Journal)};

private:
    QString FSavedFolder;
};

TEST_F(BMServerForm, TheMemoShowsTheNewestLineOnTopAndTheCaptionFollows)
{
    TBMServerF form(Session, FreePorts(), nullptr);
    ASSERT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("Memo")), form.Memo);
    ASSERT_EQ(form.findChild<QTimer *>(QStringLiteral("TimerR")), form.TimerR);
    EXPECT_FALSE(form.TimerR->isActive());
    form.FormCreate();
    form.Log(QStringLiteral("первая"));
    form.Log(QStringLiteral("вторая"));
    const QStringList lines = form.Memo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << "the address line of the start, then two";
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(": вторая")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(":0")));
    EXPECT_EQ(form.windowTitle(), lines.at(0));
    // The memo keeps the lines the log keeps.
    for (int i = 0; i < OrderServerWorker::MaxLogLines + 100; ++i)
        form.Log(QString::number(i));
    EXPECT_EQ(form.Memo->toPlainText().split(QLatin1Char('\n')), form.Worker().LogLines());
}

TEST_F(BMServerForm, ServiceModeWritesTheLogFile)
{
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    const QString name = form.Worker().LogFileName();
    EXPECT_EQ(name, Folder.path() + QStringLiteral("/brelmox_mobile/bmlog") + form.Worker().DeviceID()
                        + QStringLiteral(".txt"));
    form.Log(QStringLiteral("без файла"));
    EXPECT_FALSE(QFile::exists(name));
    Flags().ServiceMode = true;
    const auto fileLines = [&name] {
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()) << "every line ends";
        return lines;
    };
    // Each line is appended, oldest first: the file holds more than the
    // memo until it has twice its lines, then only the memo's.
    const int memo = OrderServerWorker::MaxLogLines;
    for (int i = 0; i < memo + 500; ++i)
        form.Log(QStringLiteral("строка %1").arg(i));
    QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), memo + 500);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(": строка 0")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(": строка %1").arg(memo + 499)));
    for (int i = memo + 500; i < 2 * memo + 1; ++i)
        form.Log(QStringLiteral("строка %1").arg(i));
    lines = fileLines();
    EXPECT_EQ(lines, [&form] {
        QStringList kept = form.Worker().LogLines();
        std::reverse(kept.begin(), kept.end());
        return kept;
    }());
    form.Log(QStringLiteral("дальше"));
    EXPECT_TRUE(fileLines().last().endsWith(QStringLiteral(": дальше")));
}

TEST_F(BMServerForm, TheServersCatalogueMarkersAreAskedWithTheLoginAlone)
{
    const QString machineKey = QStringLiteral("\\Software\\Qel\\BMS");
    SaveStringToRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SUser"), QStringLiteral("dealer7"));
    SaveStringToRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SPas"), ScrambleStoredPassword(QStringLiteral("тайна")));
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    EXPECT_EQ(form.GetServerUptTime(0), QStringLiteral("first marker"));
    EXPECT_EQ(form.GetServerUptTime(1), QStringLiteral("second marker"));
    EXPECT_EQ(Journal, (QStringList{QStringLiteral("0:"), QStringLiteral("1:")})) << "no action field";
    const QMap<QString, QString> fields = FormFields(Servers[1]->Requests(QString()).value(0));
    EXPECT_EQ(fields.value(QStringLiteral("user")), QStringLiteral("dealer7"));
    EXPECT_EQ(fields.value(QStringLiteral("psw")), QStringLiteral("тайна"));
    EXPECT_EQ(fields.value(QStringLiteral("device_id")), form.Worker().DeviceID());
    EXPECT_THROW(form.GetServerUptTime(2), ERangeError);
}

// The round uploads to a server whose marker differs until it answers
// "ok": the catalogue document (kept in VX1) and the database copy go as
// payloads; an empty answer leaves the mark unset and the next round tries
// again, "ok" sets it and the rounds stop uploading that marker there.
TEST_F(BMServerForm, TheRoundUploadsTheCatalogueUntilTheServerAnswersOk)
{
    QFile main(Session.MainCatalogueFile());
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("marker:local 7");
    main.close();
    Servers[1]->UpdTime = QStringLiteral("local 7");
    Servers[0]->UploadResult = QString();
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    const auto uploads = [this] { return Journal.filter(QStringLiteral("update_base")); };

    form.TimerRTimer();
    EXPECT_EQ(uploads(), QStringList{QStringLiteral("0:update_base")}) << "slot 1 holds the marker already";
    const QMap<QString, QString> fields = FormFields(Servers[0]->Requests(QStringLiteral("update_base")).value(0));
    EXPECT_EQ(fields.value(QStringLiteral("upd_time")), QStringLiteral("local 7"));
    EXPECT_EQ(fields.value(QStringLiteral("keep_alive")), QStringLiteral("1"));
    EXPECT_EQ(fields.value(QStringLiteral("data_full")), QString());
    EXPECT_EQ(DecodeBytesPayload(fields.value(QStringLiteral("file_data_full")), 1000), Session.CopyBytes);
    TECXMLParser document;
    DecodeDocumentPayload(fields.value(QStringLiteral("data")), document);
    ASSERT_GE(document.Root()->SubItemCount(), 2);
    EXPECT_EQ(document.Root()->SubItems(0)->Name(), QStringLiteral("upd_time"));
    EXPECT_EQ(document.Root()->SubItems(0)->Text(), QStringLiteral("local 7"));
    EXPECT_EQ(document.Root()->SubItems(1)->Name(), QStringLiteral("ProfSys"));
    EXPECT_EQ(TFunctions::Instance().VX(1).Root()->NamedItem(QStringLiteral("upd_time"))->Text(),
              QStringLiteral("local 7"));

    form.TimerRTimer();
    EXPECT_EQ(uploads().size(), 2) << "an answer other than ok is tried again";
    Servers[0]->UploadResult = QStringLiteral("OK");
    form.TimerRTimer();
    form.TimerRTimer();
    EXPECT_EQ(uploads().size(), 3) << "after ok that marker is not sent there again";
    EXPECT_THROW(form.SendBase(2, QStringLiteral("local 7")), ERangeError);
}

// A copy that cannot be made sends nothing, leaves the mark unset and says
// why in the log; the next round tries again.
TEST_F(BMServerForm, AFailedDatabaseCopySendsNothingAndIsLogged)
{
    QFile main(Session.MainCatalogueFile());
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("marker:local 8");
    main.close();
    Session.CopyFailure = QStringLiteral("backup refused");
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    form.TimerRTimer();
    EXPECT_TRUE(Journal.filter(QStringLiteral("update_base")).isEmpty());
    EXPECT_FALSE(form.Worker().LogLines().filter(QStringLiteral("Ошибка: backup refused")).isEmpty())
        << form.Worker().LogLines().join(QLatin1Char('\n')).toStdString();
    Session.CopyFailure.clear();
    form.TimerRTimer();
    EXPECT_EQ(Journal.filter(QStringLiteral("update_base")).size(), 2) << "both servers hold other markers";
}

// A copy whose encoded file the disk cuts short is not sent cut short: the
// round logs the failure and the next one sends the copy whole.
TEST_F(BMServerForm, ACopyTheDiskCutsShortIsNotSent)
{
    QFile main(Session.MainCatalogueFile());
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("marker:local 9");
    main.close();
    Session.CopyBytes.resize(3000);
    QRandomGenerator(9).fillRange(reinterpret_cast<quint32 *>(Session.CopyBytes.data()), 3000 / 4);
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    {
        // the copy itself fits; its encoded form, a third larger, does not
        FullDiskAt full(3600);
        form.TimerRTimer();
    }
    EXPECT_TRUE(Servers[0]->Requests(QStringLiteral("update_base")).isEmpty());
    EXPECT_TRUE(Servers[1]->Requests(QStringLiteral("update_base")).isEmpty());
    EXPECT_FALSE(form.Worker().LogLines().filter(QStringLiteral("file_data_full")).isEmpty())
        << form.Worker().LogLines().join(QLatin1Char('\n')).toStdString();
    form.TimerRTimer();
    const QMap<QString, QString> fields = FormFields(Servers[0]->Requests(QStringLiteral("update_base")).value(0));
    EXPECT_EQ(DecodeBytesPayload(fields.value(QStringLiteral("file_data_full")), 10000), Session.CopyBytes);
}

// Keys of megabytes, and a key and a server's answer with line breaks: the
// keys of a list are refused in one short line, no text from outside writes a line of
// its own in the log, its file or its window, and neither this round nor the
// next asks more of the servers for them.
TEST_F(BMServerForm, KeysAndAnswersFromOutsideStayOneShortLineEach)
{
    Flags().ServiceMode = true;
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    constexpr int keyLength = 3 << 20;
    for (int slot = 0; slot < 2; ++slot) {
        for (int i = 0; i < 5; ++i)
            Servers[slot]->Orders << QString(keyLength, QChar(u'a' + slot * 5 + i));
    }
    Servers[0]->Orders << QStringLiteral("{F}\n12:00:00: Ok");
    Servers[1]->SetInfoResult = QStringLiteral("refused\r\n12:00:00: Ok");
    Servers[1]->Barcodes << QString(1 << 20, u'z');
    ResetPeakMemory();
    const double idle = PeakMemoryMB();
    form.TimerRTimer();
    EXPECT_LT(PeakMemoryMB() - idle, 300);
    // The first server's lists: its first, the one after its order, and the
    // second pass's; the second server's: one a pass.
    const auto lists = [this](int Slot) { return Servers[Slot]->Requests(QStringLiteral("offer_get_list")).size(); };
    EXPECT_EQ(lists(0), 3);
    EXPECT_EQ(lists(1), 2);

    const QStringList lines = form.Worker().LogLines();
    const std::string log = lines.join(QLatin1Char('\n')).left(20000).toStdString();
    EXPECT_EQ(lines.filter(QString::number(keyLength)).size(), 2) << "a line for each server's list: " << log;
    EXPECT_EQ(lines.filter(QString::number(1 << 20)).size(), 1) << "the barcode's: " << log;
    EXPECT_EQ(lines.filter(QStringLiteral("{F}\\n12:00:00: Ok")).size(), 1) << log;
    EXPECT_EQ(lines.filter(QStringLiteral(": refused\\r\\n12:00:00: Ok")).size(), 1) << log;
    QFile file(form.Worker().LogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList written = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    written.removeLast();
    std::reverse(written.begin(), written.end());
    EXPECT_EQ(written, lines);
    EXPECT_EQ(form.Memo->toPlainText().split(QLatin1Char('\n')), lines);
    for (const QString &line : lines) {
        EXPECT_LT(line.size(), OrderServerWorker::MaxLogTextLength + 40);
        EXPECT_FALSE(line.startsWith(QStringLiteral("12:00:00: Ok"))) << "forged";
    }

    for (const auto &server : Servers)
        server->Orders.clear();
    form.TimerRTimer();
    EXPECT_EQ(lists(0), 4);
    EXPECT_EQ(lists(1), 3);
}

TEST_F(BMServerForm, Screenshots)
{
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    for (const char *line : {"Получение списка заказов от  orders.brelmox.example ...", "ok",
                             "Получение списка штрихкодов от  orders.brelmox.example ...", "ok", "0: 00:00:00:01"})
        form.Log(QString::fromUtf8(line));
    form.show();
    EXPECT_FALSE(SaveScreenshot(form, QStringLiteral("bm_server.png")).isNull());
}

} // namespace
