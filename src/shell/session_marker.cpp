/*
 * Claims a named marker file in the user's runtime folder, or in the temporary folder when there
 * is no runtime folder.
 */
#include "shell/session_marker.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString SessionMarkerPath(const QString &Name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + Name;
}

bool CreateSessionMarker(const QString &Name)
{
    QFile marker(SessionMarkerPath(Name));
    // NewOnly makes the open fail when the file exists, so the test and the creation are one step.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    marker.close();
    return true;
}
