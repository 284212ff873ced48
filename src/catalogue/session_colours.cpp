/*
 * Reads the order colours out of the session cache's XML document. The list is built anew on each
 * call, and the search by ID goes through that same list.
 */
#include "catalogue/session_colours.h"

#include "data/dm/session_cache.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

namespace {

// A child's text without creating the child.
QString Text(const TXMLItem &Item, const QString &Name)
{
    const int at = Item.IndexOfName(Name);
    return at < 0 ? QString() : Item.SubItems(at)->Text();
}

} // namespace

QList<SessionColour> SessionColours()
{
    QList<SessionColour> colours;
    const TXMLItem &root = *SessionCacheDoc().Root();
    const int at = root.IndexOfName(QStringLiteral("Colors"));
    // A cache without the "Colors" node gives an empty list, not an error.
    if (at < 0)
        return colours;
    const TXMLItem &list = *root.SubItems(at);
    for (int i = 0; i < list.Count(); ++i) {
        const TXMLItem &item = *list.SubItems(i);
        // A missing or non-numeric child reads as 0, or as an empty name.
        colours.append({Text(item, QStringLiteral("ID")).toInt(), Text(item, QStringLiteral("NAME")),
                        Text(item, QStringLiteral("FC")).toInt(), Text(item, QStringLiteral("BC")).toInt()});
    }
    return colours;
}

std::optional<SessionColour> FindSessionColour(int ID)
{
    if (ID < 1)
        return std::nullopt;
    // With a repeated ID the first in cache order wins.
    for (const SessionColour &colour : SessionColours()) {
        if (colour.ID == ID)
            return colour;
    }
    return std::nullopt;
}
