/*
 * Supplies the addresses of the maker's services and decides whether they may be contacted. Each
 * address comes from the registry or falls back to a host under the maker's domain. Callers pass
 * the address to RequireConfiguredService or SkipUnconfiguredService before a request, and both
 * rely on IsPlaceholderAddress.
 */
#include "data/settings/maintenance_settings.h"

#include "foundation/lang/translation.h"
#include "foundation/utils/maker_links.h"
#include "foundation/utils/registry.h"
#include "platform/errors.h"

#include <QDebug>
#include <QUrl>

namespace {

// Source text for the translation layer; %s takes the name of the setting, so the user learns
// which one to fill in.
const QString UnconfiguredService = QStringLiteral("{Служба не настроена: задайте её адрес в настройке %s}");

QString Setting(const QString &Name, const QString &Default)
{
    const QString stored =
        LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"), Name).trimmed();
    // A value of blanks only is empty after trimming and gives the default, just like a missing
    // one.
    return stored.isEmpty() ? Default : stored;
}

// A host under the placeholder domain.
QString PlaceholderHost(const QString &Name)
{
    return Name + QLatin1Char('.') + MakerDomain();
}

} // namespace

QStringList OrderServers()
{
    return {Setting(MakerServiceSetting::OrderServer1, PlaceholderHost(QStringLiteral("orders"))),
            Setting(MakerServiceSetting::OrderServer2, PlaceholderHost(QStringLiteral("orders2")))};
}

QString OrderServerSetting(int Slot)
{
    // Every slot other than 0 gives the second server's setting.
    return Slot == 0 ? MakerServiceSetting::OrderServer1 : MakerServiceSetting::OrderServer2;
}

QString FirstUpdatesHost()
{
    return Setting(MakerServiceSetting::UpdatesHost1, PlaceholderHost(QStringLiteral("updates")));
}

QString SecondUpdatesHost()
{
    return Setting(MakerServiceSetting::UpdatesHost2, PlaceholderHost(QStringLiteral("updates2")));
}

QString UpdatesDomain()
{
    return Setting(MakerServiceSetting::UpdatesDomain, MakerDomain());
}

QString InfoServiceAddress()
{
    return Setting(MakerServiceSetting::InfoService, QStringLiteral("http://") + PlaceholderHost(QStringLiteral("info")));
}

QString TranslationServiceAddress()
{
    return Setting(MakerServiceSetting::TranslationService,
                   QStringLiteral("http://") + PlaceholderHost(QStringLiteral("translate")));
}

QString HelpSiteAddress()
{
    return Setting(MakerServiceSetting::HelpSite, MakerSite());
}

bool IsPlaceholderAddress(const QString &Address)
{
    QString address = Address.trimmed();
    // Without a scheme, QUrl would read the part before the colon of "host:8080" as the scheme and
    // find no host, so a configured address would pass for a placeholder.
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    const QString host = QUrl(address).host();
    const QString domain = MakerDomain();
    // The dot before the domain matters: "updates." plus the domain is a placeholder, while a
    // longer name that merely ends in the same letters is not.
    return host.isEmpty() || host.compare(domain, Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

void RequireConfiguredService(const QString &Address, const QString &Setting)
{
    if (IsPlaceholderAddress(Address))
        throw Exception(UnconfiguredService, {Setting});
}

bool SkipUnconfiguredService(const QString &Address, const QString &Setting)
{
    if (!IsPlaceholderAddress(Address))
        return false;
    qInfo().noquote() << "Brelmox: no request to" << Address << "sent: the setting" << Setting << "is not configured";
    return true;
}

QString UnconfiguredServiceText(const QString &Setting)
{
    return FillPlaceholders(TranslateText(UnconfiguredService), {Setting});
}
