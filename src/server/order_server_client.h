#pragma once

#include "data/network/http_exchange.h"
#include "server/order_server_protocol.h"

struct ProxyParams;

// The worker's HTTP client: user agent "Brelmox", time-outs of 5000 ms
// unless a transfer asks for more, forms of OrderServerForm fields.
class OrderServerClient {
public:
    OrderServerClient();
    void SetProxy(const ProxyParams &Proxy) { FHttp.SetProxy(Proxy); }
    // Posts the form to the host's "index.php" with that time-out; raises
    // when no HTTP answer came (no connection, time-out), else returns the
    // answer whatever its status.
    HttpAnswer Post(const QString &Host, const OrderServerForm &Form, int Timeout = OrderServerTimeout);

private:
    HttpExchange FHttp;
};
