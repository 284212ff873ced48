#include "data/settings/maintenance_settings.h"

#include "foundation/utils/registry.h"

namespace {

QString Setting(const QString &Name, const QString &Default)
{
    const QString stored =
        LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"), Name).trimmed();
    return stored.isEmpty() ? Default : stored;
}

} // namespace

QStringList OrderServers()
{
    return {Setting(QStringLiteral("OrderServer1"), QStringLiteral("orders.brelmox.com")),
            Setting(QStringLiteral("OrderServer2"), QStringLiteral("orders2.brelmox.com"))};
}

QString FirstUpdatesHost()
{
    return Setting(QStringLiteral("UpdatesHost1"), QStringLiteral("updates.brelmox.com"));
}

QString SecondUpdatesHost()
{
    return Setting(QStringLiteral("UpdatesHost2"), QStringLiteral("updates2.brelmox.com"));
}

QString UpdatesDomain()
{
    return Setting(QStringLiteral("UpdatesDomain"), QStringLiteral("brelmox.com"));
}

QString InfoServiceAddress()
{
    return Setting(QStringLiteral("InfoService"), QStringLiteral("http://info.brelmox.com"));
}

QString TranslationServiceAddress()
{
    return Setting(QStringLiteral("TranslationService"), QStringLiteral("http://translate.brelmox.com"));
}
