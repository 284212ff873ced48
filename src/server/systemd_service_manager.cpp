/*
 * Implements the service manager interface with blocking method calls to systemd on the system
 * bus. Call addresses the manager object, while UnitProperty reads from a unit's own object, whose
 * path a LoadUnit or GetUnit reply supplies; both go out through Send. Queries, start and stop
 * report a refusal in their return value, whereas enabling and disabling hand replies to Require,
 * which raises.
 */
#include "server/service_manager.h"

#include "platform/errors.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString Systemd = QStringLiteral("org.freedesktop.systemd1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");

class SystemdServiceManager final : public ServiceManager {
public:
    int ServiceGetStatus(const QString &Unit) override
    {
        // LoadUnit also answers for a unit that is not in memory or has no unit file, so an absent
        // unit is told by its LoadState below and not by an error here.
        const QDBusMessage loaded = Call(QStringLiteral("LoadUnit"), {Unit});
        if (loaded.type() == QDBusMessage::ErrorMessage)
            return BusRefused;
        const QString path = loaded.arguments().value(0).value<QDBusObjectPath>().path();
        if (UnitProperty(path, QStringLiteral("org.freedesktop.systemd1.Unit"), QStringLiteral("LoadState")).toString()
            == QLatin1String("not-found"))
            return Missing;
        const QVariant state = UnitProperty(path, QStringLiteral("org.freedesktop.systemd1.Unit"), QStringLiteral("ActiveState"));
        // A LoadState that could not be read gives an empty text and falls through to here.
        // Without this test an unreadable ActiveState would pass for Stopped.
        if (!state.isValid())
            return BusRefused;
        const QString active = state.toString();
        if (active == QLatin1String("active") || active == QLatin1String("reloading"))
            return Running;
        if (active == QLatin1String("activating"))
            return Starting;
        if (active == QLatin1String("deactivating"))
            return Stopping;
        return Stopped;
    }

    bool ServiceStart(const QString &Unit) override
    {
        // The reply comes when the job is queued, not when it is done: true means accepted, and
        // the unit may still be starting.
        return Call(QStringLiteral("StartUnit"), {Unit, QStringLiteral("replace")}).type() != QDBusMessage::ErrorMessage;
    }

    bool ServiceStop(const QString &Unit) override
    {
        return Call(QStringLiteral("StopUnit"), {Unit, QStringLiteral("replace")}).type() != QDBusMessage::ErrorMessage;
    }

    qint64 MainProcess(const QString &Unit) override
    {
        // GetUnit refuses a unit that is not loaded, which then counts as having no process.
        const QDBusMessage unit = Call(QStringLiteral("GetUnit"), {Unit});
        if (unit.type() == QDBusMessage::ErrorMessage)
            return 0;
        const QString path = unit.arguments().value(0).value<QDBusObjectPath>().path();
        return UnitProperty(path, QStringLiteral("org.freedesktop.systemd1.Service"), QStringLiteral("MainPID")).toLongLong();
    }

    void EnableUnits(const QStringList &Units) override
    {
        // The manager has to read the new unit files before it can enable them; false and true
        // stand for a lasting change and for replacing conflicting links.
        Require(Call(QStringLiteral("Reload"), {}));
        Require(Call(QStringLiteral("EnableUnitFiles"), {Units, false, true}));
    }

    void DisableUnits(const QStringList &Units) override
    {
        // These replies are ignored, as a unit that is not loaded cannot be stopped and must still
        // be disabled.
        for (const QString &unit : Units)
            Call(QStringLiteral("StopUnit"), {unit, QStringLiteral("replace")});
        Require(Call(QStringLiteral("DisableUnitFiles"), {Units, false}));
        Require(Call(QStringLiteral("Reload"), {}));
    }

private:
    static QDBusMessage Send(QDBusMessage Message)
    {
        Message.setInteractiveAuthorizationAllowed(true);
        return QDBusConnection::systemBus().call(Message);
    }

    static QDBusMessage Call(const QString &Method, const QVariantList &Arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Systemd, ManagerPath, ManagerInterface, Method);
        message.setArguments(Arguments);
        return Send(message);
    }

    static QVariant UnitProperty(const QString &Path, const QString &Interface, const QString &Name)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(Systemd, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({Interface, Name});
        const QDBusMessage reply = Send(message);
        if (reply.type() == QDBusMessage::ErrorMessage)
            return QVariant();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    static void Require(const QDBusMessage &Reply)
    {
        if (Reply.type() == QDBusMessage::ErrorMessage)
            throw Exception(QStringLiteral("{Служба не ответила}: %s"), {Reply.errorMessage()});
    }
};

} // namespace

std::unique_ptr<ServiceManager> NewSystemdServiceManager()
{
    return std::make_unique<SystemdServiceManager>();
}
