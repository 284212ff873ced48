#include "app/start_up.h"

#include "app/server_shell_install.h"
#include "app/termination_signals.h"

#include "data/brsrv.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/office/office_metafiles.h"
#include "foundation/process_flags.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "reports/script/script_functions.h"
#include "reports/ui/reports_f.h"
#include "server/automation_server.h"
#include "server/bm_server_f.h"
#include "server/order_server_install.h"
#include "server/order_server_login.h"
#include "server/service_manager.h"
#include "server/unattended_messages.h"
#include "server/ui/bm_control_f.h"
#include "server/work_session_order_server.h"
#include "shell/about_box.h"
#include "foundation/utils/command_line.h"
#include "shell/first_start.h"
#include "shell/login_f.h"
#include "shell/maintenance/catalogue_conversions.h"
#include "shell/maintenance/convert_base003.h"
#include "shell/maintenance/diler_updates_f.h"
#include "shell/maintenance/gen_updates_info.h"
#include "shell/maintenance/korvale_info.h"
#include "shell/maintenance/send_updates.h"
#include "shell/maintenance/support_import.h"
#include "shell/maintenance/translate_base.h"
#include "shell/maintenance/translate_dict.h"
#include "shell/maintenance_hooks.h"
#include "shell/program_info.h"
#include "shell/session_setup.h"
#include "shell/work_session.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QTimer>

#include <optional>

#include <memory>

#include <unistd.h>

