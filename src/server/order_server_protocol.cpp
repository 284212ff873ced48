/*
 * Turns documents and files into the text fields of the order servers' requests and reads their
 * answers back. Outgoing data is compressed, written as Base64 and escaped; DecodePayload undoes
 * the last two steps in memory, while InflatePayload does the whole way back block by block
 * through a temporary file. ParseAnswer checks that an XML answer arrived whole before its items
 * are used. The remaining functions read options from requests and build the result, error and
 * status documents, with local paths cut out of error messages.
 */
#include "server/order_server_protocol.h"

#include "data/network/http_exchange.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_escape.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>

namespace {

// Whether XML 1.0 can carry the UTF-16 unit at Index of Text (a surrogate
// only as half of a pair).
bool XmlCarries(const QString &Text, qsizetype Index)
{
    // Refused are a surrogate without its partner, U+FFFE, U+FFFF and the control characters below
    // U+0020 other than tab, line feed and carriage return.
    const char16_t c = Text.at(Index).unicode();
    if (QChar::isHighSurrogate(c))
        return Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return Index > 0 && Text.at(Index - 1).isHighSurrogate();
    return c >= u' ' ? c < 0xFFFE : c == u'\t' || c == u'\n' || c == u'\r';
}

// Takes out of every text of the tree what XML 1.0 cannot carry: a strict
// reader at the server refuses a document with a reference to it.
void DropCharactersXmlCannotCarry(TXMLItem &Item)
{
    const QString &text = Item.Text();
    // The text is rebuilt only once a bad character turns up, so a clean tree costs one scan. The
    // inner loop judges each character by its neighbours in the old text: a high surrogate, U+0001
    // and a low surrogate all go, and the two halves do not join into a pair.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (XmlCarries(text, i))
            continue;
        QString kept;
        for (qsizetype j = 0; j < text.size(); ++j) {
            if (XmlCarries(text, j))
                kept += text.at(j);
        }
        Item.SetText(kept);
        break;
    }
    for (int i = 0; i < Item.SubItemCount(); ++i)
        DropCharactersXmlCannotCarry(*Item.SubItems(i));
}

constexpr qint64 PayloadBlock = qint64(1) << 16;

// Reads Device up to and past Tag; false when it ends first.
bool SkipPast(QIODevice &Device, const QByteArray &Tag)
{
    // Holds the current block and the tail of the one before. The tag is compared byte for byte,
    // so an element written with attributes is not found.
    QByteArray seen;
    while (!Device.atEnd()) {
        seen += Device.read(PayloadBlock);
        const qsizetype at = seen.indexOf(Tag);
        if (at >= 0) {
            // Steps back over what was read beyond the tag: with 100 bytes in seen and a 6-byte
            // tag at 10, that is 84 bytes. Device therefore has to be seekable.
            Device.seek(Device.pos() - (seen.size() - at - Tag.size()));
            return true;
        }
        // Keeps one byte less than the tag, enough to find a tag split between two blocks without
        // matching it twice.
        seen = seen.right(Tag.size() - 1);
    }
    return false;
}

// The character of a whole reference ("&...;"): the five named ones and
// decimal or hexadecimal ones below 128; 0 for any other.
char ReferenceCharacter(QByteArrayView Reference)
{
    // Cuts off "&" and ";", so Reference must have both; Base64Filter calls this only after it has
    // collected them.
    const QByteArrayView body = Reference.sliced(1, Reference.size() - 2);
    if (!body.startsWith('#')) {
        const auto [character, length] = XMLReferenceAt(Reference);
        return length == Reference.size() && character < 0x80 ? char(character) : 0;
    }
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const QByteArrayView digits = body.sliced(hex ? 2 : 1);
    // Both "&#43;" and "&#x2B;" give 43, which is "+". The loop leaves at 128, so a long row of
    // digits cannot overflow value. "&#;" has no digits and gives 0, which the filter refuses.
    uint value = 0;
    for (const char c : digits) {
        // Setting bit 0x20 turns "B" into "b", so one range check serves both cases.
        const char lower = char(c | 0x20);
        const int digit = c >= '0' && c <= '9'                   ? c - '0'
                          : hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                                : -1;
        if (digit < 0)
            return 0;
        value = value * (hex ? 16 : 10) + uint(digit);
        if (value >= 0x80)
            return 0;
    }
    return char(value);
}

