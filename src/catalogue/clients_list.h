#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The dealer client list of the dealer update server.

// The list's address: the server's address without blanks, with "http://"
// before an address that names no scheme and a closing "/", followed by the
// list's page with the synchronisation password.
QUrl ClientsListUrl(const QString &UpdatesURL, const QString &Password);

struct DealerClient {
    QString ID;
    QString Name;
    QString RegionDsc;
};

// The clients of the server's answer (UTF-8 XML), one a child of the root;
// an answer that is no XML document raises EConfigError.
QList<DealerClient> ParseClientsList(const QByteArray &Answer);