namespace {

constexpr int RefusedExitCode = 2;

// A run that ends before any window: the reason goes to the terminal, and
// on screen when no terminal would show it (a start from the desktop).
int EndWithMessage(const QString &Text)
{
    const QString message = TranslateText(Text);
    qCritical().noquote() << "Brelmox:" << message;
    if (!isatty(STDERR_FILENO))
        MessageDlg(message, TMsgDlgType::mtError, mbOK);
    return RefusedExitCode;
}

// "regserver": the user's activation file of the session bus names this
// program, which the bus then starts with "/automation" for each client.
int RegisterAutomationServer()
{
    Flags().AutomationMode = true;
    try {
        AutomationStart::WriteActivationFile(QCoreApplication::applicationFilePath());
    } catch (const Exception &error) {
        return EndWithMessage(error.Message());
    }
    return 0;
}

// The maintenance modes by their switches, in the order they are decided;
// each returns the exit code.
using MaintenanceMode = int (*)(const CommandLine &Arguments);
const std::pair<const char *, MaintenanceMode> MaintenanceModes[] = {
    {"SendUpdates",
     [](const CommandLine &Arguments) {
         RunSendUpdates(Arguments);
         return 0;
     }},
    {"GenUpdatesInfo",
     [](const CommandLine &) {
         RunGenUpdatesInfo();
         return 0;
     }},
    {"ConvertBase003", RunConvertBase003},
    {"TranslateBase",
     [](const CommandLine &Arguments) {
         RunTranslateBase(Arguments);
         return 0;
     }},
    {"TranslateDict",
     [](const CommandLine &Arguments) {
         RunTranslateDict(Arguments);
         return 0;
     }},
};

// An error that escapes the mode goes to the log and on screen and ends the
// program with code 1.
int RunMaintenance(const QString &Switch)
{
    for (const auto &[name, run] : MaintenanceModes) {
        if (Switch != QLatin1String(name))
            continue;
        try {
            return run(ProgramCommandLine());
        } catch (const Exception &error) {
            qCritical().noquote() << "Brelmox:" << Switch + QStringLiteral(":") << error.Message();
            ShowError(error);
            return 1;
        }
    }
    return 0;
}

int RunInteractive(const StartChoice &Choice)
{
    const TerminationSignals endOnSignals;
    InstallProgramHooks();
    bool firstStart = false;
    try {
        const ConnectionValues &values = Connection();
        firstStart = PrepareFirstStart(DefaultDataFolder(), values.DatabaseUser, values.DatabasePassword);
    } catch (const Exception &error) {
        ShowError(error);
    }

    TLoginF login;
    TVHF history;
    if (firstStart)
        login.OpenOnFirstStart(DefaultDataFolder());
    int result = 0;
    std::unique_ptr<AutomationServer> automation;
    if (!Choice.Maintenance.isEmpty()) {
        result = RunMaintenance(Choice.Maintenance);
    } else {
        if (Flags().AutomationStarted) {
            automation = std::make_unique<AutomationServer>(QDBusConnection::sessionBus());
            if (!automation->Start())
                return EndWithMessage(QStringLiteral("{Не удалось зарегистрировать объект автоматизации}: ") +
                                      automation->LastError());
            // The process serves one client and ends when it leaves.
            QObject::connect(automation.get(), &AutomationServer::ClientLeft, qApp, &QCoreApplication::quit,
                             Qt::QueuedConnection);
        }
        QObject::connect(&login, &TLoginF::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        if (!Choice.HideMainForm) {
            login.show();
            login.raise();
            login.activateWindow();
        }
        result = ExecUntilEnded();
    }
    Session().TearDown();
    // The database engine shuts down at exit, which must not meet a clean-up run.
    WaitForClearThread();
    FreeBRSRV();
    return result;
}

// A daemon has nobody to answer: while it lives, messages go to the journal
// and nothing is asked.
class JournalMessages {
public:
    JournalMessages()
        : FPreviousMessages(SetMessageDialogHandler([](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            qCritical().noquote() << "Brelmox:" << TranslateText(MessageText(Text)) << MessageDetail(Text);
            return int(mrOk);
        }))
        , FPreviousQueries(SetInputQueryHandler(nullptr))
    {
    }
    ~JournalMessages()
    {
        SetMessageDialogHandler(FPreviousMessages);
        SetInputQueryHandler(FPreviousQueries);
    }

private:
    MessageDialogHandler FPreviousMessages;
    InputQueryHandler FPreviousQueries;
};

// An application mode's window, shown modal until it closes. The main loop
// runs rather than the dialog's own, so that SIGTERM's quit ends it as well.
int RunWindowUntilClosed(QDialog &Window)
{
    Window.setModal(true);
    QObject::connect(&Window, &QDialog::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    Window.show();
    return ExecUntilEnded();
}

// "BMS" and "BMSApp": the worker on the session of the machine scope's
// login, until SIGTERM (or, as an application, until its window closes).
int RunOrderServer(StartMode Mode)
{
    const TerminationSignals endOnSignals;
    // The worker has nobody to answer: glued XML nodes go unannounced, and
    // its offer loads follow the order server's rules.
    Flags().QuietXMLMerge = true;
    Flags().ServerOfferLoad = true;
    Flags().ServiceMode = true;
    std::optional<JournalMessages> journal;
    if (Mode == StartMode::OrderServerService)
        journal.emplace();
    const UnattendedRefusals refusals;
    InstallSessionFactories();
    InstallMaintenanceHooks();
    InstallServerShellHooks();
    int result = 0;
    {
        // The login window the worker logs in with.
        TLoginF login;
        TVHF history;
        if (!LogInOrderServer(DefaultDataFolder())) {
            result = LoginFailedExitCode;
        } else {
            WorkSessionOrderServer session;
            TBMServerF worker(session);
            worker.FormCreate();
            // A signal taken during the start (it cuts the start's wait on
            // the network gateway) ends the worker here, before its loop.
            if (!Flags().EndingBySignal) {
                worker.TimerR->start(1000);
                if (Mode == StartMode::OrderServerApp)
                    RunWindowUntilClosed(worker);
                else
                    result = ExecUntilEnded();
            }
        }
        Session().TearDown();
    }
    WaitForClearThread();
    FreeBRSRV();
    return result;
}

// "BMSCONTROL" and "BMSCONTROLAPP": the panel without a session, its
// watchdog on, until SIGTERM (or, as an application, until it closes).
int RunControlPanel(StartMode Mode)
{
    const TerminationSignals endOnSignals;
    std::optional<JournalMessages> journal;
    if (Mode == StartMode::ControlService)
        journal.emplace();
    const std::unique_ptr<ServiceManager> manager = NewSystemdServiceManager();
    ControlPanelSetup setup;
    setup.Program = QCoreApplication::applicationFilePath();
    TBMControlF panel(*manager, setup);
    panel.TimerControl->start();
    if (Mode == StartMode::ControlApp)
        return RunWindowUntilClosed(panel);
    return ExecUntilEnded();
}

// The daemons' install switches.
int InstallDaemon(StartMode Mode)
{
    const std::unique_ptr<ServiceManager> manager = NewSystemdServiceManager();
    const bool worker = Mode == StartMode::OrderServerService || Mode == StartMode::OrderServerApp;
    return OrderServerInstall(*manager).Run(ProgramCommandLine(),
                                            worker ? OrderServerUnit::Worker : OrderServerUnit::Control);
}

} // namespace

bool RunsAsDaemon(const QStringList &Arguments)
{
    const CommandLine line(Arguments);
    const StartMode mode = ChooseStartMode(line, false).Mode;
    return (mode == StartMode::OrderServerService || mode == StartMode::ControlService) &&
           !OrderServerInstall::Asked(line);
}

QStringList MaintenanceSwitches()
{
    QStringList names;
    for (const auto &[name, run] : MaintenanceModes)
        names << QString::fromLatin1(name);
    return names;
}

void InstallMaintenanceHooks()
{
    FillCatalogueConversionHooks();
    MaintenanceHooks &hooks = ShellMaintenanceHooks();
    hooks.SupportImport = RunSupportImport;
    hooks.ShowUpdates = [](QWidget *Parent) {
        if (!BRSRV)
            return;
        TDilerUpdatesF window(*BRSRV, Parent);
        window.AskInstallFile = [](const QString &Proposed) {
            std::vector<ScriptValue> args{QStringLiteral("*.exe"), QStringLiteral("Exe Files"), Proposed};
            return TFunctions::Instance().UserFunc(QStringLiteral("GETFILENAMEFORSAVE"), args).ToString();
        };
        window.exec();
    };
    hooks.ShowServerPanel = [](QWidget *Parent) {
        const std::unique_ptr<ServiceManager> manager = NewSystemdServiceManager();
        ShowSessionControlPanel(*manager, Parent);
    };
    Session().SendBase = [] {
        const std::unique_ptr<ServiceManager> manager = NewSystemdServiceManager();
        SendSessionBase(*manager);
    };
    hooks.StartInfoRequest = [](TECXMLParser *InfoReplyDoc) {
        if (!BRSRV)
            return;
        // The request is silent: nothing it reads may stop the session.
        try {
            StartKorvaleInfo(*BRSRV, InfoReplyDoc);
        } catch (const Exception &) {
        }
    };
}

void InstallProgramHooks()
{
    InstallUiHandlers();
    InstallSessionFactories();
    InstallMaintenanceHooks();
    InstallServerShellHooks();
}

StartChoice ChooseStartMode(const CommandLine &Arguments, bool AutomationMode)
{
    StartChoice choice;
    for (const auto &[part, mode] : {std::pair{".FR3", StartMode::ReportDesigner},
                                     std::pair{".FP3", StartMode::ReportViewer}}) {
        choice.File = Arguments.FindFileParameter(QString::fromLatin1(part));
        if (!choice.File.isEmpty()) {
            choice.Mode = mode;
            return choice;
        }
    }
    const auto given = [&](const char *name) { return Arguments.FindSwitch(QString::fromLatin1(name)); };
    if (given("BMS") || given("BMSApp")) {
        choice.Mode = given("BMSApp") ? StartMode::OrderServerApp : StartMode::OrderServerService;
        return choice;
    }
    if (given("BMSCONTROL") || given("BMSCONTROLAPP")) {
        choice.Mode = given("BMSCONTROLAPP") ? StartMode::ControlApp : StartMode::ControlService;
        return choice;
    }
    for (const QString &name : MaintenanceSwitches()) {
        if (Arguments.FindSwitch(name)) {
            choice.Maintenance = name;
            break;
        }
    }
    QString value;
    const bool unattended = Arguments.FindRawValue(QStringLiteral("RunReport"), value) ||
                            Arguments.FindRawValue(QStringLiteral("SendBase"), value);
    choice.HideMainForm = AutomationMode || unattended;
    // Only "Autoload" starts the session of an unattended task; without it
    // the hidden window would wait for ever.
    if (unattended && !AutomationMode && choice.Maintenance.isEmpty() &&
        !Arguments.FindSwitch(QStringLiteral("Autoload")))
        choice.Refusal = QStringLiteral("{Ключи RunReport и SendBase действуют только вместе с ключом Autoload}");
    return choice;
}

bool GraphicsCheck(const char *Format)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QBuffer stream;
    if (!stream.open(QIODevice::ReadWrite) || !image.save(&stream, Format))
        return false;
    stream.seek(0);
    QImage loaded;
    return loaded.load(&stream, Format) && loaded.size() == image.size();
}

QString GraphicsFailureText()
{
    return TranslateText(QStringLiteral("{Ошибка инициализации графической подсистемы}. "
                                        "{Необходимо установить модули изображений Qt (пакет libqt6gui6)}."));
}

void ApplyProcessSettings()
{
    SetShortDateFormat(QStringLiteral("yyyy-MM-dd"));
    // Pictures stored as Windows metafiles are drawn by the office.
    InstallOfficeMetafileRenderer();
}

void ReadProgramInfo(const QString &Folder)
{
    ProgramInfo &info = Program();
    info.VersionText = BuiltVersionText();
    info.BuildNumber = ReadBuildNumber(QDir(Folder).filePath(QStringLiteral("ver.txt")), VersionHistoryCount);
    info.StartFolder = WithTrailingSlash(Folder);
}

int StartUp(const QStringList &Arguments, const char *GraphicsFormat)
{
    ApplyProcessSettings();
    if (!GraphicsCheck(GraphicsFormat)) {
        MessageDlg(GraphicsFailureText(), TMsgDlgType::mtError, mbOK);
        return 1;
    }
    ReadProgramInfo(QDir::currentPath());
    ProgramCommandLine() = CommandLine(Arguments);
    if (AutomationStart::RegistrationAsked(ProgramCommandLine()))
        return RegisterAutomationServer();
    if (AutomationStart::ServingAsked(ProgramCommandLine())) {
        Flags().AutomationMode = true;
        Flags().AutomationStarted = true;
    }
    const StartChoice choice = ChooseStartMode(ProgramCommandLine(), Flags().AutomationMode);
    if (choice.Mode == StartMode::ReportDesigner || choice.Mode == StartMode::ReportViewer) {
        // The report file modes run without a database.
        TReportsF reports;
        return choice.Mode == StartMode::ReportDesigner ? reports.DesignReportFile(choice.File)
                                                        : reports.ShowPreparedFile(choice.File);
    }
    if (choice.Mode != StartMode::Interactive && OrderServerInstall::Asked(ProgramCommandLine()))
        return InstallDaemon(choice.Mode);
    if (choice.Mode == StartMode::OrderServerService || choice.Mode == StartMode::OrderServerApp)
        return RunOrderServer(choice.Mode);
    if (choice.Mode == StartMode::ControlService || choice.Mode == StartMode::ControlApp)
        return RunControlPanel(choice.Mode);
    if (!choice.Refusal.isEmpty())
        return EndWithMessage(choice.Refusal);
    return RunInteractive(choice);
}
