/*
 * Starts a separate dbus-daemon with its own activation files and environment, and hands out named
 * connections to it. The constructor prepares the folder, starts the daemon and reads its address,
 * which Connect then uses. The destructor closes the connections before it ends the daemon.
 */
#include "private_bus.h"

#include "common/event_wait.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

PrivateBus::PrivateBus(const QList<std::pair<QString, QString>> &ServiceFiles,
                       const QList<std::pair<QString, QString>> &Environment)
{
    QDir().mkpath(FData.filePath(QStringLiteral("dbus-1/services")));
    // Written before the daemon starts, so that it finds them on its first look.
    for (const auto &[name, text] : ServiceFiles) {
        QFile file(FData.filePath(QStringLiteral("dbus-1/services/") + name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), FData.path());
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), FData.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[name, value] : Environment)
        environment.insert(name, value);
    FDaemon.setProcessEnvironment(environment);
    // With --nofork the daemon stays the child of FDaemon, so the destructor's kill reaches it.
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // Returning here leaves FAddress empty, and Running() then says false.
    if (!FDaemon.waitForStarted(PatientWaitMs) || !FDaemon.waitForReadyRead(PatientWaitMs))
        return;
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : FConnections)
        QDBusConnection::disconnectFromBus(name);
    FDaemon.kill();
    FDaemon.waitForFinished(PatientWaitMs);
}

QDBusConnection PrivateBus::Connect(const QString &Name)
{
    FConnections << Name;
    return QDBusConnection::connectToBus(FAddress, Name);
}
