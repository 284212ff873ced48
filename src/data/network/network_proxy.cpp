/*
 * Turns the proxy record of the settings into a QNetworkProxy for HTTP, which carries the account
 * only when BasicAuthentication is set.
 */
#include "data/network/network_proxy.h"

#include "data/settings/proxy_settings.h"

QNetworkProxy NetworkProxy(const ProxyParams &Proxy)
{
    if (Proxy.ProxyServer.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, Proxy.ProxyServer, quint16(Proxy.ProxyPort));
    if (Proxy.BasicAuthentication) {
        proxy.setUser(Proxy.ProxyUsername);
        proxy.setPassword(Proxy.ProxyPassword);
    }
    return proxy;
}
