/*
 * Checks a whole offer against a stored XML file and returns the differences as texts. The offer's
 * document and its text table are copied into one tree, texts with blanks at their ends are
 * quoted, and the result is compared with the golden tree child by child. Working on a copy keeps
 * the panel's own document unquoted. When there are differences, the tree is also saved to disk.
 */
#include "offer_golden_support.h"

#include "common/test_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "pricing/offer/offer_text_table.h"
#include "pricing/pricing_panel.h"

#include <algorithm>

namespace {

void CompareItems(const TXMLItem *Expected, const TXMLItem *Actual, const QString &Path, QStringList &Differences)
{
    // A * with no children accepts the whole subtree below it; a * with children waives the text
    // alone, and its children are still compared.
    const bool any = Expected->Text() == QStringLiteral("*");
    if (!any && Expected->Text() != Actual->Text())
        Differences << QStringLiteral("%1: \"%2\" instead of \"%3\"").arg(Path, Actual->Text(), Expected->Text());
    if (any && Expected->Count() == 0)
        return;
    if (Expected->Count() != Actual->Count())
        Differences << QStringLiteral("%1: %2 children instead of %3").arg(Path).arg(Actual->Count()).arg(Expected->Count());
    // Unequal counts are already reported, and the pairs present on both sides are compared all
    // the same. Pairing is by position, so one inserted element can also make its later siblings
    // show up as out of place.
    for (int i = 0; i < std::min(Expected->Count(), Actual->Count()); ++i) {
        const TXMLItem *expected = Expected->SubItems(i);
        const TXMLItem *actual = Actual->SubItems(i);
        const QString path = Path + QLatin1Char('/') + expected->Name();
        if (expected->Name() != actual->Name())
            Differences << QStringLiteral("%1: %2 in its place").arg(path, actual->Name());
        else
            CompareItems(expected, actual, path, Differences);
    }
}

// Texts with a blank at either end quoted, as the golden files write them.
void QuoteBlanks(TXMLItem *Item)
{
    const QString text = Item->Text();
    // The empty text is ruled out first because front and back need at least one character.
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        Item->SetText(QLatin1Char('"') + text + QLatin1Char('"'));
    for (int i = 0; i < Item->Count(); ++i)
        QuoteBlanks(Item->SubItems(i));
}

// Rows R0.. of the cells C0 .. C8, then the trailer of column 7, T0 .. T36.
void TableAsItem(const OfferTextTable &Table, TXMLItem *Item)
{
    for (int row = 0; row < Table.RowCount(); ++row) {
        TXMLItem *cells = Item->New(QStringLiteral("R%1").arg(row));
        for (int column = 0; column < OfferTextTable::RowCells; ++column)
            cells->New(QStringLiteral("C%1").arg(column))->SetText(Table.Cell(column, row));
    }
    // The trailer has a fixed number of cells, written even when the table has no rows.
    TXMLItem *trailer = Item->New(QStringLiteral("Trailer"));
    for (int k = 0; k < OfferTextTable::TrailerRows; ++k)
        trailer->New(QStringLiteral("T%1").arg(k))->SetText(Table.TrailerCell(k));
}

} // namespace

QStringList CompareOfferWithGolden(PricingPanel &Panel, const QString &Golden)
{
    TECXMLParser expected;
    expected.LoadFromFile(FixturePath(QStringLiteral("pricing/") + Golden + QStringLiteral(".xml")));
    TECXMLParser actual;
    TXMLItem *offer = actual.Root();
    offer->SetName(QStringLiteral("Offer"));
    offer->New(QStringLiteral("CONSTROFFER"))->CopyFrom(Panel.Offer.ConstrOfferDoc.Root());
    TableAsItem(Panel.Offer.TextTable, offer->New(QStringLiteral("Table")));
    QuoteBlanks(offer);
    QStringList differences;
    CompareItems(expected.Root(), actual.Root(), Golden, differences);
    if (!differences.isEmpty())
        actual.SaveToFile(Golden + QStringLiteral(".actual.xml"));
    return differences;
}
