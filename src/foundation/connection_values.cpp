/*
 * Holds one process-wide set of connection values, filled with local defaults on first use.
 */
#include "foundation/connection_values.h"

#include <QSysInfo>
#include <QStandardPaths>

QString DefaultDataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

ConnectionValues &Connection()
{
    // The initialiser runs once, on the first call; later calls return the same object, including
    // changes made through the reference.
    static ConnectionValues values = [] {
        ConnectionValues initial;
        initial.DataFolder = DefaultDataFolder();
        initial.OffersFolder = initial.DataFolder;
        initial.ComputerName = QSysInfo::machineHostName();
        return initial;
    }();
    return values;
}
