#pragma once

#include "data/settings/client_folders.h"

#include <QString>
#include <QStringList>

// Addresses of the maker's services (the clients folder is the data layer's),
// registry values under the program's key ("Software\Qel\Brelmox", current
// user) so that an installation, or a test, can point them elsewhere:
//   "OrderServer1", "OrderServer2"  hosts that take published updates
//   "UpdatesHost1", "UpdatesHost2"  the update service's hosts
//   "UpdatesDomain"                 the maker's bare domain name
//   "InfoService"                   the information service's address
//   "TranslationService"            the machine-translation service's address

// The two order-server hosts, first then second.
QStringList OrderServers();
// The update service's first and second hosts (addresses without scheme).
QString FirstUpdatesHost();
QString SecondUpdatesHost();
QString UpdatesDomain();
// The information service's base address (scheme and host).
QString InfoServiceAddress();
// The translation service's base address (scheme and host).
QString TranslationServiceAddress();
