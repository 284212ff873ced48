#include "private_bus.h"

#include <QProcessEnvironment>

PrivateBus::PrivateBus()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), FData.path());
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), FData.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    FDaemon.setProcessEnvironment(environment);
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!FDaemon.waitForStarted(10000) || !FDaemon.waitForReadyRead(10000))
        return;
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : FConnections)
        QDBusConnection::disconnectFromBus(name);
    FDaemon.kill();
    FDaemon.waitForFinished(10000);
}

QDBusConnection PrivateBus::Connect(const QString &Name)
{
    FConnections << Name;
    return QDBusConnection::connectToBus(FAddress, Name);
}
