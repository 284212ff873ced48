#pragma once

#include "foundation/xml/xml_text_form.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class TECXMLParser;
class TXMLItem;

// A file whose bytes cannot be an offer: refused before anything is loaded.
BRELMOX_DECLARE_EXCEPTION(EDamagedOfferFile, Exception)

// The offer exchange file without database or window. The image is four
// check bytes (little-endian CRC32OfBuffer of the rest) followed by the zlib
// stream of the offer document's XML text; the rest may also be the plain
// XML text. The older ".bro" file is read only.
namespace OfferFile {

// Stored check values that ask for no check: 0 and "****".
constexpr quint32 NoCheck = 0;
constexpr quint32 NoCheckStars = 0x2A2A2A2A;
// The zlib stream of no bytes at level 9: the pages of an offer without report.
inline constexpr char NoPagesHex[] = "78DA030000000001";

// Bounds of what a received file may claim, checked before anything is
// allocated or used, so that a damaged or hostile file cannot fill the memory.
struct Limits {
    // the inflated XML text and its elements, as for any XML from outside;
    // the inflated pages
    qint64 MaxText = XMLTextBounds{}.MaxBytes;
    qint64 MaxElements = XMLTextBounds{}.MaxElements;
    qint64 MaxSection = qint64(256) << 20; // one ".bro" section
    int MaxPositions = 100000;
    int MaxPairs = 100000;
    int MaxShortText = 1 << 20;

    // The most bytes of a file that can hold an offer, read before anything
    // else: an exchange image is its check bytes and at most the text, an
    // older ".bro" file at most one section.
    qint64 MaxImage() const { return 4 + MaxText; }
    qint64 MaxBro() const { return MaxSection; }
};

// The whole file image of already compressed document bytes.
QByteArray Image(QByteArrayView Compressed);

// A received image split into its stored check value and payload.
struct Received {
    // Fewer than four bytes: no check value and no payload; counts as damaged.
    bool Short = true;
    quint32 Stored = 0;
    QByteArray Payload;

    // The stored value asks for a check and the payload does not match it
    // (always true for a short file).
    bool CheckFails() const;
};
Received Split(const QByteArray &File);

// Fills Document from a payload: inflated when it is a zlib stream, taken as
// XML text otherwise. Raises EDamagedOfferFile for an empty payload, one that
// inflates past the limit, a text past the limits of text or elements, bytes
// that are neither zlib nor an offer document's XML, and a stored date of the
// order's fields (the sent date among them) that is no day number of a real
// date (see DateOfDayNumber).
void ReadDocument(const QByteArray &Payload, TECXMLParser &Document, const Limits &Bounds = {});

// The report pages of a hex text: inflated when they are a zlib stream, as
// they are otherwise; raises EDamagedOfferFile for text that is not hex or
// pages inflating past the limit.
QByteArray PagesOfHex(const QString &Hex, const Limits &Bounds = {});
QByteArray InflatedOrRaw(const QByteArray &Bytes, const Limits &Bounds = {});

// A position's stored model from its MODEL hex text; not hex raises
// EDamagedOfferFile.
QByteArray ModelOf(TXMLItem &Node);

// Empties the price elements of the document (margins, discounts and sums of
// the order, margins and discount values of the client); the elements stay
// and none is added.
void BlankPrices(TXMLItem &Root);

// A number written with either decimal separator; an empty text is 0.
double NumberOf(const QString &Text);

// A stored day number (days since 30 December 1899, the fraction the time of
// day) as date and time; raises EDamagedOfferFile for a number outside the
// years 1 to 9999.
QDateTime DateOfDayNumber(double Days);

// The older record-based file: compressed report pages, the positions'
// stored models and, unless the file ends after them, name and value pairs
// of 8-bit Windows-1251 text.
struct BroContent {
    QByteArray Pages; // inflated when compressed
    QList<QByteArray> Models;
    bool HasPairs = false;
    QList<QPair<QString, QString>> Pairs;
};
// Raises EDamagedOfferFile for a negative length or count, one past the end
// of the file or past the limits; bytes after the last pair are not read.
BroContent ReadBro(QByteArrayView File, const Limits &Bounds = {});

} // namespace OfferFile