bool IsBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
           || c == '=';
}

// Decodes Base64 text as it comes, without its line breaks (raw or as
// references), into Sink. A reference may stand for a character of the
// text or a line break, or, escaped once more, for "&" that begins one.
class Base64Filter {
public:
    explicit Base64Filter(QIODevice &Sink)
        : FSink(Sink)
    {
    }
    // May be called with pieces cut anywhere: an unfinished reference waits in FReference and an
    // unfinished Base64 group in FText until the next call.
    void Take(QByteArrayView Text)
    {
        for (const char c : Text) {
            if (!FReference.isEmpty() || c == '&') {
                FReference += c;
                // The semicolon is tested first, so a reference may reach nine characters with it.
                // A ninth character of another kind is refused, which keeps a stray "&" from
                // gathering the rest of the payload.
                if (c == ';')
                    TakeReference();
                else if (FReference.size() > 8)
                    Refuse();
            } else if (c != '\r' && c != '\n') {
                FText += c;
            }
        }
        // Four Base64 characters decode to three bytes independently of their neighbours, so only
        // whole groups are written. Of 65537 characters 65536 go out and one waits.
        if (FText.size() >= PayloadBlock)
            Write(FText.size() - FText.size() % 4);
    }
    // Has to follow the last Take: it writes the characters still held back and refuses a
    // reference that never got its semicolon.
    void Finish()
    {
        if (!FReference.isEmpty())
            Refuse();
        Write(FText.size());
    }

private:
    [[noreturn]] static void Refuse() { throw EConvertError(QStringLiteral("{Некорректная запись Base64}")); }
    void TakeReference()
    {
        const char character = ReferenceCharacter(FReference);
        FReference.clear();
        // Only one "&" of a reference escaped again: no text can make a
        // reference of itself.
        const bool inner = std::exchange(FInner, false);
        // With "&amp;#43;" the first reference yields "&", which starts a new one, and "#43;"
        // completes it to "+". In "&amp;amp;" the second "&" arrives with inner set and is
        // refused.
        if (character == '&' && !inner) {
            FReference += character;
            FInner = true;
        } else if (IsBase64Character(character)) {
            FText += character;
        } else if (character != '\r' && character != '\n') {
            Refuse();
        }
    }
    void Write(qsizetype Count)
    {
        // Latin-1 maps each byte to one character, so Count bytes stay Count characters for the
        // decoder.
        const QByteArray bytes = Base64ToStream(QString::fromLatin1(FText.left(Count)));
        FText.remove(0, Count);
        if (FSink.write(bytes) != bytes.size())
            throw EFileError(QStringLiteral("%s"), {FSink.errorString()});
    }

    QIODevice &FSink;
    QByteArray FText;
    QByteArray FReference;
    bool FInner = false;
};

} // namespace

void InflatePayload(QIODevice &Answer, const QByteArray &Name, QIODevice &Target, qint64 MaxSize, const QString &Folder)
{
    if (!SkipPast(Answer, '<' + Name + '>'))
        throw EConvertError(QStringLiteral("{Ответ сервера получен не полностью}"));
    // Folder is joined as it stands and needs a trailing separator. The file is removed when
    // compressed goes out of scope, also when something below raises.
    QTemporaryFile compressed(Folder + QStringLiteral("payloadXXXXXX"));
    if (!compressed.open())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s: %s}"), {compressed.fileTemplate(), compressed.errorString()});
    Base64Filter base64(compressed);
    for (;;) {
        const QByteArray block = Answer.read(PayloadBlock);
        if (block.isEmpty())
            throw EConvertError(QStringLiteral("{Ответ сервера получен не полностью}"));
        // Base64 has no "<", so the first one starts the next tag and ends the payload. Running
        // out of data before it means the answer was cut short.
        const qsizetype end = block.indexOf('<');
        base64.Take(QByteArrayView(block).first(end < 0 ? block.size() : end));
        if (end >= 0)
            break;
    }
    base64.Finish();
    // The writing left the position at the end; decompression has to read from the start.
    compressed.seek(0);
    DecompressStream(compressed, Target, MaxSize);
}

