#pragma once

#include <QString>
#include <QStringList>

class ScriptHttpClient;
struct ScriptHttpReply;

// Where the outside SMS gateway lives: items "SmsGateway"/"Namespace" and
// "SmsGateway"/"Endpoint" of the global configuration document.
struct SmsGatewayAddress {
    QString Namespace;
    QString Endpoint;
};

SmsGatewayAddress ConfiguredSmsGateway();

// The gateway's SOAP service (document style, UTF-8, SOAP action = the
// namespace + "/" + the operation). Calls block; the session cookie the
// gateway sets at Auth goes with the next call of the same client. A SOAP
// fault, an error status or an answer without the result element raises
// Exception with the gateway's text.
class SmsGatewayService {
public:
    // An address without namespace or endpoint raises Exception.
    SmsGatewayService(ScriptHttpClient &Client, SmsGatewayAddress Address);

    QString Auth(const QString &Login, const QString &Password);
    QStringList SendSMS(const QString &Sender, const QString &Destination, const QString &Text,
                        const QString &Wappush);

private:
    // The result element's text children named Item (ArrayOfString), or its
    // own text when Item is empty.
    QStringList Call(const QString &Operation, const QList<std::pair<QString, QString>> &Parameters,
                     const QString &Item);

    ScriptHttpClient &FClient;
    SmsGatewayAddress FAddress;
};

// The values of the gateway's answer to an operation: the result element's
// text children named Item, or its own text when Item is empty; raises as
// the service's calls do.
QStringList SmsGatewayValues(const ScriptHttpReply &Reply, const QString &Operation, const QString &Item);

// Auth, then SendSMS, as a script calls the gateway.
QStringList TurboSMS_SendSMS(ScriptHttpClient &Client, const SmsGatewayAddress &Address, const QString &Login,
                             const QString &Password, const QString &Sender, const QString &Destination,
                             const QString &Text, const QString &Wappush);
