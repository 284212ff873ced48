#pragma once

#include "data/settings/client_folders.h"

#include <QString>
#include <QStringList>

// Addresses of the maker's services (the clients folder is the data layer's),
// registry values under the program's key ("Software\Qel\Brelmox", current
// user) so that an installation, or a test, can point them elsewhere. Their
// defaults stand under the maker's placeholder domain (MakerDomain()): until
// a value is set, nothing is sent to them.
namespace MakerServiceSetting {
// Hosts that take published updates and serve the order server worker.
inline const QString OrderServer1 = QStringLiteral("OrderServer1");
inline const QString OrderServer2 = QStringLiteral("OrderServer2");
// The update service's hosts.
inline const QString UpdatesHost1 = QStringLiteral("UpdatesHost1");
inline const QString UpdatesHost2 = QStringLiteral("UpdatesHost2");
// The maker's bare domain name: an update address equal to it means the
// first update host.
inline const QString UpdatesDomain = QStringLiteral("UpdatesDomain");
// The information service's and the machine-translation service's addresses.
inline const QString InfoService = QStringLiteral("InfoService");
inline const QString TranslationService = QStringLiteral("TranslationService");
// The documentation site that help files are downloaded from.
inline const QString HelpSite = QStringLiteral("HelpSite");
} // namespace MakerServiceSetting

// The two order-server hosts, first then second.
QStringList OrderServers();
// The setting of the order server of slot 0 or 1.
QString OrderServerSetting(int Slot);
// The update service's first and second hosts (addresses without scheme).
QString FirstUpdatesHost();
QString SecondUpdatesHost();
QString UpdatesDomain();
// The information service's base address (scheme and host).
QString InfoServiceAddress();
// The translation service's base address (scheme and host).
QString TranslationServiceAddress();
// The documentation site, the maker's site unless set.
QString HelpSiteAddress();

// Whether Address (a host, "host:port" or a URL) names no host or one under
// the placeholder domain: nobody configured it.
bool IsPlaceholderAddress(const QString &Address);
// For a request a user starts: raises Exception, saying that the service is
// not configured and which setting holds its address, when Address is a
// placeholder.
void RequireConfiguredService(const QString &Address, const QString &Setting);
// For a request the program makes by itself: true, with one line in the
// program's log, when Address is a placeholder and the request is skipped.
bool SkipUnconfiguredService(const QString &Address, const QString &Setting);
// The user's text of a service that is not configured.
QString UnconfiguredServiceText(const QString &Setting);
