/*
 * Turns order files between raw bytes and checked content: a checksummed image around a compressed
 * XML document, and an older binary layout of length-prefixed sections. For the XML form, bytes
 * are split into stored checksum and payload, and the payload is then inflated, measured against
 * the limits and parsed. Splitting does not judge the checksum; the caller has to ask for that
 * separately. Content found damaged ends in one exception type, so callers handle a single kind of
 * refusal. Nothing is kept between calls; limits come in as a parameter.
 */
#include "offers/exchange/offer_file.h"

#include "foundation/utils/crc32.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/ansi_code_page.h"
#include "platform/convert.h"

#include <QtEndian>

#include <cmath>

namespace OfferFile {

namespace {

const QString RootName = QStringLiteral("BrelmoxOffer");

[[noreturn]] void Damaged()
{
    throw EDamagedOfferFile(QStringLiteral("{Файл заказа поврежден}!"));
}

// Reads the ".bro" layout from the front of the bytes, checking every
// length against what is left and against its limit before using it.
class BroReader {
public:
    explicit BroReader(QByteArrayView Bytes)
        : FBytes(Bytes)
    {
    }

    bool AtEnd() const { return FPos >= FBytes.size(); }

    // Serves both as item count and as section length. A negative value is refused here, so
    // callers can loop or slice with the result directly.
    qint32 Count(qint64 Max)
    {
        if (FBytes.size() - FPos < 4)
            Damaged();
        const qint32 n = qFromLittleEndian<qint32>(FBytes.data() + FPos);
        FPos += 4;
        if (n < 0 || n > Max)
            Damaged();
        return n;
    }

