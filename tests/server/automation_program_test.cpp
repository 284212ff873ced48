// The program as the session bus starts it for a client ("/automation",
// offscreen): the client logs in through the hidden login window and drives
// the session's orders window.

#include "common/event_wait.h"
#include "private_bus.h"
#include "worker_session_support.h"

#include "foundation/connection_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "offers/exchange/offer_file.h"
#include "server/automation_server.h"
#include "shell/first_start.h"
#include "shell/server_field.h"

#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AutomationProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Bus.Running())
            GTEST_SKIP() << "dbus-daemon is missing";
        // The program's own data folder, made before it starts, so that its
        // first start does not outlast the bus's wait for it.
        ASSERT_TRUE(PrepareFirstStart(Folder(), Connection().DatabaseUser, Connection().DatabasePassword));
    }

    QString Folder() const { return Bus.DataHome() + QStringLiteral("/Qel/Brelmox/"); }

    // The first call starts the program; the later ones go to the process
    // that answered it.
    QDBusMessage Call(const QString &Method, const QVariantList &Arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            FProcess.isEmpty() ? QString::fromLatin1(AutomationStart::ServiceName) : FProcess,
            QStringLiteral("/BrelmoxSRVD"), QStringLiteral("brelmox.IBrelmoxSRVD"), Method);
        call.setArguments(Arguments);
        const QDBusMessage reply = Client.call(call, QDBus::Block, 120000);
        if (FProcess.isEmpty() && reply.type() == QDBusMessage::ReplyMessage)
            FProcess = reply.service();
        return reply;
    }

    // The client's login as user 1 on the data folder: the login window's
    // timer connects, and the client asks until the session has started.
    void LogIn()
    {
        QDBusMessage reply = Call(QStringLiteral("SetServerName"), {ServerField::LocalFolderText(Folder())});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_EQ(Call(QStringLiteral("SetLoginData"), {QStringLiteral("1"), QString()}).type(), QDBusMessage::ReplyMessage);
        ASSERT_EQ(Call(QStringLiteral("Start")).type(), QDBusMessage::ReplyMessage);
        const bool started = ServeEventsUntil(
            [&] {
                reply = Call(QStringLiteral("Started"));
                return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().at(0).toBool();
            },
            std::chrono::minutes(3));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(started);
    }

    void ExecO(const QString &Sql)
    {
        const QDBusMessage reply = Call(QStringLiteral("ExecQueryO"), {Sql});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << Sql.toStdString() << ": " << reply.errorMessage().toStdString();
    }

    QTemporaryDir Config;
    QTemporaryDir Lock;
    QTemporaryDir Files;
    PrivateBus Bus{{{QStringLiteral("brelmox.BrelmoxSRVD.service"),
                     AutomationStart::ActivationFileText(QStringLiteral(BRELMOX_PROGRAM))}},
                   {{QStringLiteral("XDG_CONFIG_HOME"), Config.path()}, {QStringLiteral("FIREBIRD_LOCK"), Lock.path()}}};
    QDBusConnection Client = Bus.Connect(QStringLiteral("program-client"));

private:
    QString FProcess;
};

} // namespace

// Stored orders, one written by hand into the table without positions and
// one loaded from a file with two, are saved as exchange files and read
// back as new orders; a file that is not there gives -1 and the call
// succeeds.
TEST_F(AutomationProgram, StoredOrdersAreSavedToFilesAndLoadedBack)
{
    TECXMLParser windows;
    FixtureWindowsOrder(windows);
    const QString sent = Files.filePath(QStringLiteral("windows.bxo"));
    QFile file(sent);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OfferFile::Image(CompressBytes(windows.SaveToBytes())));
    file.close();
    LogIn();
    ExecO(QStringLiteral("insert into offers (id, ztype, notext) values (900, 0, 'H-900')"));
    ExecO(QStringLiteral("set generator offers_id to 1000"));
    QDBusMessage reply = Call(QStringLiteral("LoadOfferFromFileEx"), {sent, 0, 0, 0});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const int loaded = reply.arguments().at(0).toInt();
    ASSERT_GT(loaded, 1000);

    for (const int id : {900, loaded}) {
        const QString path = Files.filePath(QStringLiteral("%1.bxo").arg(id));
        reply = Call(QStringLiteral("SaveOfferToFile"), {id, path});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << id << ": " << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.arguments().at(0).toBool()) << id;
        ASSERT_TRUE(QFile::exists(path)) << id;
        // an order's GUID is stored once: the saved one goes first
        ExecO(QStringLiteral("delete from offers where id = %1").arg(id));
        reply = Call(QStringLiteral("LoadOfferFromFileEx"), {path, 0, 0, 0});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << id << ": " << reply.errorMessage().toStdString();
        EXPECT_GT(reply.arguments().at(0).toInt(), loaded) << id;
    }
    reply = Call(QStringLiteral("LoadOfferFromFileEx"), {Files.filePath(QStringLiteral("missing.bxo")), 0, 0, 0});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().at(0).toInt(), -1);
}
