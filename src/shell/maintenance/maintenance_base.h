#pragma once

#include <QString>

class FbConnection;

// The maintenance modes reach a database file with the administrator and its
// default password, as the login's local case does: in this process, with no
// server to set up.
void OpenMaintenanceBase(FbConnection &Connection, const QString &FileName,
                         const QString &CharSet = QStringLiteral("UTF8"));
