#pragma once

#include <QString>

class FbConnection;

// What a background thread needs to open a connection of its own to the
// database of one of the module's connections: taken on the main thread, so
// the thread never touches the module's objects.
struct ConnectionSettings {
    QString DatabaseName;
    QString UserName;
    QString Password;
    QString CharSet;

    static ConnectionSettings Of(const FbConnection &Connection);
    void ApplyTo(FbConnection &Connection) const;
    // Applies them, opens the connection and starts its default transaction.
    void Open(FbConnection &Connection) const;
};
