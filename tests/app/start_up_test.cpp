#include "app/start_up.h"

#include "foundation/connection_values.h"
#include "platform/message_dialog.h"
#include "shell/command_line.h"
#include "shell/login_f.h"
#include "shell/program_info.h"
#include "shell/work_session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Name(StartMode mode)
{
    switch (mode) {
    case StartMode::ReportDesigner: return QStringLiteral("designer");
    case StartMode::ReportViewer: return QStringLiteral("viewer");
    case StartMode::OrderServerService: return QStringLiteral("server service");
    case StartMode::OrderServerApp: return QStringLiteral("server app");
    case StartMode::ControlService: return QStringLiteral("control service");
    case StartMode::ControlApp: return QStringLiteral("control app");
    case StartMode::Interactive: return QStringLiteral("interactive");
    }
    return QString();
}

} // namespace

TEST(StartMode, TheFirstRuleThatAppliesChoosesTheMode)
{
    const struct {
        QStringList arguments;
        QString mode;
        QString file;
        QString maintenance;
        bool hidden;
    } cases[] = {
        {{}, QStringLiteral("interactive"), {}, {}, false},
        {{QStringLiteral("/bmsapp")}, QStringLiteral("server app"), {}, {}, false},
        {{QStringLiteral("-BMSAPP")}, QStringLiteral("server app"), {}, {}, false},
        {{QStringLiteral("/BMSApp")}, QStringLiteral("server app"), {}, {}, false},
        {{QStringLiteral("/BMSAppX")}, QStringLiteral("interactive"), {}, {}, false},
        {{QStringLiteral("BMS")}, QStringLiteral("interactive"), {}, {}, false},
        {{QStringLiteral("/bms")}, QStringLiteral("server service"), {}, {}, false},
        {{QStringLiteral("-bmscontrolapp")}, QStringLiteral("control app"), {}, {}, false},
        {{QStringLiteral("/BMSCONTROL")}, QStringLiteral("control service"), {}, {}, false},
        // The designer scan runs over every parameter before the viewer scan.
        {{QStringLiteral("a.fp3"), QStringLiteral("b.Fr3")}, QStringLiteral("designer"), QStringLiteral("b.Fr3"), {}, false},
        {{QStringLiteral("/bms"), QStringLiteral("x.FP3")}, QStringLiteral("viewer"), QStringLiteral("x.FP3"), {}, false},
        {{QStringLiteral("/SendUpdates"), QStringLiteral("/TranslateDict")}, QStringLiteral("interactive"), {},
         QStringLiteral("SendUpdates"), false},
        {{QStringLiteral("/TranslateBase"), QStringLiteral("/ConvertBase003")}, QStringLiteral("interactive"), {},
         QStringLiteral("ConvertBase003"), false},
        {{QStringLiteral("/RunReport=5"), QStringLiteral("/Autoload")}, QStringLiteral("interactive"), {}, {}, true},
        {{QStringLiteral("-sendbase")}, QStringLiteral("interactive"), {}, {}, true},
    };
    for (const auto &c : cases) {
        const StartChoice choice = ChooseStartMode(CommandLine(c.arguments), false);
        const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(Name(choice.Mode), c.mode) << label;
        EXPECT_EQ(choice.File, c.file) << label;
        EXPECT_EQ(choice.Maintenance, c.maintenance) << label;
        EXPECT_EQ(choice.HideMainForm, c.hidden) << label;
    }
    EXPECT_TRUE(ChooseStartMode(CommandLine(), true).HideMainForm);
}

