#include "app/start_up.h"

#include "data_test_support.h"
#include "common/event_wait.h"
#include "shell_test_support.h"

#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "foundation/utils/registry.h"
#include "foundation/lang/translation.h"
#include "platform/fb/fb_connection.h"
#include "platform/message_dialog.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/platform_dialogs.h"
#include "platform/report/report_errors.h"
#include "foundation/utils/command_line.h"
#include "shell/fix_base_f.h"
#include "shell/login_f.h"
#include "shell/maintenance/diler_updates_f.h"
#include "shell/maintenance/korvale_info.h"
#include "shell/maintenance_hooks.h"
#include "shell/program_info.h"
#include "shell/work_session.h"
#include "server/ui/bm_control_f.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A program that a test ran may leave the quit request of its last closed
// window posted; the next test's dialog would take it and end at once.
class NoQuitLeftOver : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    }
};

[[maybe_unused]] const bool NoQuitLeftOverListens = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoQuitLeftOver);
    return true;
}();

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
    // An unattended task runs in the session that only "Autoload" starts.
    for (const auto &[arguments, automation, refused] :
         {std::tuple{QStringList{QStringLiteral("/RunReport=5")}, false, true},
          std::tuple{QStringList{QStringLiteral("-sendbase")}, false, true},
          std::tuple{QStringList{QStringLiteral("/SendBase"), QStringLiteral("/autoload")}, false, false},
          std::tuple{QStringList{QStringLiteral("/RunReport=5")}, true, false},
          std::tuple{QStringList{QStringLiteral("/SendBase"), QStringLiteral("/SendUpdates")}, false, false}})
        EXPECT_EQ(ChooseStartMode(CommandLine(arguments), automation).Refusal.isEmpty(), !refused)
            << arguments.join(QLatin1Char(' ')).toStdString();
}

TEST(CommandLine, SwitchesAndValuesFollowTheSwitchSyntax)
{
    const CommandLine arguments({QStringLiteral("/server=srv:3"), QStringLiteral("-USER"), QStringLiteral("xivan"),
                                 QStringLiteral("/Password:=pw"), QStringLiteral("/Lang"), QStringLiteral("/RunReport=5"),
                                 QStringLiteral("/Base:/data/x.fdb"), QStringLiteral("plain")});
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
        // ":" separates like "=".
        {QStringLiteral("Base"), true, QStringLiteral("/data/x.fdb")},
        {QStringLiteral("Ansi"), false, QString()},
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

// A refused command line's message shows on screen as well when no
// terminal is attached.
TEST(StartUp, RefusedCommandLinesEndWithANonZeroCode)
{
    const int boxes = isatty(STDERR_FILENO) ? 0 : 1;
    int shown = 0;
    const MessageDialogHandler previous = SetMessageDialogHandler([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
        ++shown;
        return int(mrOk);
    });
    for (const char *argument : {"/RunReport=5"}) {
        shown = 0;
        EXPECT_NE(StartUp({QString::fromLatin1(argument)}), 0) << argument;
        EXPECT_EQ(shown, boxes) << argument;
    }
    SetMessageDialogHandler(previous);
    EXPECT_EQ(LoginF, nullptr);
}

// The daemons run offscreen; their applications and installs do not.
TEST(StartUp, OnlyTheDaemonsRunOffscreen)
{
    const struct {
        QStringList Arguments;
        bool Daemon;
    } cases[] = {
        {{"/bms"}, true},
        {{"/BMSCONTROL"}, true},
        {{"/BMSApp"}, false},
        {{"/BMSControlApp"}, false},
        {{"/install", "/bms"}, false},
        {{"/uninstall", "/bmscontrol"}, false},
        {{}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunsAsDaemon(c.Arguments), c.Daemon) << c.Arguments.join(' ').toStdString();
}

namespace {

// Keeps the text of the next message box in Shown and answers it with OK.
void ConfirmNextMessage(QString &Shown)
{
    WhenModalShows([&Shown](QWidget *modal) {
        if (auto *text = modal->findChild<QLabel *>(QStringLiteral("Message")))
            Shown = text->text();
        if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("OK")))
            ok->click();
    });
}

// A user of their own: data folder, runtime folder and registry in a fresh
// folder, the maker's services on a closed loopback port.
class FreshHome {
public:
    FreshHome()
    {
        qputenv("XDG_DATA_HOME", FHome.filePath(QStringLiteral("data")).toUtf8());
        QDir(FHome.path()).mkdir(QStringLiteral("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", FHome.filePath(QStringLiteral("run")).toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FHome.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FHome.filePath(QStringLiteral("machine")));
        const QString closed = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
        for (const char *name : {"UpdatesHost1", "UpdatesHost2", "InfoService", "TranslationService"})
            SaveStringToRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"),
                                 QString::fromLatin1(name), closed);
    }
    QString Path(const QString &Name) const { return FHome.filePath(Name); }

private:
    static quint16 ClosedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    QTemporaryDir FHome;
};

} // namespace

