#pragma once

#include <QString>

// Where and as whom the databases are reached: filled by the login before the
// database access module connects, read for every connection string.
struct ConnectionValues {
    // Host name followed by ":" for a database server; empty for files opened in this process.
    QString ServerPrefix;
    // Folder of the catalogue and prices databases.
    QString DataFolder;
    // Folder of the orders, cutting and personal databases.
    QString OffersFolder;
    QString DatabaseUser = QStringLiteral("SYSDBA");
    QString DatabasePassword = QStringLiteral("plinthode");
    int BaseNumber = 0;
    // Folder of the dealers' client installations, one sub-folder a client;
    // empty: "clients" in the data folder.
    QString ClientsFolder;
    // This computer's host name, written into change records.
    QString ComputerName;
};

// The process-wide values. The first call sets both folders to the user's
// data folder (the login, too, keeps them equal), so it belongs after the
// application's names are set.
ConnectionValues &Connection();

// The user's data folder of this application, with a trailing "/".
QString DefaultDataFolder();
