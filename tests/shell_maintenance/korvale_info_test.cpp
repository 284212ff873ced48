#include "shell/maintenance/install_info.h"
#include "shell/maintenance/korvale_info.h"

#include "data_test_support.h"
#include "maintenance_test_support.h"
#include "common/event_wait.h"

#include "shell/program_info.h"

#include "data/settings/config_blob.h"
#include "data/settings/maintenance_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_statement.h"


#include <gtest/gtest.h>

namespace {

// Runs the thread to its end while the main thread serves the copy of the answer.
void RunToEnd(TKorvaleInfo &Thread)
{
    // The service answers from this thread's event loop, so a blocking wait here would hold back
    // the very answer the thread needs. A failed ASSERT leaves this helper alone; the calling test
    // goes on.
    Thread.start();
    ASSERT_TRUE(ServeEventsUntil([&Thread] { return Thread.isFinished(); }));
}

// The user's runtime folder, where the session marker lies, in a fresh
// folder while it lives.
class RuntimeFolder {
public:
    RuntimeFolder()
        : FPrevious(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FFolder.path()));
        // Mode 0700, which the XDG rules ask of a runtime folder.
        QFile::setPermissions(FFolder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // An empty saved value stands for an unset variable as well as an empty one, and both end as
    // unset. The body runs before FFolder is destroyed, so the variable no longer names the folder
    // when it is removed.
    ~RuntimeFolder()
    {
        if (FPrevious.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", FPrevious);
    }

private:
    QTemporaryDir FFolder;
    QByteArray FPrevious;
};

// The Cyrillic text shows, when read back from the parsed reply, that the UTF-8 body came through
// whole.
StandInAnswer Greeting(const ReceivedRequest &)
{
    return StandInAnswer{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reply><Text>Привет</Text></Reply>", {}, false};
}

} // namespace

TEST(InstallInfo, BuildUpdateAndClientOfTheCatalogue)
{
    DataTestFolder folder;
    folder.SessionStarted();
    const std::unique_ptr<TBRSRV> module = LoggedInModule();
    // With row 0 gone there is no stored client number, the case in which BaseCID is expected to
    // be 0.
    FbExecute(module->IBTransactionG(), QStringLiteral("delete from userconfig where id = 0"));
    TECXMLParser element;
    FillInstallInfoXML(*element.Root(), *module);
    EXPECT_EQ(element.Root()->NamedItem(QStringLiteral("BuildVer"))->AsInteger(), Program().BuildNumber);
    EXPECT_EQ(element.Root()->NamedItem(QStringLiteral("Ver"))->Text(), QStringLiteral("3.5"));
    EXPECT_EQ(element.Root()->NamedItem(QStringLiteral("UserUpdate"))->Text(), TBRSRV::GetObnStr(module->wq()));
    EXPECT_EQ(element.Root()->NamedItem(QStringLiteral("BaseCID"))->AsInteger(), 0);

    TECXMLParser config;
    config.Root()->NamedItem(QStringLiteral("ClientID"))->SetAsInteger(42);
    // The client number lies inside a compressed XML in b1 of row 0, so the test packs one with
    // the same three keys.
    FbExecute(module->IBTransactionG(), QStringLiteral("insert into userconfig (id, b1) values (0, ?)"),
              {config.SaveToBytesCompressed(ConfigStartKey, ConfigMultKey, ConfigKey)});
    // The same element is filled a second time, so reading 42 shows that the former 0 no longer
    // stands.
    FillInstallInfoXML(*element.Root(), *module);
    EXPECT_EQ(element.Root()->NamedItem(QStringLiteral("BaseCID"))->AsInteger(), 42);
}

TEST(KorvaleInfo, OneRequestPerDesktopSession)
{
    RuntimeFolder runtime;
    StandInService service;
    service.Handler = Greeting;
    const QByteArray request = "<?xml version=\"1.0\"?><BrelmoxRequest><Action>GetInfo35</Action></BrelmoxRequest>";
    TECXMLParser reply;

    TKorvaleInfo first(request, ProxyParams{}, service.Url(), &reply);
    RunToEnd(first);
    // ASSERT and not EXPECT, because first() on an empty list is undefined.
    ASSERT_EQ(service.Requests.size(), 1);
    const ReceivedRequest &sent = service.Requests.first();
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.Target, "/xml-gi35/");
    EXPECT_EQ(sent.Headers.value("user-agent"), "Brelmox");
    const FormPart part = FormParts(sent).value("request");
    EXPECT_EQ(part.Body, request);
    EXPECT_TRUE(part.Headers.contains("charset=UTF-8")) << part.Headers.constData();
    EXPECT_TRUE(part.Headers.contains("Content-Transfer-Encoding: binary")) << part.Headers.constData();
    EXPECT_EQ(reply.Root()->NamedItem(QStringLiteral("Text"))->Text(), QStringLiteral("Привет"));

    // Request, service and runtime folder are the same as before. The thread must still finish,
    // and the count staying at 1 shows that it posted nothing.
    TKorvaleInfo second(request, ProxyParams{}, service.Url(), &reply);
    RunToEnd(second);
    EXPECT_EQ(service.Requests.size(), 1);
}

// Without a configured service the session's start reads and sends nothing,
// and uses up no turn of the desktop session.
TEST(KorvaleInfo, NothingIsSentWithoutAConfiguredService)
{
    RuntimeFolder runtime;
    TestSettings settings;
    DataTestFolder folder;
    folder.SessionStarted();
    const std::unique_ptr<TBRSRV> module = LoggedInModule();
    StandInService service;
    service.Handler = Greeting;
    TECXMLParser reply;

    // Had this start taken the session's turn, the one after the setting is made would send
    // nothing and the wait below would run out.
    StartKorvaleInfo(*module, &reply);
    settings.Set(MakerServiceSetting::InfoService, service.Url());
    StartKorvaleInfo(*module, &reply);

    // The test holds no thread to wait for here, so it waits for the reply's text to appear.
    EXPECT_TRUE(
        ServeEventsUntil([&reply] { return !reply.Root()->NamedItem(QStringLiteral("Text"))->Text().isEmpty(); }));
    EXPECT_EQ(service.Requests.size(), 1);
}