// The whole start on a fresh data folder, logging in by itself: a report
// number that is not an integer is reported and the program ends cleanly.
// The session's orders window sent the information request.
// The report file modes need no database: a file that reads opens in its
// window, one that does not shows the engine's message and nothing else.
TEST(StartUp, ReportFileModesOpenTheirFile)
{
    QTemporaryDir folder;
    const QString pages = folder.filePath(QStringLiteral("pages.fp3"));
    PreparedReport prepared;
    PreparedPage page;
    page.Size = QSizeF(794, 1123);
    prepared.AddPage(page);
    prepared.SaveToFile(pages);
    const QString report = folder.filePath(QStringLiteral("report.fr3"));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrelmoxReport version=\"1\"><Page name=\"Page1\"/></BrelmoxReport>");
    file.close();
    const QString damaged = folder.filePath(QStringLiteral("damaged.FP3"));
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not prepared pages");
    bad.close();

    QStringList messages;
    const MessageDialogHandler previous = SetMessageDialogHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrOk);
    });
    QStringList windows;
    const auto closeWindow = [&] {
        QTimer::singleShot(50, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                windows << modal->metaObject()->className();
                modal->close();
            }
        });
    };
    for (const QString &argument : {pages, report}) {
        closeWindow();
        EXPECT_EQ(StartUp({argument}), 0) << argument.toStdString();
    }
    EXPECT_EQ(windows, (QStringList{QStringLiteral("ReportPreviewForm"), QStringLiteral("ReportDesignerForm")}));
    EXPECT_TRUE(messages.isEmpty());

    messages.clear();
    EXPECT_NE(StartUp({damaged}), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(TranslateText(QString::fromUtf8(PreparedReportMessage))));
    messages.clear();
    EXPECT_NE(StartUp({folder.filePath(QStringLiteral("missing.fr3"))}), 0);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(windows.size(), 2); // the bad files opened no window
    SetMessageDialogHandler(previous);
}

TEST(StartUp, AutoloadWithABadReportNumberEndsCleanly)
{
    FreshHome home;
    QString shown;
    ConfirmNextMessage(shown);
    EXPECT_EQ(StartUp({QStringLiteral("/RunReport=x5"), QStringLiteral("/Autoload")}), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("'x5' is not a valid integer value"))) << shown.toStdString();
    EXPECT_TRUE(QFile::exists(DefaultDataFolder() + QStringLiteral("BR_1.FDB")));
    EXPECT_EQ(LoginF, nullptr);
    EXPECT_FALSE(Session().Created(SessionSlot::DM));
    EXPECT_TRUE(ServeEventsUntil([] { return QFile::exists(TKorvaleInfo::SessionMarker()); }))
        << TKorvaleInfo::SessionMarker().toStdString();
}

// A maintenance switch runs its mode instead of the login window and ends the
// program with the mode's code; an error that escapes the mode is shown.
TEST(StartUp, MaintenanceSwitchesRunTheirModes)
{
    FreshHome home;
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.Path(QString())));

    // A catalogue that is not there: the conversion ends with code 1 and names it.
    const QString base = home.Path(QStringLiteral("BRGLOBAL.FDB"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(StartUp({QStringLiteral("/ConvertBase003"), QStringLiteral("/Base=") + base}), 1);
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()).trimmed(),
              QStringLiteral("Файл не найден: ") + base);
    EXPECT_EQ(LoginF, nullptr);

    // No catalogue to publish under the current folder.
    QString shown;
    ConfirmNextMessage(shown);
    EXPECT_EQ(StartUp({QStringLiteral("-genupdatesinfo")}), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("BRGLOBAL.FDB"))) << shown.toStdString();
    EXPECT_EQ(LoginF, nullptr);
    QDir::setCurrent(current);
}

