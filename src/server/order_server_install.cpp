/*
 * Installs or removes one daemon's unit as the command line asks. Run picks the branch and turns a
 * raised Exception into exit code 1. Installing keeps a fixed order: the unit file, then for the
 * worker the asking user's settings copied to the machine scope, then the enabling. Removal
 * disables the unit first and deletes its file last.
 */
#include "server/order_server_install.h"

#include "server/order_server_login.h"
#include "server/service_manager.h"

#include "foundation/utils/registry.h"
#include "foundation/utils/command_line.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>

#include <pwd.h>
#include <unistd.h>

namespace {

// The values the control panel keeps for the worker.
const char *const WorkerValues[] = {"User", "Pas", "Server", "Base", "SUser", "SPas"};

struct Account {
    QString Name;
    QString Home;
};

// getpwuid answers from storage that a later call may overwrite, so both strings are copied out at
// once. A uid without an entry gives an empty Name and Home.
Account AccountOf(uid_t Uid)
{
    const passwd *entry = getpwuid(Uid);
    if (!entry)
        return {};
    return {QString::fromLocal8Bit(entry->pw_name), QString::fromLocal8Bit(entry->pw_dir)};
}

Account InstallingUser()
{
    bool given = false;
    // toUInt clears given when the variable is unset or no number: "1000" selects uid 1000, "abc"
    // falls back to getuid().
    const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&given);
    return AccountOf(given ? uid_t(uid) : getuid());
}

// Reads the asking user's values where pkexec left this process with
// root's own configuration folder.
void CopyWorkerValuesToMachine(const Account &User)
{
    const bool underPkexec = qEnvironmentVariableIsSet("PKEXEC_UID");
    // setPath acts on the whole process, so the present folder is noted first, as part of a
    // settings file's path.
    const QString rootConfig = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qel")).fileName();
    if (underPkexec && !User.Home.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, User.Home + QStringLiteral("/.config"));
    QList<std::pair<QString, QString>> values;
    // A stored User tells an empty password from missing settings: with User "a" an empty Pas is
    // copied, without a User it is skipped.
    const bool user = !LoadStringFromRegistry(RegistryCurrentUser, OrderServerKey, QStringLiteral("User")).isEmpty();
    for (const char *name : WorkerValues) {
        const QString value = LoadStringFromRegistry(RegistryCurrentUser, OrderServerKey, QLatin1String(name));
        // A user's empty password replaces the one of the user before.
        if (!value.isEmpty() || (user && qstrcmp(name, "Pas") == 0))
            values.append({QLatin1String(name), value});
    }
    // section drops the file name, so "/root/.config/Qel.ini" gives back "/root/.config".
    if (underPkexec)
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, rootConfig.section(QLatin1Char('/'), 0, -2));
    if (!values.isEmpty())
        SaveStringsToRegistry(RegistryLocalMachine, OrderServerKey, values);
}

} // namespace

QString InstallingAccount()
{
    return InstallingUser().Name;
}

OrderServerInstall::OrderServerInstall(ServiceManager &Manager, QString Root)
    : FManager(Manager)
    , FRoot(std::move(Root))
{
}

bool OrderServerInstall::Asked(const CommandLine &Arguments)
{
    return Arguments.FindSwitch(QStringLiteral("install")) || Arguments.FindSwitch(QStringLiteral("uninstall"));
}

int OrderServerInstall::Run(const CommandLine &Arguments, OrderServerUnit Unit)
{
    try {
        // "uninstall" wins when both switches are given, and a command line with neither installs,
        // so Asked has to be checked first.
        if (Arguments.FindSwitch(QStringLiteral("uninstall"))) {
            Uninstall(Unit);
        } else {
            QString server;
            QString user;
            Arguments.FindValue(QStringLiteral("Server"), server);
            Arguments.FindValue(QStringLiteral("user"), user);
            Install(Unit, server, user);
        }
    } catch (const Exception &error) {
        qCritical().noquote() << "Brelmox:" << error.Message();
        return 1;
    }
    return 0;
}

void OrderServerInstall::Install(OrderServerUnit Unit, const QString &Server, const QString &User)
{
    const Account asking = InstallingUser();
    OrderServerUnitSetup setup;
    setup.Program = QCoreApplication::applicationFilePath();
    setup.Server = Server;
    setup.User = User;
    setup.Account = asking.Name;
    // Refused values leave no file behind and copy nothing.
    WriteUnitFile(FRoot, Unit, setup);
    if (Unit == OrderServerUnit::Worker)
        CopyWorkerValuesToMachine(asking);
    // Comes last because LogInOrderServer reads the machine scope: a worker started earlier could
    // miss the copied values.
    FManager.EnableUnits({UnitFileName(Unit)});
}

void OrderServerInstall::Uninstall(OrderServerUnit Unit)
{
    // When the disabling raises, the unit file stays in place.
    FManager.DisableUnits({UnitFileName(Unit)});
    RemoveUnitFile(FRoot, Unit);
}
