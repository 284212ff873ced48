#include "app/start_up.h"

#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "shell/about_box.h"
#include "shell/command_line.h"
#include "shell/first_start.h"
#include "shell/login_f.h"
#include "shell/program_info.h"
#include "shell/session_setup.h"
#include "shell/work_session.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

// What later subsystems will do in each mode; until then the mode says so.
QString NotBuiltText(StartMode Mode)
{
    switch (Mode) {
    case StartMode::ReportDesigner: return QStringLiteral("{Конструктор отчетов пока не поддерживается}");
    case StartMode::ReportViewer: return QStringLiteral("{Просмотр готовых отчетов пока не поддерживается}");
    case StartMode::OrderServerService:
    case StartMode::OrderServerApp: return QStringLiteral("{Сервер заказов пока не поддерживается}");
    case StartMode::ControlService:
    case StartMode::ControlApp: return QStringLiteral("{Панель управления сервером заказов пока не поддерживается}");
    case StartMode::Interactive: break;
    }
    return QString();
}

constexpr int NotBuiltExitCode = 2;

int SayNotBuilt(const QString &Text)
{
    qCritical().noquote() << "Brelmox:" << TranslateText(Text);
    return NotBuiltExitCode;
}

int RunInteractive(const StartChoice &Choice)
{
    InstallUiHandlers();
    InstallSessionFactories();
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
    if (!Choice.Maintenance.isEmpty())
        return SayNotBuilt(QStringLiteral("{Режим обслуживания пока не поддерживается}: ") + Choice.Maintenance);

    QObject::connect(&login, &TLoginF::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!Choice.HideMainForm) {
        login.show();
        login.raise();
        login.activateWindow();
    }
    const int result = QApplication::exec();
    Session().TearDown();
    // The database engine shuts down at exit, which must not meet a clean-up run.
    WaitForClearThread();
    FreeBRSRV();
    return result;
}

} // namespace

QStringList MaintenanceSwitches()
{
    return {QStringLiteral("SendUpdates"), QStringLiteral("GenUpdatesInfo"), QStringLiteral("ConvertBase003"),
            QStringLiteral("TranslateBase"), QStringLiteral("TranslateDict")};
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
    choice.HideMainForm = AutomationMode || Arguments.FindRawValue(QStringLiteral("RunReport"), value) ||
                          Arguments.FindRawValue(QStringLiteral("SendBase"), value);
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
    const StartChoice choice = ChooseStartMode(ProgramCommandLine(), Flags().AutomationMode);
    if (choice.Mode != StartMode::Interactive)
        return SayNotBuilt(NotBuiltText(choice.Mode));
    return RunInteractive(choice);
}
