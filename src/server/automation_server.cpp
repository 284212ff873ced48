/*
 * Decides from the command line whether to register or serve, writes the activation file, and runs
 * the automation object on the session bus. AutomationServer owns the TBrelmoxSRVD object and
 * exports it through an adaptor. Start publishes it, the adaptor's FirstCall signal leads to
 * Serve, and Serve gives up the name and watches that client. A departed client and a lost bus
 * both end in ClientLeft, which the owner must act on, since nothing here ends the process.
 */
#include "server/automation_server.h"

#include "platform/errors.h"
#include "server/brelmox_srvd_adaptor.h"
#include "server/brelmox_srvd_f.h"
#include "server/ole_variant_dbus.h"
#include "foundation/utils/command_line.h"
#include "platform/whole_file.h"

#include <QDBusServiceWatcher>
#include <QDir>
#include <QStandardPaths>

namespace AutomationStart {

bool RegistrationAsked(const CommandLine &Arguments)
{
    return Arguments.FindSwitch(QStringLiteral("regserver"));
}

bool ServingAsked(const CommandLine &Arguments)
{
    return Arguments.FindSwitch(QStringLiteral("automation"));
}

QString ActivationFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dbus-1/services/") + QString::fromLatin1(ServiceName) + QStringLiteral(".service");
}

QString ActivationFileText(const QString &Program)
{
    // The bus splits Exec like a shell: a path with blanks or quotes is quoted.
    QString program = Program;
    // Inside single quotes just the quote itself needs care: it closes the string, adds an escaped
    // quote and reopens it. So /opt/my app/b becomes '/opt/my app/b', and it's becomes 'it'\''s'.
    if (program.contains(QLatin1Char(' ')) || program.contains(QLatin1Char('"')) ||
        program.contains(QLatin1Char('\'')) || program.contains(QLatin1Char('\\')))
        program = QLatin1Char('\'') + program.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                  QLatin1Char('\'');
    return QStringLiteral("[D-BUS Service]\nName=") + QString::fromLatin1(ServiceName) + QStringLiteral("\nExec=") +
           program + QStringLiteral(" /automation\n");
}

void WriteActivationFile(const QString &Program)
{
    const QString path = ActivationFilePath();
    // The user's services folder may not exist yet, and saving does not come with a step that
    // makes it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SaveWholeFile(path, ActivationFileText(Program).toUtf8());
}

} // namespace AutomationStart

AutomationServer::AutomationServer(QDBusConnection Bus, QObject *parent)
    : QObject(parent)
    , FBus(std::move(Bus))
    , FObject(std::make_unique<TBrelmoxSRVD>())
{
    RegisterOleVariantTypes();
    FAdaptor = new BrelmoxSRVDAdaptor(*FObject, this);
    connect(FAdaptor, &BrelmoxSRVDAdaptor::FirstCall, this, &AutomationServer::Serve);
    // A lost bus can no longer report that a client left, so the connection's own local signal is
    // taken as well.
    FBus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                 QStringLiteral("Disconnected"), this, SLOT(BusLost()));
}

AutomationServer::~AutomationServer()
{
    // Withdrawn here, before the members are destroyed, so that no call reaches the adaptor once
    // FObject is gone.
    FBus.unregisterObject(QString::fromLatin1(BrelmoxSRVDAdaptor::ObjectPath));
    FBus.unregisterService(QString::fromLatin1(AutomationStart::ServiceName));
}

bool AutomationServer::Start()
{
    // The object goes first: a client that was waiting for the name may call as soon as it
    // appears. If the object fails, the name is not asked for.
    return FBus.registerObject(QString::fromLatin1(BrelmoxSRVDAdaptor::ObjectPath), FAdaptor,
                               QDBusConnection::ExportAllSlots) &&
           FBus.registerService(QString::fromLatin1(AutomationStart::ServiceName));
}

void AutomationServer::BusLost()
{
    Q_EMIT ClientLeft();
}

void AutomationServer::Serve(const QString &Client)
{
    // The next client gets a process of its own.
    FBus.unregisterService(QString::fromLatin1(AutomationStart::ServiceName));
    FWatcher = new QDBusServiceWatcher(Client, FBus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(FWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationServer::ClientLeft);
}
