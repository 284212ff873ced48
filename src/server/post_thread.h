#pragma once

#include "server/order_server_client.h"
#include "server/order_server_protocol.h"

#include <QString>

#include <functional>

// One post of an order's result to one server. It keeps its given name, but
// the round runs Execute itself, once per server in order, on its thread.
class TPostThread {
public:
    TPostThread(QString Server, OrderServerForm Form, const ProxyParams &Proxy, const OrderServerLimit &Limit);
    OrderServerForm &DT() { return FDT; }
    // Posts the form and logs the server and its result, or the server and
    // the error; never raises. True when the server took it (result "ok").
    bool Execute(const std::function<void(const QString &)> &Log);

private:
    QString FServer;
    OrderServerForm FDT;
    OrderServerClient FIDHttp;
    OrderServerLimit FLimit;
};
