#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The daemons' service manager as the control panel and the install use it;
// SystemdServiceManager talks to systemd, tests give their own.
class ServiceManager {
public:
    // Unit states as the panel shows them.
    static constexpr int Missing = 0;
    static constexpr int Stopped = 1;  // inactive or failed
    static constexpr int Starting = 2;
    static constexpr int Stopping = 3;
    static constexpr int Running = 4;
    static constexpr int BusRefused = 10;

    virtual ~ServiceManager() = default;

    virtual int ServiceGetStatus(const QString &Unit) = 0;
    // False when the manager refused.
    virtual bool ServiceStart(const QString &Unit) = 0;
    virtual bool ServiceStop(const QString &Unit) = 0;
    // The unit's current main process; 0 when it has none.
    virtual qint64 MainProcess(const QString &Unit) = 0;
    // After unit files were written or before they are removed: the manager
    // reads them again and enables or disables the units; raises on refusal.
    virtual void EnableUnits(const QStringList &Units) = 0;
    virtual void DisableUnits(const QStringList &Units) = 0;
};

// systemd over the system bus, interactive authorisation allowed.
std::unique_ptr<ServiceManager> NewSystemdServiceManager();
