/*
 * Opens a database file under the default user and password that ConnectionValues carries, setting
 * every property before the call of Open.
 */
#include "shell/maintenance/maintenance_base.h"

#include "foundation/connection_values.h"
#include "platform/fb/fb_connection.h"

void OpenMaintenanceBase(FbConnection &Connection, const QString &FileName, const QString &CharSet)
{
    const ConnectionValues defaults;
    Connection.SetDatabaseName(FileName);
    Connection.SetUserName(defaults.DatabaseUser);
    Connection.SetPassword(defaults.DatabasePassword);
    Connection.SetCharSet(CharSet);
    Connection.Open();
}
