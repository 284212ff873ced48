/*
 * Converts between the picker's address text, the extra fields in it and the map service's URLs.
 * Compose appends the ", name value" parts that TakeField cuts out again, while FindUrl and
 * PlaceFromUrl translate the bracketed coordinates to and from the "/@" form of a place URL.
 */
#include "offers/map_address.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString PlacePath = QStringLiteral("maps/place/");

// The decoded text of a percent-encoded address; false when a "%" is not
// followed by two hex digits or the bytes are no UTF-8.
bool PercentDecoded(const QString &Text, QString &Decoded)
{
    // Rejected before decoding, as fromPercentEncoding reports no error: "50%25" passes, "50%2"
    // does not.
    static const QRegularExpression broken(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (broken.match(Text).hasMatch())
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    Decoded = utf8(QByteArray::fromPercentEncoding(Text.toUtf8()));
    return !utf8.hasError();
}

} // namespace

MapAddress::MapAddress(const QString &BaseUrl, const QStringList &FieldNames)
    : FBase(BaseUrl)
    , FFields(FieldNames.mid(0, MaxFields))
{
    while (FBase.endsWith(QLatin1Char('/')))
        FBase.chop(1);
}

bool MapAddress::TakeField(QString &Address, const QString &Name, QString &Value)
{
    // With Name "floor", "Main St, floor 3, flat 7" gives the value "3" and leaves "Main St, flat
    // 7".
    const QString marker = QStringLiteral(", ") + Name + QLatin1Char(' ');
    const int at = Address.indexOf(marker);
    if (at < 0)
        return false;
    const int start = at + int(marker.size());
    const int comma = Address.indexOf(QLatin1Char(','), start);
    Value = Address.mid(start, comma < 0 ? -1 : comma - start);
    Address.replace(marker + Value, QString());
    return true;
}

QString MapAddress::Compose(const QString &Address, const QStringList &Values) const
{
    QString text = Address;
    for (int i = 0; i < FFields.size(); ++i) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        // A field without an entry in Values is still written, as its name and a space.
        text += FFields[i] + QLatin1Char(' ') + Values.value(i);
    }
    return text;
}

QUrl MapAddress::StartUrl() const
{
    return QUrl(FBase + QStringLiteral("/maps"));
}

QUrl MapAddress::FindUrl(const QString &Address) const
{
    const int open = Address.indexOf(QLatin1Char('['));
    const int close = open < 0 ? -1 : Address.indexOf(QLatin1Char(']'), open);
    if (close < 0)
        return QUrl(FBase + QStringLiteral("/maps/search/") + Address);
    // Drops the space before the bracket; the max matters when the bracket comes first, since
    // left(-1) would return the whole text. "P [50.45, 30.52]" ends in
    // "/maps/place/P/@50.45,30.52".
    const QString place = Address.left(std::max(0, open - 1));
    QString coordinates = Address.mid(open + 1, close - open - 1);
    coordinates.remove(QLatin1Char(' '));
    return QUrl(FBase + QStringLiteral("/maps/place/") + place + QStringLiteral("/@") + coordinates);
}

bool MapAddress::PlaceFromUrl(const QString &Url, QString &Address)
{
    QString text;
    if (!PercentDecoded(Url, text))
        return false;
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    const int at = text.indexOf(PlacePath);
    if (at < 0)
        return false;
    const int start = at + int(PlacePath.size());
    const int slash = text.indexOf(QLatin1Char('/'), start);
    const QString place = text.mid(start, slash < 0 ? -1 : slash - start);
    const int position = slash < 0 ? -1 : text.indexOf(QStringLiteral("/@"), slash);
    if (position < 0) {
        Address = place;
        return true;
    }
    const QStringList parts = text.mid(position + 2).split(QLatin1Char(','));
    // "maps/place/Kyiv/@50.45,30.52,12z" gives "Kyiv [50.45, 30.52]"; the section call cuts a path
    // that directly follows the longitude.
    Address = place + QStringLiteral(" [") + parts.value(0) + QStringLiteral(", ") + parts.value(1).section(QLatin1Char('/'), 0, 0) +
              QLatin1Char(']');
    return true;
}