OrderServerForm OrderServerRequest(const OrderServerLogin &Login, const QString &Action)
{
    OrderServerForm form{
        {QStringLiteral("user"), Login.User},
        {QStringLiteral("psw"), Login.Password},
        {QStringLiteral("device_id"), Login.DeviceID},
        {QStringLiteral("request_type"), QString::number(Login.RequestType)},
        {QStringLiteral("callback_port"), QString::number(Login.CallbackPort)},
        {QStringLiteral("client_id"), QString::number(Login.ClientID)},
    };
    if (!Action.isEmpty())
        form.append({QStringLiteral("action"), Action});
    return form;
}

OrderServerField PayloadField(const QString &Name, const QString &Encoded)
{
    return {Name, Encoded, true};
}

QString OrderServerUrl(const QString &Host)
{
    return QStringLiteral("http://") + Host + QStringLiteral("/index.php");
}

QString EncodePayload(const QByteArray &Compressed)
{
    return XMLEscape(RemoveLineBreaks(StreamToBase64(Compressed)));
}

QString EncodeDocumentPayload(TECXMLParser &Document, bool Utf8)
{
    return EncodePayload(CompressedDocument(Document, Utf8));
}

QString EncodeBytesPayload(const QByteArray &Raw)
{
    return EncodePayload(CompressBytes(Raw));
}

QByteArray DecodePayload(const QString &Text)
{
    // Payloads of megabytes seldom hold either, so each step runs only when needed.
    QString base64 = Text.contains(QLatin1Char('&')) ? XMLUnescape(Text) : Text;
    // Runs after the unescaping, so that a line break that came out of a reference is removed as
    // well.
    if (base64.contains(QLatin1Char('\n')) || base64.contains(QLatin1Char('\r')))
        base64 = RemoveLineBreaks(base64);
    // Only characters above U+00FF, which do not fit into one byte, are refused here; the others
    // are left to Base64ToStream.
    for (const QChar c : base64) {
        if (c.unicode() > 0xFF)
            throw EConvertError(QStringLiteral("{Некорректная запись Base64}"));
    }
    return Base64ToStream(base64);
}

void DecodeDocumentPayload(const QString &Text, TECXMLParser &Document)
{
    Document.LoadFromBytes(InflateXMLText(DecodePayload(Text)));
}

QByteArray DecodeBytesPayload(const QString &Text, qint64 MaxSize)
{
    return DecompressBytes(DecodePayload(Text), MaxSize);
}

QByteArray CompressedDocument(TECXMLParser &Document, bool Utf8)
{
    // Changes the caller's tree itself, not a copy: the dropped characters are gone from Document
    // afterwards.
    DropCharactersXmlCannotCarry(*Document.Root());
    const QByteArray text = Document.SaveToBytes();
    if (Utf8)
        return CompressBytes(text);
    static const QByteArray bom("\xEF\xBB\xBF");
    QString ansi = QString::fromUtf8(text.startsWith(bom) ? text.mid(bom.size()) : text);
    // The declaration has to name the encoding that the bytes get below, or a reader would take
    // windows-1251 text for UTF-8.
    ansi.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1251\""));
    QStringEncoder encoder("windows-1251");
    QByteArray encoded = encoder.encode(ansi);
    // A character the code page lacks comes out as the control character
    // SUB, which XML cannot carry; the texts hold none of their own by now.
    encoded.replace('\x1A', '?');
    return CompressBytes(encoded);
}

