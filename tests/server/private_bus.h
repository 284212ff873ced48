#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <utility>

// A session bus of the test's own (dbus-daemon --session) whose activation
// files are looked up in a folder of its own (XDG_DATA_HOME), and
// connections to it under names of their own. The daemon ends with it.
class PrivateBus {
public:
    // ServiceFiles: activation files (name, text) the bus finds from its start;
    // Environment: variables (name, value) of the programs it starts.
    explicit PrivateBus(const QList<std::pair<QString, QString>> &ServiceFiles = {},
                        const QList<std::pair<QString, QString>> &Environment = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool Running() const { return !FAddress.isEmpty(); }
    const QString &Address() const { return FAddress; }
    // The data folder the daemon reads "dbus-1/services" of.
    QString DataHome() const { return FData.path(); }
    // A new connection of this process; Name tells it apart.
    QDBusConnection Connect(const QString &Name);

private:
    QTemporaryDir FData;
    QProcess FDaemon;
    QString FAddress;
    QStringList FConnections;
};
