/*
 * Builds the request address of the dealer client list and turns the XML answer into records. The
 * two functions share no state, and fetching the answer between them is the caller's part. The
 * parser goes by nesting depth, so the names of the root and client elements do not matter.
 */
#include "catalogue/clients_list.h"

#include "catalogue/catalogue_errors.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamReader>

QUrl ClientsListUrl(const QString &UpdatesURL, const QString &Password)
{
    QString address = UpdatesURL;
    address.remove(u' ');
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!scheme.match(address).hasMatch())
        address.prepend(QStringLiteral("http://"));
    if (!address.endsWith(u'/'))
        address.append(u'/');
    QUrl url(address + QStringLiteral("get_updates_users/"));
    QUrlQuery query;
    // The query item has to be encoded already: a password "a&b" becomes "a%26b", otherwise its
    // "&" would split the query.
    query.addQueryItem(QStringLiteral("brelmox_psw"), QString::fromLatin1(QUrl::toPercentEncoding(Password)));
    url.setQuery(query);
    return url;
}

QList<DealerClient> ParseClientsList(const QByteArray &Answer)
{
    // The root's children are the clients; their children the fields.
    QXmlStreamReader reader(Answer);
    QList<DealerClient> clients;
    int depth = 0;
    QString field;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2)
                clients.append(DealerClient());
            else if (depth == 3)
                field = reader.name().toString().toLower();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces and is therefore appended. The depth test keeps
            // out the blanks between elements, because field still holds the last name after its
            // element has closed.
            if (depth == 3 && field == QLatin1String("clients_id"))
                clients.last().ID += reader.text();
            else if (depth == 3 && field == QLatin1String("clients_name"))
                clients.last().Name += reader.text();
            else if (depth == 3 && field == QLatin1String("regions_dsc"))
                clients.last().RegionDsc += reader.text();
            break;
        default:
            break;
        }
    }
    // The reader also reports its end on malformed input, so the error shows only here, and the
    // clients collected so far are discarded.
    if (reader.hasError())
        throw EConfigError(QStringLiteral("{Сервер дилерских обновлений вернул не список клиентов}"), {},
                           reader.errorString());
    return clients;
}
