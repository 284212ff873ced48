#pragma once

#include <QString>
#include <QStringList>

class CommandLine;

// The roles one program file can take, chosen from the command line.
enum class StartMode {
    ReportDesigner,     // a parameter naming a ".FR3" template
    ReportViewer,       // a parameter naming a ".FP3" prepared report
    OrderServerService, // "BMS"
    OrderServerApp,     // "BMSApp"
    ControlService,     // "BMSCONTROL"
    ControlApp,         // "BMSCONTROLAPP"
    Interactive,
};

struct StartChoice {
    StartMode Mode = StartMode::Interactive;
    // The report file of the report modes.
    QString File;
    // The maintenance switch the interactive program runs instead of its
    // window, empty for none.
    QString Maintenance;
    // The login window stays hidden (automation, "RunReport", "SendBase").
    bool HideMainForm = false;
    // Why the command line cannot run; empty when it can.
    QString Refusal;
};

// The maintenance switches in the order they are decided.
QStringList MaintenanceSwitches();

// Gives the shell the maintenance library's support import, update window
// and information request.
void InstallMaintenanceHooks();

// The dialogs, the session's factories and every hook of the interactive
// program, as its start installs them.
void InstallProgramHooks();

// The first rule that applies: a ".FR3" parameter anywhere, then a ".FP3"
// one, then the order server's switches, then its control panel's, else the
// interactive program.
StartChoice ChooseStartMode(const CommandLine &Arguments, bool AutomationMode);

// Whether the command line starts a daemon ("BMS", "BMSCONTROL" without an
// install switch), which runs on the "offscreen" platform.
bool RunsAsDaemon(const QStringList &Arguments);

// Whether a 1 x 1 image survives being written in Format and read back.
bool GraphicsCheck(const char *Format);
// The message of a failed check.
QString GraphicsFailureText();

// Dates as "yyyy-mm-dd" for the whole run.
void ApplyProcessSettings();
// The version, the build number ("ver.txt" in Folder) and the start folder.
void ReadProgramInfo(const QString &Folder);

// Start-up from the process settings to the end of the chosen mode; the
// result is the process's exit code. A mode that cannot run says why on the
// terminal, and in a message box when no terminal is attached. GraphicsFormat is the format of the
// graphics check.
int StartUp(const QStringList &Arguments, const char *GraphicsFormat = "PNG");
