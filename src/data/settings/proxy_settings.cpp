/*
 * Turns the stored connection settings of the user into proxy parameters. The block is read from
 * the personal database, decoded by LoadConfigBlock and then picked apart item by item; each early
 * return leaves the defaults, a direct connection.
 */
#include "data/settings/proxy_settings.h"

#include "data/brsrv.h"
#include "data/settings/config_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

namespace {

constexpr int DefaultProxyPort = 80;

// An entry whose reading raises an exception counts as type 0, which the caller treats as a direct
// connection.
int ConnectionType(TXMLItem &connection)
{
    try {
        return connection.NamedItem(QStringLiteral("ConnectionType"))->AsInteger();
    } catch (const Exception &) {
        return 0;
    }
}

} // namespace

void ApplyProxySettings(TBRSRV &Module, ProxyParams &Proxy)
{
    const QVariant block =
        FbSelectValue(Module.IBTransactionU(), QStringLiteral("select b1 from userconfigu where id = 0"));
    TECXMLParser document;
    const bool readable = LoadConfigBlock(document, block.toByteArray(), ConfigStartKey, ConfigMultKey, ConfigKey) ==
                          ConfigBlobResult::Loaded;

    // The reset comes before the first return, so no values of an earlier call survive.
    Proxy = ProxyParams();
    if (!readable)
        return;
    TXMLItem &connection = *document.Root()->NamedItem(QStringLiteral("InternetConnection"));
    const int type = ConnectionType(connection);
    if (type != 1 && type != 2)
        return;
    const QString server = connection.NamedItem(QStringLiteral("ProxyServer"))->Text();
    const qsizetype colon = server.indexOf(QLatin1Char(':'));
    // Without a colon the index is -1 and left() returns the whole text. "proxy:3128" gives
    // "proxy" and 3128; "proxy" and "proxy:99999" both keep port 80.
    Proxy.ProxyServer = server.left(colon);
    Proxy.ProxyPort = DefaultProxyPort;
    if (colon >= 0) {
        bool ok = false;
        const int port = server.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            Proxy.ProxyPort = port;
    }
    if (type == 2) {
        Proxy.BasicAuthentication = true;
        Proxy.ProxyUsername = connection.NamedItem(QStringLiteral("ProxyUser"))->Text();
        Proxy.ProxyPassword = connection.NamedItem(QStringLiteral("ProxyPassword"))->Text();
    }
}
