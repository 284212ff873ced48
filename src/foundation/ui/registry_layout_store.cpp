/*
 * Serves the layout store interface from the current user's registry and supplies the program name
 * used in registry keys.
 */
#include "foundation/ui/registry_layout_store.h"

#include "foundation/utils/registry.h"

#include <QCoreApplication>
#include <QFileInfo>

bool RegistryLayoutStore::KeyExists(const QString &key) const
{
    return RegistryKeyExists(RegistryCurrentUser, key);
}

QString RegistryLayoutStore::Value(const QString &key, const QString &name) const
{
    return LoadStringFromRegistry(RegistryCurrentUser, key, name);
}

void RegistryLayoutStore::SetValues(const QString &key, const Values &values)
{
    try {
        SaveStringsToRegistry(RegistryCurrentUser, key, values);
    } catch (const ERegistryException &) {
    }
}

// The application object must exist by now; a path ending in /shop.exe gives "shop.exe".
QString ProgramFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
