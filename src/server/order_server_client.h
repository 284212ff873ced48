#pragma once

#include "data/network/http_exchange.h"
#include "server/order_server_protocol.h"

struct ProxyParams;

// The worker's HTTP client: user agent "Brelmox", the time and answer bound
// of the request's kind, forms of OrderServerForm fields.
class OrderServerClient {
public:
    OrderServerClient();
    void SetProxy(const ProxyParams &Proxy) { FHttp.SetProxy(Proxy); }
    // Posts the form to the host's "index.php"; raises when no whole HTTP
    // answer came (no connection, out of time, past its bound), else returns
    // the answer whatever its status. With a sink the body goes there, and a
    // body the sink did not take whole raises too.
    HttpAnswer Post(const QString &Host, const OrderServerForm &Form, const OrderServerLimit &Limit = {},
                    QIODevice *Sink = nullptr);

private:
    HttpExchange FHttp;
};
