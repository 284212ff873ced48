/*
 * Reads the folder settings from the registry and hands them out in one form, trimmed and with a
 * closing slash. Only the clients folder has a default, "clients" under the data folder.
 */
#include "data/settings/client_folders.h"

#include "foundation/connection_values.h"
#include "foundation/utils/registry.h"

namespace {

QString Setting(const QString &Name)
{
    return LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"), Name).trimmed();
}

QString WithSlash(const QString &Folder)
{
    // An empty folder stays empty: a slash added to it would turn "not set" into the root
    // directory.
    return Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

} // namespace

QString ClientsFolder()
{
    const QString stored = Setting(QStringLiteral("ClientsFolder"));
    return WithSlash(stored.isEmpty() ? DefaultDataFolder() + QStringLiteral("clients") : stored);
}

QString ClientFolder(int ClientID)
{
    return ClientsFolder() + QStringLiteral("%1/").arg(ClientID, 3, 10, QLatin1Char('0'));
}

QString DeveloperFolder()
{
    return WithSlash(Setting(QStringLiteral("DeveloperFolder")));
}
