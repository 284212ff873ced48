// Texts of an offer's fields with characters up to the blank: written as
// references, they come back from the file as they were.

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_file.h"

#include <gtest/gtest.h>

TEST(OfferFileTexts, ControlCharactersAndEdgeBlanksComeBackAsWritten)
{
    const QString texts[] = {
        QStringLiteral("\t"),
        QString(QChar(0)) + QStringLiteral("\x01\x1f"),
        QStringLiteral(" "),
        QStringLiteral("   "),
        QStringLiteral("  Окна  "),
        QStringLiteral("\tул. Южная, 5\t"),
        QStringLiteral("\r\nстрока\r\n"),
        QStringLiteral("a\tb c"),
    };
    TECXMLParser written;
    written.Root()->SetName(QStringLiteral("BrelmoxOffer"));
    TXMLItem *fields = written.Root()->NamedItem(QStringLiteral("OfferFields"));
    for (const QString &text : texts)
        fields->New(QStringLiteral("ZREM"))->SetText(text);

    const OfferFile::Received received = OfferFile::Split(OfferFile::Image(CompressBytes(written.SaveToBytes())));
    ASSERT_FALSE(received.CheckFails());
    TECXMLParser read;
    OfferFile::ReadDocument(received.Payload, read);
    TXMLItem *readFields = read.Root()->NamedItem(QStringLiteral("OfferFields"));
    ASSERT_EQ(readFields->Count(), int(std::size(texts)));
    for (int i = 0; i < readFields->Count(); ++i)
        EXPECT_EQ(readFields->SubItems(i)->Text(), texts[i]) << i;

    // the references go only where the reader would drop a character
    EXPECT_TRUE(written.SaveToBytes().contains("<ZREM>&#32; Окна &#32;</ZREM>"));
    EXPECT_TRUE(written.SaveToBytes().contains("<ZREM>a&#9;b c</ZREM>"));
}
