/*
 * Tests the reading and writing of offer exchange files and of the older files handled by ReadBro.
 * An exchange image is a four-byte check followed by a payload: Image puts the check in front,
 * Split takes it off and judges it, and ReadDocument turns the payload, zlib-compressed or plain
 * XML, into an element tree. The tests follow that path with built documents and fixture files,
 * then feed it damaged, oversized or out-of-range input and expect EDamagedOfferFile. The helpers
 * below build length-prefixed sections by hand, so that the older files' lengths and counts can be
 * made wrong on purpose.
 */
#include "../common/test_support.h"

#include "foundation/format_settings.h"
#include "foundation/utils/crc32.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_file.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray Fixture(const char *Name)
{
    return ReadFixture(QStringLiteral("offers/") + QLatin1String(Name));
}

// Gives the four bytes lowest first whatever the host's byte order, as the length and count fields
// need: 50 becomes 32 00 00 00. The buffer may start uninitialized because qToLittleEndian
// overwrites its four bytes.
QByteArray Int32(qint32 Value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(Value, bytes.data());
    return bytes;
}

// Puts the byte count in front of the bytes: "P" becomes 01 00 00 00 50.
QByteArray Section(const QByteArray &Bytes)
{
    return Int32(qint32(Bytes.size())) + Bytes;
}

// Reads a whole exchange image as the reader does, failing on a check mismatch.
void ReadImage(const QByteArray &Image, TECXMLParser &Document)
{
    // The result goes out through a reference because ASSERT_FALSE needs a function returning
    // void. A failed check leaves only this helper: the calling test runs on with the document it
    // passed in.
    const OfferFile::Received received = OfferFile::Split(Image);
    ASSERT_FALSE(received.CheckFails());
    OfferFile::ReadDocument(received.Payload, Document);
}

// Makes the comma the decimal separator for the length of a scope. The destructor puts the saved
// one back even when an ASSERT leaves the test early, so the setting doesn't leak into later
// tests.
class DecimalComma {
public:
    DecimalComma()
        : FSaved(DecimalSeparator())
    {
        SetDecimalSeparator(u',');
    }
    ~DecimalComma() { SetDecimalSeparator(FSaved); }

private:
    QChar FSaved;
};

} // namespace

TEST(OfferFileTest, TheCheckValueStartsAtZeroWithoutFinalInversion)
{
    EXPECT_EQ(CRC32OfBuffer(QByteArrayLiteral("abc")), 0xCA6598D0u);
    const QByteArray image = OfferFile::Image(QByteArrayLiteral("abc"));
    // The check is stored lowest byte first: 0xCA6598D0 becomes D0 98 65 CA.
    EXPECT_EQ(image.left(4), QByteArray::fromHex("D09865CA"));
    EXPECT_EQ(image.mid(4), QByteArrayLiteral("abc"));
    // Pins the constant to what CompressBytes gives for no bytes at all, so a change in the
    // compressor's output shows up here.
    EXPECT_EQ(StreamToHex(CompressBytes(QByteArray())), QLatin1String(OfferFile::NoPagesHex));
}

TEST(OfferFileTest, AWrittenImageReadsBackElementForElement)
{
    // Must come before the SetAsFloat calls, which write numbers with the current separator:
    // 1234.5 becomes "1234,5".
    DecimalComma comma;
    TECXMLParser written;
    TXMLItem *root = written.Root();
    root->SetName(QStringLiteral("BrelmoxOffer"));
    root->NamedItem(QStringLiteral("ClientID"))->SetText(QStringLiteral("dealer-7"));
    root->NamedItem(QStringLiteral("Constructions"))->NamedItem(QStringLiteral("Node1"))->NamedItem(QStringLiteral("MODEL"))->SetText(QStringLiteral("00FF10"));
    TXMLItem *fields = root->NamedItem(QStringLiteral("OfferFields"));
    // Quotes, an ampersand, angle brackets and Cyrillic letters check that escaping and encoding
    // survive the round trip.
    fields->NamedItem(QStringLiteral("ClientName"))->SetText(QStringLiteral("ООО \"Окна & Двери\" <юг>"));
    fields->NamedItem(QStringLiteral("ZSUM"))->SetAsFloat(1234.5);
    fields->NamedItem(QStringLiteral("ActDate"))->NamedItem(QStringLiteral("datetime"))->SetAsFloat(46083.5);

    TECXMLParser read;
    ReadImage(OfferFile::Image(CompressBytes(written.SaveToBytes())), read);
    // Comparing the saved bytes covers names, texts and order in one go. It comes before the
    // lookups below because NamedItem makes an element it doesn't find, which would change the
    // tree.
    EXPECT_EQ(read.SaveToBytes(), written.SaveToBytes());
    // The names are asked for in another case than they were written in, so these lookups also
    // check that case is ignored.
    TXMLItem *node = read.Root()->NamedItem(QStringLiteral("constructions"))->SubItems(0);
    EXPECT_EQ(OfferFile::ModelOf(*node), QByteArray::fromHex("00FF10"));
    TXMLItem *readFields = read.Root()->NamedItem(QStringLiteral("OFFERFIELDS"));
    EXPECT_EQ(readFields->NamedItem(QStringLiteral("zsum"))->Text(), QStringLiteral("1234,5"));
    EXPECT_DOUBLE_EQ(OfferFile::NumberOf(readFields->NamedItem(QStringLiteral("zsum"))->Text()), 1234.5);
    // A point is understood too, even while the comma is the separator.
    EXPECT_DOUBLE_EQ(OfferFile::NumberOf(QStringLiteral("1234.5")), 1234.5);
}

