#pragma once

#include <QString>

class TBRSRV;

// The proxy of an HTTP client as the user's stored connection settings give
// it; the network layer turns it into its own proxy object.
struct ProxyParams {
    QString ProxyServer;
    int ProxyPort = 0;
    bool BasicAuthentication = false;
    QString ProxyUsername;
    QString ProxyPassword;
};

// Resets the proxy and sets it from "InternetConnection" of the user's
// configuration document as stored in the personal database (unsaved
// changes in memory do not count): connection type 1 is a proxy at
// "ProxyServer" (host, optionally ":" and a port, else 80), type 2 the same
// with basic authentication by "ProxyUser" and "ProxyPassword"; any other
// type, or a document that cannot be read, is a direct connection.
void ApplyProxySettings(TBRSRV &Module, ProxyParams &Proxy);
