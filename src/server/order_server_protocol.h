#pragma once

#include "foundation/xml/xml_text_form.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
class TECXMLParser;
class TXMLItem;

// The wire formats between the worker and the two order servers: the fields
// of a request, the payload encoding, the documents it sends and reads and
// the status answer of its UDP channel. No network, no database.

// The six fields every request begins with.
struct OrderServerLogin {
    QString User;
    QString Password; // plain text: the servers expect it so
    QString DeviceID;
    int RequestType = 1;
    int CallbackPort = 0;
    int ClientID = 0;
};

// One form field; a payload goes with the content transfer encoding "binary".
// A file field sends the file that Value names as a file part.
struct OrderServerField {
    QString Name;
    QString Value;
    bool Binary = false;
    bool File = false;
    bool operator==(const OrderServerField &) const = default;
};
using OrderServerForm = QList<OrderServerField>;

namespace OrderServerAction {
inline const QString OfferGetList = QStringLiteral("offer_get_list");
inline const QString OfferGetInfoIn = QStringLiteral("offer_get_info_in");
inline const QString GetBaseFull = QStringLiteral("get_base_full");
inline const QString OfferSetInfo = QStringLiteral("offer_set_info");
inline const QString BarcodeGetList = QStringLiteral("barcode_get_list");
inline const QString BarcodeGetInfoIn = QStringLiteral("barcode_get_info_in");
inline const QString BarcodeSetInfo = QStringLiteral("barcode_set_info");
inline const QString UpdateBase = QStringLiteral("update_base");
} // namespace OrderServerAction

// The login fields, then "action" unless Action is empty.
OrderServerForm OrderServerRequest(const OrderServerLogin &Login, const QString &Action = QString());
// A field carrying an encoded payload.
OrderServerField PayloadField(const QString &Name, const QString &Encoded);

QString OrderServerUrl(const QString &Host);


// Payload encoding: Base64 of the compressed bytes, line breaks removed,
// XML-escaped.
QString EncodePayload(const QByteArray &Compressed);
// A document written compressed, as UTF-8 or in the ANSI code page.
QString EncodeDocumentPayload(TECXMLParser &Document, bool Utf8 = true);
// A PDF or a database file, compressed first.
QString EncodeBytesPayload(const QByteArray &Raw);

// The reverse: the compressed bytes of a received payload; raises
// EConvertError for text that is no Base64.
QByteArray DecodePayload(const QString &Text);
// Inflates a document within the bounds of XML from outside; raises
// EDecompressionError for data that is no zlib or too large.
void DecodeDocumentPayload(const QString &Text, TECXMLParser &Document);
// Inflates a file of at most MaxSize bytes; raises as above.
QByteArray DecodeBytesPayload(const QString &Text, qint64 MaxSize);
// The bound of a downloaded catalogue database.
constexpr qint64 MaxCatalogueBytes = qint64(1) << 30;

// What one kind of request may take: its time in milliseconds, counting the
// silence within it and the whole request alike, and the bytes of its answer.
struct OrderServerLimit {
    int Timeout = 5000;
    qint64 MaxAnswerBytes = XMLTextBounds().MaxBytes;
};
struct OrderServerLimits {
    // Every request but the two catalogue transfers.
    OrderServerLimit Request;
    // update_base: long to send, its answer short.
    OrderServerLimit Upload{120000, XMLTextBounds().MaxBytes};
    // get_base_full: its answer carries the encoded database.
    OrderServerLimit Download{120000, MaxCatalogueBytes * 2};
    // The network gateway's discovery with the callback port's mapping, and
    // each renewal of that mapping, in milliseconds.
    int Gateway = 8000;
    // The refused keys a round remembers, a digest of each, so that a list
    // repeating them logs them no more; past that many a list's refused keys
    // are counted again in its own line, and the memory stays what it is.
    qsizetype RememberedRefusals = 100000;
};

// The document's text compressed, UTF-8 or windows-1251 with its declaration,
// its texts first rid of the characters XML 1.0 cannot carry (one the code
// page lacks becomes "?").
QByteArray CompressedDocument(TECXMLParser &Document, bool Utf8);

// Inflates the Base64 payload of the answer's element Name (its text up to
// the next tag), read from Answer piece by piece, into Target: the decoded
// stream goes through a temporary file in Folder, so that neither it nor
// the output is held in memory. Raises EConvertError when the answer has no
// such element or its text is no Base64, EDecompressionError when that is
// no whole zlib stream or inflates past MaxSize bytes.
void InflatePayload(QIODevice &Answer, const QByteArray &Name, QIODevice &Target, qint64 MaxSize,
                    const QString &Folder);

// Reads an answer as XML into Document; raises EConvertError for a body that
// is no XML or past the bounds.
void ParseAnswer(TECXMLParser &Document, const QByteArray &Body, const XMLTextBounds &Bounds = {});
// "ok" in any case is success; any other text, the empty one too, a failure.
bool IsOkResult(const QString &Result);
// The texts of the children of a list item (Offers, Barcodes).
QStringList ListTexts(const TXMLItem &List);
// The longest key of an order or barcode request the worker takes: a GUID
// has 38 characters, and a key goes into requests, file names and the log.
// An empty key names nothing and is refused as well.
constexpr qsizetype MaxRequestKeyLength = 128;

// The four items of an order request that the worker reads.
struct OrderRequestOptions {
    bool Pdf = false;
    bool PdfFonts = false;
    bool Utf8 = false;
    QString Lang;
};
OrderRequestOptions ReadOrderRequestOptions(TXMLItem &Root);

// The language code of an order: "de" for LANG "de" in any case, else "ru".
QString LanguageOfOrder(const QString &Lang);

// A message as it may leave the machine: each local path (a database, a
// temporary file) shortened to its file name.
QString WithoutLocalPaths(const QString &Message);
// The error forms of a construction's documents, the message without local
// paths.
void WriteOfferError(TXMLItem &CurrOffer, const QString &Message);
void WriteModelError(TXMLItem &CurrModel, const QString &Message);
// One Constructions child: copies of both documents' content and RPOS.
void AddConstructionResult(TXMLItem &Constructions, const TXMLItem &CurrOffer, const TXMLItem &CurrModel,
                           const QString &RPOS);
// The whole document of a failed order.
void BuildOrderFailureDocument(TXMLItem &Root, const QString &Message);

// Barcode requests: what the worker reads and what it answers.
struct BarcodeRequest {
    QString User;
    QString Barcode;
};
BarcodeRequest ReadBarcodeRequest(TXMLItem &Root);
void SetBarcodeAnswer(TXMLItem &Root, int Status, const QString &Info);

// The local copy of a remote user's catalogue in the database folder. The
// user number comes from the server and names a file, so anything but a
// decimal integer raises EConvertError.
QString CatalogueCopyFileName(const QString &DatabaseFolder, int Slot, const QString &UsersID);

// The answer to "status": "status: " and the XML of SA1, SA2, RQ, PID.
struct OrderServerStatus {
    bool SA1 = false;
    bool SA2 = false;
    int RQ = 0;
    qint64 PID = 0;
};
QString StatusAnswer(const OrderServerStatus &Status);
// Whether a datagram of the status channel asks for the status.
bool IsStatusRequest(const QByteArray &Datagram);