void ParseAnswer(TECXMLParser &Document, const QByteArray &Body, const XMLTextBounds &Bounds)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    // The trimmed text serves only the checks at both ends; the loader gets Body as it came.
    const QByteArray text = (Body.startsWith(bom) ? Body.mid(bom.size()) : Body).trimmed();
    if (!text.startsWith('<'))
        throw EConvertError(QStringLiteral("{Ответ сервера не является документом XML}"));
    LoadReplyDocument(Document, Body, Bounds);
    // The reader takes a text that breaks off as the elements it got: an
    // answer cut short (its announced length below its body) would pass for
    // a shorter one, an order list for an empty one.
    TXMLItem *root = Document.Root();
    // "<Offers/>" passes as an empty root. "<Offers><O/>" also ends with "/>", but its root has a
    // child, so it counts as cut short. Anything but white space after the root's end tag is
    // refused too.
    const bool closed = text.endsWith(QByteArray("</" + root->Name().toUtf8() + '>'))
                        || (text.endsWith("/>") && root->SubItemCount() == 0 && root->Text().isEmpty());
    if (!closed)
        throw EConvertError(QStringLiteral("{Ответ сервера получен не полностью}"));
}

bool IsOkResult(const QString &Result)
{
    return Result.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

QStringList ListTexts(const TXMLItem &List)
{
    QStringList texts;
    for (int i = 0; i < List.SubItemCount(); ++i)
        texts << List.SubItems(i)->Text();
    return texts;
}

OrderRequestOptions ReadOrderRequestOptions(TXMLItem &Root)
{
    OrderRequestOptions options;
    // The pointers are used unchecked: NamedItem has to return an item for a name the tree lacks,
    // as the writers below also rely on after Clear.
    TXMLItem *pdf = Root.NamedItem(QStringLiteral("PDF"));
    options.Pdf = pdf->AsBoolean();
    options.PdfFonts = pdf->NamedItem(QStringLiteral("Fonts"))->AsBoolean();
    options.Utf8 = Root.NamedItem(QStringLiteral("UTF8"))->AsBoolean();
    options.Lang = Root.NamedItem(QStringLiteral("LANG"))->Text();
    return options;
}

QString LanguageOfOrder(const QString &Lang)
{
    return Lang.compare(QLatin1String("de"), Qt::CaseInsensitive) == 0 ? QStringLiteral("de") : QStringLiteral("ru");
}

QString WithoutLocalPaths(const QString &Message)
{
    // Two or more components after a root or drive, not inside an address
    // ("http://host/index.php") or a number ("5/7").
    static const QRegularExpression path(
        QStringLiteral(R"((?<![\w.:/\\])(?:[A-Za-z]:)?(?:[/\\][^\s/\\"'<>|:]+){2,})"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString text;
    // The end of the part of Message already dealt with; the text between two matches is copied
    // from here unchanged.
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator found = path.globalMatch(Message); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        const QString whole = match.captured();
        text += QStringView(Message).mid(done, match.capturedStart() - done);
        // lastIndexOf gives -1 for a separator that does not occur, so the larger index is the
        // last one of either kind. "Cannot open /var/lib/base.fdb: denied" becomes "Cannot open
        // base.fdb: denied".
        text += whole.mid(qMax(whole.lastIndexOf(QLatin1Char('/')), whole.lastIndexOf(QLatin1Char('\\'))) + 1);
        done = match.capturedEnd();
    }
    return text + QStringView(Message).mid(done);
}

void WriteOfferError(TXMLItem &CurrOffer, const QString &Message)
{
    // Clearing first keeps rows of a half-built offer from standing beside the error. The message
    // then takes the shape of an offer with a single row.
    CurrOffer.Clear();
    CurrOffer.NamedItem(QStringLiteral("PT"))->SetAsInteger(-1);
    TXMLItem *row = CurrOffer.NamedItem(QStringLiteral("OfferItems"))->New();
    row->NamedItem(QStringLiteral("Name"))->SetText(TranslateText(QStringLiteral("{Ошибка}")));
    row->NamedItem(QStringLiteral("DSC"))->SetText(WithoutLocalPaths(Message));
    row->NamedItem(QStringLiteral("PR"))->SetAsInteger(-1);
}

void WriteModelError(TXMLItem &CurrModel, const QString &Message)
{
    CurrModel.Clear();
    CurrModel.NamedItem(QStringLiteral("Error"))->SetText(WithoutLocalPaths(Message));
}

void AddConstructionResult(TXMLItem &Constructions, const TXMLItem &CurrOffer, const TXMLItem &CurrModel,
                           const QString &RPOS)
{
    TXMLItem *construction = Constructions.New();
    const auto copy = [construction](const QString &Name, const TXMLItem &Source) {
        TXMLItem *target = construction->NamedItem(Name);
        target->CopyFrom(&Source);
        // Follows CopyFrom so that the child bears Name whatever the source item is called.
        target->SetName(Name);
    };
    copy(QStringLiteral("OFFERXML"), CurrOffer);
    copy(QStringLiteral("MODELXML"), CurrModel);
    construction->NamedItem(QStringLiteral("RPOS"))->SetText(RPOS);
}

void BuildOrderFailureDocument(TXMLItem &Root, const QString &Message)
{
    // Constructions finished before the failure are dropped too: the document ends up with one
    // construction holding both error forms and, unlike those of AddConstructionResult, no RPOS.
    Root.Clear();
    TXMLItem offer;
    TXMLItem model;
    WriteOfferError(offer, Message);
    WriteModelError(model, Message);
    TXMLItem *construction = Root.NamedItem(QStringLiteral("Constructions"))->New();
    construction->NamedItem(QStringLiteral("OFFERXML"))->AddFrom(&offer);
    construction->NamedItem(QStringLiteral("MODELXML"))->AddFrom(&model);
}

BarcodeRequest ReadBarcodeRequest(TXMLItem &Root)
{
    return {Root.NamedItem(QStringLiteral("User"))->Text(), Root.NamedItem(QStringLiteral("Barcode"))->Text()};
}

void SetBarcodeAnswer(TXMLItem &Root, int Status, const QString &Info)
{
    Root.NamedItem(QStringLiteral("status"))->SetAsInteger(Status);
    Root.NamedItem(QStringLiteral("info"))->SetText(Info);
}

QString CatalogueCopyFileName(const QString &DatabaseFolder, int Slot, const QString &UsersID)
{
    // Up to 18 digits fit a signed 64-bit integer. A path separator or a dot does not match, so
    // "../x" raises instead of becoming part of the file name.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!decimal.match(UsersID).hasMatch())
        throw EConvertError(QStringLiteral("{Номер пользователя сервера заказов не является целым числом: %s}"),
                            {OneLineText(UsersID, 40)});
    // Slot 1 and UsersID "42" give "BRGlobal.1.42.fdb". The arg calls apply to the literal before
    // the folder is joined, so a "%1" in the folder's name is left alone.
    return DatabaseFolder + QStringLiteral("BRGlobal.%1.%2.fdb").arg(Slot).arg(UsersID);
}

QString StatusAnswer(const OrderServerStatus &Status)
{
    TXMLItem root;
    root.NamedItem(QStringLiteral("SA1"))->SetAsBoolean(Status.SA1);
    root.NamedItem(QStringLiteral("SA2"))->SetAsBoolean(Status.SA2);
    root.NamedItem(QStringLiteral("RQ"))->SetAsInteger(Status.RQ);
    root.NamedItem(QStringLiteral("PID"))->SetAsInt64(Status.PID);
    return QStringLiteral("status: ") + root.GetAsString();
}

bool IsStatusRequest(const QByteArray &Datagram)
{
    // The whole datagram has to match: "STATUS" does, "status" with a line break after it does
    // not.
    return QString::fromUtf8(Datagram).compare(QLatin1String("status"), Qt::CaseInsensitive) == 0;
}