// The about box's update command gets the maintenance library's window.
TEST(StartUp, TheUpdateWindowComesFromTheMaintenanceLibrary)
{
    FreshHome home;
    DataTestFolder folder;
    folder.SessionStarted();
    const std::unique_ptr<TBRSRV> module = LoggedInModule();
    BRSRV = module.get();
    InstallMaintenanceHooks();
    TDilerUpdatesF *window = nullptr;
    QString server;
    WhenModalShows([&](QWidget *modal) {
        window = dynamic_cast<TDilerUpdatesF *>(modal);
        if (window)
            server = window->ServerObnLabel->text();
        modal->close();
    });
    ShellMaintenanceHooks().ShowUpdates(nullptr);
    BRSRV = nullptr;
    ASSERT_NE(window, nullptr);
    // Neither update host answers.
    EXPECT_EQ(server, QStringLiteral("Ошибка"));
    Connection().ServerPrefix.clear();
}

// "BMSControlApp" runs the panel with its watchdog on and nothing that
// needs a session; it ends with 0 when the panel closes.
TEST(StartUp, TheControlApplicationRunsThePanelWithItsWatchdog)
{
    const FreshHome home;
    bool watchdog = false;
    bool sessionActions = true;
    WhenModalShows<TBMControlF>([&](TBMControlF *panel) {
        watchdog = panel->TimerControl->isActive();
        sessionActions = panel->InstallA->isEnabled() || panel->DeleteA->isEnabled() || panel->SendBaseA->isEnabled();
        panel->BitBtnOk->click();
    });
    EXPECT_EQ(StartUp({QStringLiteral("/BMSControlApp")}), 0);
    EXPECT_TRUE(watchdog);
    EXPECT_FALSE(sessionActions);
    EXPECT_EQ(LoginF, nullptr);
}

// The repack from the login window, on a catalogue another connection holds:
// the database service refuses, and closing its error box leaves the program
// running with the repack window open, its panels enabled again and its log
// kept; the login window comes back after the repack window. The boxes are
// the program's own, each answered as it shows, after the one before closed.
TEST(StartUp, ARepackRefusedByTheDatabaseServiceLeavesTheProgramRunning)
{
    FreshHome home;
    FbConnection holder;
    QObject scope;
    QString refusal;
    QString log;
    bool repackShown = false;
    bool panelsEnabled = false;
    bool loginBack = false;
    const auto clickOK = [](MessageForm *box) { box->Button(mbOK)->click(); };
    WhenModalShows<TFixBaseF>([&](TFixBaseF *window) {
        const QString catalogue = DefaultDataFolder() + QStringLiteral("BRGLOBAL.FDB");
        holder.SetDatabaseName(catalogue);
        holder.Open();
        window->EditBase->setText(catalogue);
        WhenModalShows<MessageForm>([&, window = QPointer<TFixBaseF>(window)](MessageForm *question) {
            WhenModalShows<MessageForm>([&, window](MessageForm *error) {
                refusal = error->Message->text();
                clickOK(error);
                QTimer::singleShot(500, &scope, [&, window] {
                    repackShown = window && window->isVisible();
                    if (!window)
                        return;
                    log = window->MemoStatus->toPlainText();
                    panelsEnabled = window->Panel1->isEnabled() && window->RepackButton->isEnabled();
                    window->CloseButton->click();
                    QTimer::singleShot(500, &scope, [&] {
                        loginBack = LoginF && LoginF->isVisible();
                        if (LoginF)
                            LoginF->close();
                    });
                });
            });
            clickOK(question);
        });
        window->RepackButton->click();
    });
    // Once the login window stands, its command "Перепаковка базы".
    QTimer loginShown;
    QObject::connect(&loginShown, &QTimer::timeout, &scope, [&loginShown] {
        if (!LoginF || !LoginF->isVisible())
            return;
        loginShown.stop();
        LoginF->FixBaseA->trigger();
    });
    loginShown.start(50);
    // A program that does not end by itself is ended.
    QTimer::singleShot(240000, &scope, [] { QCoreApplication::exit(1); });

    EXPECT_EQ(StartUp({}), 0);
    EXPECT_TRUE(refusal.contains(QStringLiteral("подключены другие пользователи"))) << refusal.toStdString();
    EXPECT_TRUE(repackShown) << "the program ended with the error box";
    EXPECT_TRUE(log.contains(QStringLiteral("Начат процесс перепаковки базы данных"))) << log.toStdString();
    EXPECT_TRUE(panelsEnabled);
    EXPECT_TRUE(loginBack);
    holder.Close();
}
