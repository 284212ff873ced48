/*
 * Holds one XML document for the whole program and fills its fixed maps at the first request. One
 * map gives the generator of a list, the other the offers column that refers to it. Later calls
 * return the same document with whatever has been added since.
 */
#include "data/dm/session_cache.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

namespace {

void FillStartItems(TXMLItem &root)
{
    // Each list's generator is named after the list.
    TXMLItem *generators = root.NamedItem(QStringLiteral("Generators"));
    QStringList lists = {QStringLiteral("directions"), QStringLiteral("mans"),
                         QStringLiteral("makers"),     QStringLiteral("managers"),
                         QStringLiteral("shift"),      QStringLiteral("drivers"),
                         QStringLiteral("automobils"), QStringLiteral("OstConstructions"),
                         QStringLiteral("OstPanes"),   QStringLiteral("Stock1Dim")};
    // Adds UList1 to UList9, which makes 19 lists with the ten above.
    for (int n = 1; n <= 9; ++n)
        lists << QStringLiteral("UList") + QString::number(n);
    for (const QString &list : lists)
        generators->NamedItem(list)->SetText(list);
    // The offers column that refers to each of these lists.
    TXMLItem *fields = root.NamedItem(QStringLiteral("OfferListFields"));
    const std::pair<const char *, const char *> references[] = {{"directions", "DirectID"},
                                                                {"mans", "manid"},
                                                                {"makers", "makerid"},
                                                                {"managers", "managerid"},
                                                                {"shift", "ShiftID"}};
    for (const auto &[list, column] : references)
        fields->NamedItem(QString::fromLatin1(list))->SetText(QString::fromLatin1(column));
}

} // namespace

TECXMLParser &SessionCacheDoc()
{
    static TECXMLParser document;
    // A second static lets the filling run once, after the document exists; later calls skip it
    // and so do not overwrite entries changed in the meantime.
    static const bool filled = [] {
        FillStartItems(*document.Root());
        return true;
    }();
    Q_UNUSED(filled);
    return document;
}