TEST(CommandLine, SwitchesAndValuesFollowTheSwitchSyntax)
{
    const CommandLine arguments({QStringLiteral("/server=srv:3"), QStringLiteral("-USER"), QStringLiteral("xivan"),
                                 QStringLiteral("/Password:=pw"), QStringLiteral("/Lang"), QStringLiteral("/RunReport=5"),
                                 QStringLiteral("plain")});
    const struct {
        QString name;
        bool found;
        QString value;
    } values[] = {
        {QStringLiteral("Server"), true, QStringLiteral("srv:3")},
        // A value from the next parameter loses its first character too.
        {QStringLiteral("User"), true, QStringLiteral("ivan")},
        {QStringLiteral("Password"), true, QStringLiteral("pw")},
        // The next parameter is a switch: no value.
        {QStringLiteral("Lang"), true, QString()},
        {QStringLiteral("runreport"), true, QStringLiteral("5")},
        {QStringLiteral("Base"), false, QString()},
    };
    for (const auto &v : values) {
        QString value = QStringLiteral("old");
        EXPECT_EQ(arguments.FindValue(v.name, value), v.found) << v.name.toStdString();
        EXPECT_EQ(value, v.value) << v.name.toStdString();
    }
    EXPECT_TRUE(arguments.FindSwitch(QStringLiteral("lang")));
    EXPECT_FALSE(arguments.FindSwitch(QStringLiteral("Run")));
    // A plain parameter is no switch.
    EXPECT_FALSE(arguments.FindSwitch(QStringLiteral("plain")));
}

TEST(StartUp, BuildNumberComesFromVerTxtWhenItReadsAsAnInteger)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("ver.txt"));
    EXPECT_EQ(ReadBuildNumber(file, VersionHistoryCount), 34);
    const struct {
        QByteArray content;
        int build;
    } cases[] = {{"37\n", 37}, {"  41 build", 41}, {"x37", 34}, {"", 34}};
    for (const auto &c : cases) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        EXPECT_EQ(ReadBuildNumber(file, VersionHistoryCount), c.build) << c.content.constData();
    }
    // A folder by that name cannot be read as a file.
    QFile::remove(file);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("ver.txt")));
    ReadProgramInfo(folder.path());
    EXPECT_EQ(Program().BuildNumber, 34);
    EXPECT_EQ(Program().StartFolder, folder.path() + QLatin1Char('/'));
    EXPECT_EQ(Program().VersionText.count(QLatin1Char('.')), 3);
}

TEST(StartUp, AFailedGraphicsCheckShowsItsMessageAndEndsBeforeAnyWindow)
{
    EXPECT_TRUE(GraphicsCheck("PNG"));
    QStringList shown;
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            shown << text;
            return int(mrOk);
        });
    const int result = StartUp({}, "NOSUCHFORMAT");
    SetMessageDialogHandler(previous);
    EXPECT_NE(result, 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Ошибка инициализации графической подсистемы. ")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("libqt6gui6")));
    EXPECT_EQ(LoginF, nullptr);
}

TEST(StartUp, ModesOfLaterSubsystemsEndWithANonZeroCode)
{
    for (const char *argument : {"/bms", "/BMSControlApp", "report.fr3", "pages.fp3"})
        EXPECT_NE(StartUp({QString::fromLatin1(argument)}), 0) << argument;
    EXPECT_EQ(LoginF, nullptr);
}

namespace {

// Runs answer on the next modal window, waiting as long as a first session
// takes to build its schema.
void WhenModalShows(std::function<void(QWidget *modal)> answer)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool shown = modal && modal->isVisible();
        if (!shown && clock->elapsed() < 300000)
            return;
        const auto run = answer;
        timer->stop();
        timer->deleteLater();
        if (shown)
            run(modal);
        else
            ADD_FAILURE() << "no modal window showed";
    });
    timer->start(50);
}

} // namespace

// The whole start on a fresh data folder, logging in by itself: a report
// number that is not an integer is reported and the program ends cleanly.
TEST(StartUp, AutoloadWithABadReportNumberEndsCleanly)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, home.filePath(QStringLiteral("machine")));
    QString shown;
    WhenModalShows([&](QWidget *modal) {
        if (auto *text = modal->findChild<QLabel *>(QStringLiteral("Message")))
            shown = text->text();
        if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("OK")))
            ok->click();
    });
    EXPECT_EQ(StartUp({QStringLiteral("/RunReport=x5"), QStringLiteral("/Autoload")}), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("'x5' is not a valid integer value"))) << shown.toStdString();
    EXPECT_TRUE(QFile::exists(DefaultDataFolder() + QStringLiteral("BR_1.FDB")));
    EXPECT_EQ(LoginF, nullptr);
    EXPECT_FALSE(Session().Created(SessionSlot::DM));
}
