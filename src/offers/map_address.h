#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The address text of the map picker: a place, optionally its coordinates
// in brackets ("P [50.45, 30.52]"), then ", " + name + " " + value for each
// extra address field (entrance, floor ...). Also the map service's
// addresses for a search, a place and the start page, and the place read
// back from the address the browser shows.
class MapAddress {
public:
    static constexpr int MaxFields = 5;

    // BaseUrl: the map service ("https://host"); FieldNames: the extra
    // fields, of which the first MaxFields are used.
    MapAddress(const QString &BaseUrl, const QStringList &FieldNames);

    const QStringList &Fields() const { return FFields; }

    // Takes the value of field Name out of Address (up to the next comma),
    // removing every ", Name value" it holds; false when it has none.
    static bool TakeField(QString &Address, const QString &Name, QString &Value);
    // Address followed by each field with its value (Values by field).
    QString Compose(const QString &Address, const QStringList &Values) const;

    QUrl StartUrl() const;
    // The place with its coordinates when Address has "[...]", else a search.
    QUrl FindUrl(const QString &Address) const;
    // The place and coordinates of a place address as the browser shows it
    // ("maps/place/NAME/@LAT,LON,ZOOM"); false for any other address or one
    // whose percent-encoding is broken.
    static bool PlaceFromUrl(const QString &Url, QString &Address);

private:
    QString FBase;
    QStringList FFields;
};