// Golden files: compressed with "****", compressed with its check value and
// plain XML after zero check bytes, all with lower-case element names.
TEST(OfferFileTest, GoldenFilesLoadWhateverTheirCheckAndPacking)
{
    for (const char *name : {"stars.bxo", "checked.bxo", "plain.bxo"}) {
        SCOPED_TRACE(name);
        TECXMLParser document;
        ReadImage(Fixture(name), document);
        TXMLItem *root = document.Root();
        EXPECT_EQ(root->NamedItem(QStringLiteral("ClientID"))->Text(), QStringLiteral("dealer-7"));
        TXMLItem *positions = root->NamedItem(QStringLiteral("Constructions"));
        // Stops here on a wrong count, since SubItems(1) below needs a second position.
        ASSERT_EQ(positions->Count(), 2);
        EXPECT_EQ(OfferFile::ModelOf(*positions->SubItems(1)), QByteArray::fromHex("0A0B0C"));
        TXMLItem *fields = root->NamedItem(QStringLiteral("OfferFields"));
        EXPECT_EQ(fields->NamedItem(QStringLiteral("ClientName"))->Text(), QStringLiteral("Ромашка"));
        EXPECT_DOUBLE_EQ(OfferFile::NumberOf(fields->NamedItem(QStringLiteral("ZSUM"))->Text()), 1234.5);
        EXPECT_TRUE(OfferFile::PagesOfHex(root->NamedItem(QStringLiteral("PrintReport"))->Text()).isEmpty());
    }
}

TEST(OfferFileTest, OnlyAMismatchOrAShortFileFailsTheCheck)
{
    QByteArray image = Fixture("checked.bxo");
    EXPECT_FALSE(OfferFile::Split(image).CheckFails());
    // Flips the lowest bit of the last payload byte and leaves the stored check alone, so the two
    // no longer agree.
    image[image.size() - 1] = char(image.back() ^ 1);
    EXPECT_TRUE(OfferFile::Split(image).CheckFails());
    // The payload is still the altered one. Four asterisks, and four zero bytes below, switch the
    // comparison off, so the same bytes now pass.
    image.replace(0, 4, QByteArrayLiteral("****"));
    EXPECT_FALSE(OfferFile::Split(image).CheckFails());
    image.replace(0, 4, QByteArray(4, '\0'));
    EXPECT_FALSE(OfferFile::Split(image).CheckFails());

    // Two bytes can't hold the four-byte check. The empty payload left here is the first case of
    // the next test.
    const OfferFile::Received tiny = OfferFile::Split(QByteArrayLiteral("ab"));
    EXPECT_TRUE(tiny.CheckFails());
    EXPECT_TRUE(tiny.Payload.isEmpty());
}

