#include "data/settings/maintenance_settings.h"

#include "maintenance_test_support.h"

#include "shell/maintenance/send_updates.h"
#include "shell/maintenance/translate_dict.h"

#include "foundation/utils/command_line.h"
#include "foundation/utils/maker_links.h"
#include "platform/errors.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The program's log lines while it lives.
class LogLines {
public:
    // Qt takes a plain function as handler, which cannot carry an object, so the lines are
    // gathered in a static list. That list outlives the object, and a test has to clear it before
    // counting. The former handler is kept and put back at the end.
    LogLines() { FPrevious = qInstallMessageHandler(&LogLines::Take); }
    ~LogLines() { qInstallMessageHandler(FPrevious); }
    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Take(QtMsgType, const QMessageLogContext &, const QString &Line) { Lines() << Line; }
    QtMessageHandler FPrevious;
};

} // namespace

// Until an installation sets them, the maker's services stand under the
// placeholder domain; a value set takes their place.
TEST(MakerServices, DefaultsArePlaceholdersUntilSet)
{
    // Made before the first address is read, so the defaults are seen and not what the machine has
    // set.
    TestSettings settings;
    const QStringList defaults = OrderServers() + QStringList{FirstUpdatesHost(), SecondUpdatesHost(), InfoServiceAddress(),
                                                              TranslationServiceAddress(), HelpSiteAddress()};
    for (const QString &address : defaults)
        EXPECT_TRUE(IsPlaceholderAddress(address)) << address.toStdString();
    EXPECT_EQ(UpdatesDomain(), MakerDomain());

    // The spaces around the value must be gone when it is read back. OrderServer2 is index 1 of
    // the list; index 0, not set here, stays a placeholder.
    settings.Set(MakerServiceSetting::OrderServer2, QStringLiteral(" orders.dealer.test "));
    settings.Set(MakerServiceSetting::InfoService, QStringLiteral("https://info.dealer.test"));
    EXPECT_EQ(OrderServers().value(1), QStringLiteral("orders.dealer.test"));
    EXPECT_EQ(InfoServiceAddress(), QStringLiteral("https://info.dealer.test"));
    EXPECT_TRUE(IsPlaceholderAddress(OrderServers().value(0)));
}

TEST(MakerServices, PlaceholderAddresses)
{
    // Blank text and a bare scheme count as placeholders, as do the domain and its subdomains in
    // any letter case, with scheme, port or path around them. The match has to begin at a dot and
    // reach the end of the host: "notbrelmox.example" merely ends in the same letters, and
    // "brelmox.example.dealer.test" merely begins with the name, so both are real addresses.
    const std::pair<const char *, bool> cases[] = {
        {"", true},
        {"  ", true},
        {"http://", true},
        {"brelmox.example", true},
        {"orders.brelmox.example:8080", true},
        {"https://Info.Brelmox.EXAMPLE/xml-gi35/", true},
        {"127.0.0.1:81", false},
        {"https://updates.dealer.test/svc/", false},
        {"notbrelmox.example", false},
        {"brelmox.example.dealer.test", false},
    };
    for (const auto &[address, placeholder] : cases)
        EXPECT_EQ(IsPlaceholderAddress(QString::fromLatin1(address)), placeholder) << address;
}

// A request the user starts is refused naming the setting to fill; one the
// program makes by itself is skipped with one log line.
TEST(MakerServices, AUserIsToldTheSettingAndTheProgramLogsOneLine)
{
    // Caught by hand and not with EXPECT_THROW, since the message itself is checked: it must say
    // the service is not configured and name the setting.
    try {
        RequireConfiguredService(QStringLiteral("http://translate.brelmox.example"),
                                 MakerServiceSetting::TranslationService);
        ADD_FAILURE() << "a placeholder was taken";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("не настроена"))) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("TranslationService"))) << error.Message().toStdString();
    }
    EXPECT_NO_THROW(RequireConfiguredService(QStringLiteral("127.0.0.1:81"), MakerServiceSetting::TranslationService));

    LogLines log;
    LogLines::Lines().clear();
    // A configured address gives false, meaning go on, and leaves the log empty; a placeholder
    // gives true and one line.
    EXPECT_FALSE(SkipUnconfiguredService(QStringLiteral("info.dealer.test"), MakerServiceSetting::InfoService));
    EXPECT_TRUE(LogLines::Lines().isEmpty());
    EXPECT_TRUE(SkipUnconfiguredService(QStringLiteral("http://info.brelmox.example"), MakerServiceSetting::InfoService));
    ASSERT_EQ(LogLines::Lines().size(), 1);
    EXPECT_TRUE(LogLines::Lines().first().contains(QStringLiteral("InfoService"))) << LogLines::Lines().first().toStdString();
}

// The modes a user starts send nothing while a service they need is not
// configured, and say which setting to fill.
TEST(MakerServices, ModesRefuseAServiceNobodyConfiguredBeforeSendingAnything)
{
    TestSettings settings;
    StandInService first;
    // One order server works and the second is left a placeholder. The error must name
    // OrderServer2, and the first server's empty request list shows that both are checked before
    // anything is posted.
    settings.Set(MakerServiceSetting::OrderServer1, first.Host());
    const QString saved = settings.Path(QStringLiteral("dict.xml"));
    const struct {
        const char *Mode;
        std::function<void(const CommandLine &)> Run;
        QStringList Switches;
        QString Setting;
    } cases[] = {
        {"SendUpdates", RunSendUpdates, {QStringLiteral("/SendUpdates"), QStringLiteral("/User=pub")},
         MakerServiceSetting::OrderServer2},
        {"TranslateDict", RunTranslateDict,
         {QStringLiteral("/TranslateDict"), QStringLiteral("/Lang=de"), QStringLiteral("/S_Dict=") + saved},
         MakerServiceSetting::TranslationService},
    };
    for (const auto &c : cases) {
        try {
            c.Run(CommandLine(c.Switches));
            ADD_FAILURE() << c.Mode << ": ran";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().contains(c.Setting)) << c.Mode << ": " << error.Message().toStdString();
        }
    }
    EXPECT_TRUE(first.Requests.isEmpty());
    // The dictionary's output file must not have been created either, so the refusal comes before
    // the mode writes its result.
    EXPECT_FALSE(QFile::exists(saved));
}
