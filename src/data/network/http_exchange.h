#pragma once

#include "data/network/http_wire.h"
#include "foundation/xml/xml_text_form.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

#include <functional>

class QHttpMultiPart;
class QIODevice;
class TECXMLParser;
struct ProxyParams;

// One answer of the web services: the HTTP status (0 when none came or the
// answer broke off before its end), the
// length the answer announced (-1 when none), the body, the file name that
// Content-Disposition gives after its first "=" and, for a failed request,
// a message that names the address without its account. Cut tells an answer
// that the client broke off (past its bound or its time, a redirect it does
// not follow, or the program told to end): its body is empty whatever its
// status.
struct HttpAnswer {
    int Status = 0;
    qint64 Length = -1;
    QByteArray Body;
    QString Disposition;
    QString Error;
    bool Cut = false;
    bool Ok() const { return Error.isEmpty(); }
};

// The program's blocking HTTP client (help downloads, updates, the maker's
// services): each request waits in a local event loop, so the program's
// windows keep painting. Each request has a connection of its own, closed
// when it ends, and every part of its answer before the body is bounded
// (HttpWireReply). It follows a few redirects itself, each to the same
// scheme or from http to https, with the request's verb and whole form; a
// post only to its own host and port, or to that host's https.
class HttpExchange {
public:
    // Fills the form of a post; called once for each redirect it takes, so
    // that every request carries the whole form and owns it while it lasts.
    using FormFiller = std::function<void(QHttpMultiPart &Form)>;

    HttpExchange();

    // Empty keeps the client's own user agent.
    void SetUserAgent(const QString &Agent) { FUserAgent = Agent; }
    // Connect and transfer time-out in milliseconds, counting silence only; 0
    // for none.
    void SetTimeout(int Milliseconds) { FTimeout = Milliseconds; }
    // The time a whole request may take in milliseconds, however its answer
    // trickles in and its redirects included; 0 for none.
    void SetTotalTimeout(int Milliseconds) { FTotalTimeout = Milliseconds; }
    // An answer longer than this many bytes is broken off as soon as the
    // length it announces or the bytes received pass it; 0 for no bound.
    void SetMaxBytes(qint64 Bytes) { FMaxBytes = Bytes; }
    // The proxy record of the user's connection settings; an empty server
    // is a direct connection.
    void SetProxy(const ProxyParams &Proxy);

    // Bytes so far and the expected total (-1 when unknown) of a download.
    std::function<void(qint64 Received, qint64 Total)> Progress;

    HttpAnswer Head(const QUrl &Url);
    // With a sink the body goes there as it arrives and Body stays empty.
    HttpAnswer Get(const QUrl &Url, QIODevice *Sink = nullptr);
    HttpAnswer Post(const QUrl &Url, const FormFiller &Fill, QIODevice *Sink = nullptr);

private:
    enum class Verb { Head, Get, Post };
    HttpAnswer Send(Verb Kind, const QUrl &Url, const FormFiller *Fill, QIODevice *Sink);
    // One request; Redirect is set to the absolute address of a redirect
    // that the answer asks for.
    HttpAnswer Transfer(Verb Kind, const QUrl &Url, const FormFiller *Fill, QIODevice *Sink,
                        const QDeadlineTimer &Deadline, QUrl &Redirect);

    HttpWireManager FManager;
    QString FUserAgent;
    int FTimeout = 0;
    int FTotalTimeout = 0;
    qint64 FMaxBytes = 0;
};

// The address as logs and messages may show it: no user, no password and
// no query (the update service takes the account in the query).
QString UrlForMessages(const QUrl &Url);

// "http://" in front of an address without a scheme; an address that has
// one ("https://" included) stays as given.
QString WithHttpScheme(const QString &Address);

// Loads a service's XML answer, UTF-8 unless its declaration names the
// ANSI code page; an answer past the bounds of XML from outside raises
// EConvertError before anything is built.
void LoadReplyDocument(TECXMLParser &Document, const QByteArray &Body, const XMLTextBounds &Bounds = {});

// The answer's XML element of that name: the root itself when it has that
// name, else the root's first child of that name; empty when there is none.
// A body that is not XML raises.
QString ReplyElement(const QByteArray &Body, const QString &Name);