TEST(OfferFileTest, DamagedPayloadsAreRefusedWithTheirMessage)
{
    // The intact offer is 39 characters long and fits into 1000. With 2000 blanks after its root
    // element it is still well-formed XML, so only the limit can refuse it.
    OfferFile::Limits small;
    small.MaxText = 1000;
    const QByteArray offer = QByteArrayLiteral("<BrelmoxOffer><NO>1</NO></BrelmoxOffer>");
    const struct {
        const char *Name;
        QByteArray Payload;
    } cases[] = {
        {"empty, as a short file leaves it", QByteArray()},
        {"neither zlib nor XML", QByteArray::fromHex("00FF13377A")},
        {"XML of something else", QByteArrayLiteral("<BrelmoxModelFile/>")},
        {"inflating past the limit", CompressBytes(offer + QByteArray(2000, ' '))},
        {"cut zlib stream", CompressBytes(offer).left(10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TECXMLParser document;
        // Written out instead of EXPECT_THROW because the message is compared as well. An
        // exception of another type isn't caught here and fails the test.
        try {
            OfferFile::ReadDocument(c.Payload, document, small);
            ADD_FAILURE() << "accepted";
        } catch (const EDamagedOfferFile &E) {
            EXPECT_EQ(E.RawMessage(), QStringLiteral("{Файл заказа поврежден}!"));
        }
    }
    TECXMLParser fits;
    // The same limits accept the undamaged offer, which shows that the refusals above come from
    // the payloads.
    OfferFile::ReadDocument(CompressBytes(offer), fits, small);
    EXPECT_EQ(fits.Root()->NamedItem(QStringLiteral("NO"))->Text(), QStringLiteral("1"));

    TECXMLParser model;
    model.Root()->NamedItem(QStringLiteral("MODEL"))->SetText(QStringLiteral("0G"));
    EXPECT_THROW(OfferFile::ModelOf(*model.Root()), EDamagedOfferFile);
    EXPECT_THROW(OfferFile::PagesOfHex(QStringLiteral("ABX")), EDamagedOfferFile);
}

// Sent dates and the dates of the order's fields are day numbers; one that
// is no real date is a damaged file, refused before anything is loaded.
TEST(OfferFileTest, DayNumbersOfNoRealDateMakeTheFileDamaged)
{
    // Wraps one date field in a minimal offer and reads it under the default limits; an exception
    // passes through to the EXPECT macros.
    const auto read = [](const char *Field, const char *Days) {
        const QByteArray text = QByteArrayLiteral("<BrelmoxOffer><OfferFields><") + Field + "><datetime>" + Days +
                                "</datetime></" + Field + "></OfferFields></BrelmoxOffer>";
        TECXMLParser document;
        OfferFile::ReadDocument(CompressBytes(text), document);
    };
    // Day 0 is 30 December 1899. 2958466 is the day after the last day of year 9999 and -693594
    // the day before the first day of year 1. 9.3e18 is beyond a 64-bit integer, and 1e400 beyond
    // a double.
    for (const char *days : {"1e300", "-1e300", "9.3e18", "-9.3e18", "2958466", "-693594", "1e400", "x"}) {
        SCOPED_TRACE(days);
        EXPECT_THROW(read("ActDate", days), EDamagedOfferFile);
        EXPECT_THROW(read("DateOfMontage", days), EDamagedOfferFile);
    }
    // The first and last real days are inside the range, the last one with its time of day. An
    // empty text is no damage.
    for (const char *days : {"0", "", "46083.5", "-693593", "2958465.75"}) {
        SCOPED_TRACE(days);
        EXPECT_NO_THROW(read("ActDate", days));
    }
    EXPECT_EQ(OfferFile::DateOfDayNumber(-693593), QDate(1, 1, 1).startOfDay());
    EXPECT_EQ(OfferFile::DateOfDayNumber(2958465.75), QDateTime(QDate(9999, 12, 31), QTime(18, 0)));
    // The fraction counts forward from the whole day below: -1.5 is day -2 plus half a day, so
    // noon on the 28th, not on the 29th.
    EXPECT_EQ(OfferFile::DateOfDayNumber(-1.5), QDateTime(QDate(1899, 12, 28), QTime(12, 0)));
}

// A real offer of 1,000 positions is far below the text bound; the element
// bound keeps the tree of the largest text within it near 100 MB.
TEST(OfferFileTest, TextsPastTheBoundsAreRefusedBeforeATreeIsBuilt)
{
    const QByteArray head("<BrelmoxOffer>");
    const QByteArray tail("</BrelmoxOffer>");
    const OfferFile::Limits bounds;
    // The second case exceeds the text bound by just the 29 characters of the root's two tags. The
    // third has as many children as elements are allowed, and the root makes one too many.
    const struct {
        const char *Name;
        QByteArray Payload;
    } cases[] = {
        {"233 KB inflating to 240 MB of elements", DeflatedRepeat(head, "<a/>", 60'000'000, tail)},
        {"text past the bound", DeflatedRepeat(head, " ", bounds.MaxText, tail)},
        {"elements past the bound", CompressBytes(head + QByteArray("<a/>").repeated(bounds.MaxElements) + tail)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TECXMLParser document;
        EXPECT_THROW(OfferFile::ReadDocument(c.Payload, document), EDamagedOfferFile);
    }
    // The root counts as an element: with two children the limit of three is just met, with three
    // it is passed.
    OfferFile::Limits three;
    three.MaxElements = 3;
    TECXMLParser document;
    OfferFile::ReadDocument(CompressBytes(head + "<a/><b/>" + tail), document, three);
    EXPECT_EQ(document.Root()->Count(), 2);
    EXPECT_THROW(OfferFile::ReadDocument(CompressBytes(head + "<a/><b/><c/>" + tail), document, three),
                 EDamagedOfferFile);
}

TEST(OfferFileTest, BlockedPricesLeaveTheirElementsEmpty)
{
    TECXMLParser document;
    TXMLItem *root = document.Root();
    TXMLItem *fields = root->NamedItem(QStringLiteral("OfferFields"));
    TXMLItem *client = root->NamedItem(QStringLiteral("ClientFields"));
    // NO here and NAME below are no prices; they check that blanking leaves other fields alone.
    for (const char *name : {"GI1", "GI9", "R4", "ZSUM", "ZSUMO", "NO"})
        fields->NamedItem(QLatin1String(name))->SetText(QStringLiteral("12"));
    for (const char *name : {"I3", "RS9", "NAME"})
        client->NamedItem(QLatin1String(name))->SetText(QStringLiteral("7"));
    OfferFile::BlankPrices(*root);
    for (const char *name : {"GI1", "GI9", "R4", "ZSUM", "ZSUMO"})
        EXPECT_TRUE(fields->NamedItem(QLatin1String(name))->Text().isEmpty()) << name;
    EXPECT_TRUE(client->NamedItem(QStringLiteral("I3"))->Text().isEmpty());
    EXPECT_TRUE(client->NamedItem(QStringLiteral("RS9"))->Text().isEmpty());
    EXPECT_EQ(fields->NamedItem(QStringLiteral("NO"))->Text(), QStringLiteral("12"));
    EXPECT_EQ(client->NamedItem(QStringLiteral("NAME"))->Text(), QStringLiteral("7"));
    EXPECT_EQ(fields->IndexOfName(QStringLiteral("GI1")), 0) << "the elements stay";
    // IndexOfName only looks, while NamedItem would itself make the missing element and spoil the
    // check.
    EXPECT_LT(fields->IndexOfName(QStringLiteral("GI2")), 0) << "none is added";
}

TEST(OfferFileTest, OlderFilesReadWithOrWithoutPairs)
{
    const OfferFile::BroContent bare = OfferFile::ReadBro(Fixture("positions_only.bro"));
    EXPECT_EQ(bare.Pages, QByteArrayLiteral("RAW")) << "uncompressed pages are used as they are";
    EXPECT_EQ(bare.Models, QList<QByteArray>{QByteArrayLiteral("model-1")});
    EXPECT_FALSE(bare.HasPairs);

    const OfferFile::BroContent full = OfferFile::ReadBro(Fixture("pairs.bro"));
    EXPECT_EQ(full.Pages, QByteArrayLiteral("PAGES"));
    EXPECT_EQ(full.Models, (QList<QByteArray>{QByteArrayLiteral("model-1"), QByteArray::fromHex("000102")}));
    ASSERT_TRUE(full.HasPairs);
    // Guards the indexes 2 and 6 used below.
    ASSERT_EQ(full.Pairs.size(), 7);
    EXPECT_EQ(full.Pairs[2], (QPair<QString, QString>(QStringLiteral("CLIENTNAME"), QStringLiteral("Ромашка"))));
    EXPECT_EQ(full.Pairs[6].second, QStringLiteral("Привет"));
}

TEST(OfferFileTest, OlderFilesWithBadLengthsAreRefused)
{
    // The section of 101 bytes is complete in its file, so only this limit can refuse it.
    OfferFile::Limits small;
    small.MaxSection = 100;
    const QByteArray pages = Section(QByteArrayLiteral("P"));
    // The cases follow the file's order: pages section, position count, one section a position,
    // pair count, then a name and a value section for a pair. Valid parts come first so that
    // reading gets as far as the bad one: "pair cut short" has no positions and announces one
    // pair, but holds only its name.
    const struct {
        const char *Name;
        QByteArray File;
    } cases[] = {
        {"empty", QByteArray()},
        {"negative section", Int32(-1)},
        {"section past the end", Int32(50) + QByteArrayLiteral("abc")},
        {"section past the limit", Int32(101) + QByteArray(101, 'x')},
        {"negative position count", pages + Int32(-3)},
        {"position past the end", pages + Int32(2) + Section(QByteArrayLiteral("m"))},
        {"count cut short", pages + QByteArrayLiteral("\x01\x00")},
        {"pair cut short", pages + Int32(0) + Int32(1) + Section(QByteArrayLiteral("NO"))},
        {"negative pair count", pages + Int32(0) + Int32(-1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(OfferFile::ReadBro(c.File, small), EDamagedOfferFile);
    }
}
