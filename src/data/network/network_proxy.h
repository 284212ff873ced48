#pragma once

#include <QNetworkProxy>

struct ProxyParams;

// The proxy the settings name, or none when they name no server.
QNetworkProxy NetworkProxy(const ProxyParams &Proxy);