    // The view points into the caller's buffer, so it must be copied if it is to outlive it. With
    // 10 bytes in all, a length of 7 read at position 0 leaves 6 bytes and is refused.
    QByteArrayView Bytes(qint64 Max)
    {
        const qint32 n = Count(Max);
        if (FBytes.size() - FPos < n)
            Damaged();
        const QByteArrayView bytes = FBytes.sliced(FPos, n);
        FPos += n;
        return bytes;
    }

private:
    QByteArrayView FBytes;
    qint64 FPos = 0;
};

// The dates of the order's fields, the sent date among them, are stored as
// a "datetime" element of the field; each must be a real date.
void CheckDates(TXMLItem &Root)
{
    const int at = Root.IndexOfName(QStringLiteral("OfferFields"));
    if (at < 0)
        return;
    TXMLItem &fields = *Root.SubItems(at);
    for (int i = 0; i < fields.Count(); ++i) {
        TXMLItem &field = *fields.SubItems(i);
        // Called only for its range check; the resulting date is dropped.
        if (const int date = field.IndexOfName(QStringLiteral("datetime")); date >= 0)
            DateOfDayNumber(field.SubItems(date)->AsFloat());
    }
}

} // namespace

QByteArray Image(QByteArrayView Compressed)
{
    QByteArray image(4, Qt::Uninitialized);
    // The checksum covers the compressed bytes, not the text inside, and is stored little-endian
    // in front of them, as Split expects it.
    qToLittleEndian<quint32>(CRC32OfBuffer(Compressed), image.data());
    image.append(Compressed.data(), Compressed.size());
    return image;
}

bool Received::CheckFails() const
{
    if (Short)
        return true;
    // Two reserved stored values switch the comparison off; a file too short to hold a checksum
    // has already failed above.
    return Stored != NoCheck && Stored != NoCheckStars && Stored != CRC32OfBuffer(Payload);
}

Received Split(const QByteArray &File)
{
    Received received;
    if (File.size() < 4)
        return received;
    received.Short = false;
    received.Stored = qFromLittleEndian<quint32>(File.constData());
    received.Payload = File.sliced(4);
    return received;
}

QByteArray InflatedOrRaw(const QByteArray &Bytes, const Limits &Bounds)
{
    try {
        return DecompressBytes(Bytes, Bounds.MaxText);
    } catch (const EDecompressionError &) {
        // Bytes that do not inflate are taken as uncompressed content, which must keep to the same
        // limit as inflated text.
        if (Bytes.size() > Bounds.MaxText)
            Damaged();
        return Bytes;
    }
}

void ReadDocument(const QByteArray &Payload, TECXMLParser &Document, const Limits &Bounds)
{
    if (Payload.isEmpty())
        Damaged();
    // a stream inflating past the limit is no plain text either: the root
    // check below refuses it
    const QByteArray text = InflatedOrRaw(Payload, Bounds);
    // Size and element count are tested before parsing, so an oversized text never reaches the
    // parser.
    if (!XMLTextWithin(text, {Bounds.MaxText, Bounds.MaxElements}))
        Damaged();
    Document.Clear();
    try {
        Document.LoadFromBytes(text);
        if (Document.Root()->Name().compare(RootName, Qt::CaseInsensitive) != 0)
            Damaged();
        CheckDates(*Document.Root());
    } catch (const EDamagedOfferFile &) {
        // Passes the refusal on unchanged; the handler below turns other errors of parsing or date
        // reading into the same refusal.
        throw;
    } catch (const Exception &) {
        Damaged();
    }
}

QByteArray PagesOfHex(const QString &Hex, const Limits &Bounds)
{
    QByteArray packed;
    try {
        packed = HexToStream(Hex);
    } catch (const EConvertError &) {
        Damaged();
    }
    return packed.isEmpty() ? packed : InflatedOrRaw(packed, Bounds);
}

QByteArray ModelOf(TXMLItem &Node)
{
    try {
        return HexToStream(Node.NamedItem(QStringLiteral("MODEL"))->Text());
    } catch (const EConvertError &) {
        Damaged();
    }
}

// Empties the price elements but leaves them in place, so the record keeps its structure. Group 3,
// for example, covers GI3 and R3 of the order and I3 and RS3 of the client.
void BlankPrices(TXMLItem &Root)
{
    // only elements that are there: orders have no GI2, orders without
    // client no ClientFields
    const auto blank = [&Root](const QString &RecordName, const QStringList &Names) {
        if (Root.IndexOfName(RecordName) < 0)
            return;
        TXMLItem *Record = Root.NamedItem(RecordName);
        for (const QString &name : Names)
            if (const int i = Record->IndexOfName(name); i >= 0)
                Record->SubItems(i)->SetText(QString());
    };
    QStringList offerNames{QStringLiteral("ZSUM"), QStringLiteral("ZSUMO")};
    QStringList clientNames;
    for (int group = 1; group <= 9; ++group) {
        const QString n = QString::number(group);
        offerNames << QStringLiteral("GI") + n << QStringLiteral("R") + n;
        clientNames << QStringLiteral("I") + n << QStringLiteral("RS") + n;
    }
    blank(QStringLiteral("OfferFields"), offerNames);
    blank(QStringLiteral("ClientFields"), clientNames);
}

double NumberOf(const QString &Text)
{
    return XMLTextToFloat(Text);
}

QDateTime DateOfDayNumber(double Days)
{
    const QDate base = DayZero();
    static const double first = double(base.daysTo(QDate(1, 1, 1)));
    static const double afterLast = double(base.daysTo(QDate(10000, 1, 1)));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound is exclusive: year 9999 is the last one accepted.
    if (!(Days >= first && Days < afterLast))
        Damaged();
    // Rounding down keeps the time part non-negative for days before day zero: -1.25 gives day -2
    // and 0.75 of a day, that is 18:00.
    const qint64 whole = qint64(std::floor(Days));
    return QDateTime(base.addDays(whole), QTime(0, 0).addMSecs(int(std::lround((Days - double(whole)) * 86400000.0))));
}

BroContent ReadBro(QByteArrayView File, const Limits &Bounds)
{
    BroReader reader(File);
    BroContent content;
    content.Pages = InflatedOrRaw(reader.Bytes(Bounds.MaxSection).toByteArray(), Bounds);
    const qint32 positions = reader.Count(Bounds.MaxPositions);
    for (qint32 i = 0; i < positions; ++i)
        content.Models << reader.Bytes(Bounds.MaxSection).toByteArray();
    // The pairs section is optional: a file may end right after its positions.
    if (reader.AtEnd())
        return content;
    content.HasPairs = true;
    const qint32 pairs = reader.Count(Bounds.MaxPairs);
    for (qint32 i = 0; i < pairs; ++i) {
        const QString name = AnsiToText(reader.Bytes(Bounds.MaxShortText));
        content.Pairs.append({name, AnsiToText(reader.Bytes(Bounds.MaxShortText))});
    }
    return content;
}

} // namespace OfferFile
