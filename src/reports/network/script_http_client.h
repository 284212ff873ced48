#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <utility>

class QHttpMultiPart;
struct ProxyParams;

// What a server answered: the HTTP status, the body and its content type.
struct ScriptHttpReply {
    int Status = 0;
    QByteArray Body;
    QByteArray ContentType;

    // The body decoded by the charset its content type names, else as UTF-8.
    QString Text() const;
};

// The report host's HTTP client for script functions: Accept
// "text/html, */*", user agent "Brelmox", the proxy of the user's
// connection settings. Each call blocks in a local event loop until the
// answer is in; cookies a server sets are sent back on the next call, so a
// session opened by one call serves the next. A request that does not reach
// the server raises Exception with Qt's message, the address named without
// its account.
class ScriptHttpClient {
public:
    ScriptHttpClient();

    // An empty server is a direct connection.
    void SetProxy(const ProxyParams &Proxy);
    // The proxy of the user configuration when the session has a database,
    // else a direct connection.
    void ApplyUserProxy();

    // Posts the form; an answer of status 400 or above raises Exception
    // naming the status.
    ScriptHttpReply PostForm(const QUrl &Url, QHttpMultiPart &Form);
    // Posts Body with the given headers and hands back any answer the
    // server gave, error statuses included.
    ScriptHttpReply Post(const QUrl &Url, const QByteArray &Body,
                         const QList<std::pair<QByteArray, QByteArray>> &Headers);

private:
    ScriptHttpReply Send(const QUrl &Url, QHttpMultiPart *Form, const QByteArray &Body,
                         const QList<std::pair<QByteArray, QByteArray>> &Headers);

    QNetworkAccessManager FManager;
};

// The address as a message may show it: no account and no query.
QString ScriptUrlForMessages(const QUrl &Url);
