#include "shell/maintenance/send_updates.h"

#include "maintenance_test_support.h"

#include "foundation/utils/command_line.h"

#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "platform/errors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program file's bytes, a zero byte among them.
constexpr char ProgramBytes[] = "\x78\xda program\0bytes";
// The size comes from the array, less its closing zero. A length found by looking for a zero would
// stop after "program" and lose the rest.
const QByteArray Program(ProgramBytes, sizeof ProgramBytes - 1);

// The tests take "ok" as acceptance; another text is a refusal whose words reach the user.
StandInAnswer Result(const QByteArray &Text)
{
    return {200, "<?xml version=\"1.0\"?><Answer><Result>" + Text + "</Result></Answer>", {}, false};
}

} // namespace

TEST(SendUpdates, FormWithOnlyTheProgramFileReachesBothHosts)
{
    QTemporaryDir folder;
    const QString exe = folder.filePath(QStringLiteral("brelmox_d.zlib"));
    WriteFile(exe, Program);
    StandInService first, second;
    first.Handler = second.Handler = [](const ReceivedRequest &) { return Result("ok"); };

    // The & in the password would split a URL-encoded form if left unescaped; in a multipart body
    // it must arrive as it is.
    SendUpdates(UpdatesUploadFromSwitches(CommandLine({QStringLiteral("/SendUpdates"), QStringLiteral("/UpdatesExe=") + exe,
                                                       QStringLiteral("/UpdatesRegion=r7"), QStringLiteral("/User=pub"),
                                                       QStringLiteral("/Pas=s&cret")})),
                {first.Host(), second.Host()});

    for (const StandInService *server : {&first, &second}) {
        ASSERT_EQ(server->Requests.size(), 1);
        const ReceivedRequest &request = server->Requests.first();
        EXPECT_EQ(request.Method, "POST");
        EXPECT_EQ(request.Target, "/index.php");
        EXPECT_EQ(request.Headers.value("user-agent"), "Brelmox");
        const QHash<QByteArray, FormPart> parts = FormParts(request);
        // Four fields and the one file given. The files not named by a switch add no empty parts.
        EXPECT_EQ(parts.keys().size(), 5);
        EXPECT_EQ(parts.value("user").Body, "pub");
        EXPECT_EQ(parts.value("psw").Body, "s&cret");
        EXPECT_EQ(parts.value("action").Body, "updates_send");
        EXPECT_EQ(parts.value("region").Body, "r7");
        const FormPart file = parts.value("UpdatesExe");
        EXPECT_TRUE(file.Headers.contains("filename=\"brelmox_d.zlib\"")) << file.Headers.constData();
        EXPECT_TRUE(file.Headers.toLower().contains("content-type:")) << file.Headers.constData();
        // Equal to the last byte, the zero in the middle included, so the file is sent as binary
        // data and not as text.
        EXPECT_EQ(file.Body, Program);
    }
}

TEST(SendUpdates, AccountFromTheMachineKeyWhenNotGiven)
{
    TestSettings settings;
    // TestSettings has moved the machine scope into the temporary folder as well, so this write
    // does not touch the real machine settings.
    SaveStringToRegistry(RegistryLocalMachine, QStringLiteral("\\Software\\Qel\\BMS"), QStringLiteral("SUser"),
                         QStringLiteral("stored"));
    // Stored scrambled and expected back in plain text, Cyrillic letters included.
    SaveStringToRegistry(RegistryLocalMachine, QStringLiteral("\\Software\\Qel\\BMS"), QStringLiteral("SPas"),
                         ScrambleStoredPassword(QStringLiteral("пароль")));
    const UpdatesUpload upload = UpdatesUploadFromSwitches(CommandLine({QStringLiteral("/SendUpdates")}));
    EXPECT_EQ(upload.User, QStringLiteral("stored"));
    EXPECT_EQ(upload.Password, QStringLiteral("пароль"));
    EXPECT_TRUE(upload.Exe.isEmpty());
}

TEST(SendUpdates, RefusalEndsWithTheHostAndTextBeforeTheSecondHost)
{
    StandInService first, second;
    // The first host refuses and the second would accept, so an empty list at the second shows
    // that sending stopped at the refusal.
    first.Handler = [](const ReceivedRequest &) { return Result("bad region"); };
    second.Handler = [](const ReceivedRequest &) { return Result("ok"); };
    UpdatesUpload upload;
    upload.User = QStringLiteral("pub");
    try {
        SendUpdates(upload, {first.Host(), second.Host()});
        FAIL() << "a refusal must raise";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), first.Host() + QStringLiteral(": bad region"));
    }
    EXPECT_EQ(first.Requests.size(), 1);
    EXPECT_TRUE(second.Requests.isEmpty());
    // A form without file parts carries the four fields alone.
    EXPECT_EQ(FormParts(first.Requests.first()).size(), 4);
}

TEST(SendUpdates, UnreachableHostRaisesTheClientsError)
{
    StandInService second;
    quint16 closedPort = 0;
    {
        // The probe takes a free port from the system and gives it up at the end of the block,
        // which leaves a number where nothing listens any more.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    EXPECT_THROW(SendUpdates(UpdatesUpload{}, {QStringLiteral("127.0.0.1:%1").arg(closedPort), second.Host()}),
                 Exception);
    EXPECT_TRUE(second.Requests.isEmpty());
}

TEST(SendUpdates, MissingFileIsRefusedBeforeAnyPost)
{
    StandInService server;
    UpdatesUpload upload;
    // The service is up and would take a post, so its empty list shows that the files are read
    // before the first connection.
    upload.Base = QStringLiteral("/nonexistent/brglobal.zlib");
    EXPECT_THROW(SendUpdates(upload, {server.Host()}), EFileError);
    EXPECT_TRUE(server.Requests.isEmpty());
}
