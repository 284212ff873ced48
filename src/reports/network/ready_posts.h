#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class ScriptHttpClient;

// The company's readiness endpoint of the user configuration ("Ready"):
// host name and path without scheme, and its account.
struct ReadyEndpoint {
    QString Host;
    QString User;
    QString Password;
};

// Read at each use, so a changed configuration counts at once; empty without
// a session.
ReadyEndpoint UserReadyEndpoint();

// Multipart posts to web endpoints, each returning the answer's body as text.
// An endpoint that cannot be reached or answers with an error status raises;
// so does a post to the endpoint's host when none is set, before anything
// is sent.

// "usr", "psw", the data as the file part "s" and the action "a" as
// binary octets, to "http://" + Host. An empty host is the endpoint's; an
// empty user takes the endpoint's user and password.
QString HttpPut(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, QString Host, QString User,
                QString Password, const QString &Action, const QByteArray &Data);
// The text S in windows-1251 as "s" with action "put", to the endpoint's host.
QString StoreReadyDataToSite(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, const QString &S);
// The readiness list of the orders window: the list's text posted as
// StoreReadyDataToSite does to the endpoint's "/ready.php"; the answer
// replaces the list's lines and is returned.
QString StoreReadyList(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, QStringList &List);
// "user" and "psw" of the endpoint unless the address carries its own
// ("USER=", "PSW=" in any case), then "data" and, when Stream is given,
// "data_pdf": each zlib-compressed at the highest level and written as
// Base64 in one line (Data as UTF-8 before compression).
QString PostData(ScriptHttpClient &Client, const ReadyEndpoint &Endpoint, const QString &Url, const QString &Data,
                 const QByteArray *Stream);

// Writes Buffer in the ANSI code page followed by one zero byte to the
// fiscal-printer server at Address:Port and closes; nothing is read back.
// Connecting and writing each wait at most 60 s; a failure raises.
void SendBufferToFPServer(const QString &Address, quint16 Port, const QString &Buffer);
