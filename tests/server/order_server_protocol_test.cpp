/*
 * Checks how order server messages are built and read, with no server or socket involved: request
 * forms, compressed Base64 payloads, order options, barcode answers, failure documents and the
 * texts cleaned for logs. Outgoing data is built from SampleLogin and FillResult, then either
 * rendered as text and compared with a recorded fixture through Golden, or passed through the
 * matching decoder and compared with what went in. Input from outside is also tried in malformed
 * forms, where the exception type tells which stage refused it: EConvertError for unreadable text,
 * EDecompressionError for a bad or oversized compressed block. The tests share no state and can
 * run in any order.
 */
#include "server/order_server_protocol.h"
#include "server/barcode_station.h"

#include "common/test_support.h"

#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// A form as its fields go on the wire, one a line.
QString FormText(const OrderServerForm &Form)
{
    QString text;
    // The binary flag is written into the line, so a field that loses it fails the comparison even
    // when name and value still match: a binary field N with value V gives "N [binary]: V", a
    // plain one "N: V".
    for (const OrderServerField &field : Form)
        text += field.Name + (field.Binary ? QStringLiteral(" [binary]") : QString()) + QStringLiteral(": ")
                + field.Value + QLatin1Char('\n');
    return text;
}

// Fixtures are decoded as UTF-8 because they are compared with QString texts, some of them
// Cyrillic.
QString Golden(const QString &Name)
{
    return QString::fromUtf8(ReadFixture(QStringLiteral("server/") + Name));
}

// The values are set by position, and both recorded forms are compared with them, so a change here
// needs login_fields.txt and offer_set_info_form.txt changed too. The quote and the blank in the
// password would show any escaping or trimming on its way into the form.
OrderServerLogin SampleLogin()
{
    return {QStringLiteral("dealer7"), QStringLiteral("p\"ss word"), QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"),
            1, 40213, 12};
}

// A small result: one construction with quotes and line breaks in its texts.
void FillResult(TXMLItem &Root)
{
    TXMLItem offer;
    offer.NamedItem(QStringLiteral("PT"))->SetText(QStringLiteral("1250"));
    // The quotes, the line break and the Cyrillic letters are the characters that XML escaping or
    // a wrong code page would damage; the round trip and code page tests depend on them.
    offer.NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Окно \"Классик\"\r\nдва створа"));
    TXMLItem model;
    model.NamedItem(QStringLiteral("Width"))->SetText(QStringLiteral("1300"));
    // Constructions is created before OfferFields and so becomes the root's first child. The round
    // trip test reads it as SubItems(0), so these two statements must keep their order.
    AddConstructionResult(*Root.NamedItem(QStringLiteral("Constructions")), offer, model, QStringLiteral("1"));
    Root.NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("NUM"))->SetText(QStringLiteral("42"));
}

TEST(OrderServerProtocol, LoginFieldsComeFirstInTheirOrder)
{
    EXPECT_EQ(FormText(OrderServerRequest(SampleLogin())), Golden(QStringLiteral("login_fields.txt")));
    // The catalogue time request has no action; every other one names it after the login.
    const OrderServerForm list = OrderServerRequest(SampleLogin(), OrderServerAction::OfferGetList);
    // Six login fields and the action make seven. The action is appended last, so the login part
    // is the same with and without it.
    ASSERT_EQ(list.size(), 7);
    EXPECT_EQ(list.last(), (OrderServerField{QStringLiteral("action"), QStringLiteral("offer_get_list")}));
}

TEST(OrderServerProtocol, OfferSetInfoFormFieldByField)
{
    OrderServerForm form = OrderServerRequest(SampleLogin(), OrderServerAction::OfferSetInfo);
    form.append({QStringLiteral("guid"), QStringLiteral("{A1}")});
    // The PDF field is part of the form even when there is no PDF; it then goes with an empty
    // value, and before data_out.
    form.append(PayloadField(QStringLiteral("data_out_pdf"), QString()));
    TECXMLParser result;
    FillResult(*result.Root());
    // The recorded form holds the Base64 text of the compressed document, so a change of
    // compression settings fails this comparison even though the payload would still decode to the
    // same document.
    form.append(PayloadField(QStringLiteral("data_out"), EncodeDocumentPayload(result)));
    EXPECT_EQ(FormText(form), Golden(QStringLiteral("offer_set_info_form.txt")));
}

TEST(OrderServerProtocol, PayloadsComeBackAsTheyWent)
{
    TECXMLParser document;
    FillResult(*document.Root());
    const QString encoded = EncodeDocumentPayload(document);
    for (const QChar c : encoded)
        ASSERT_TRUE(c.isLetterOrNumber() || c == u'+' || c == u'/' || c == u'=') << "not a Base64 character";
    TECXMLParser back;
    DecodeDocumentPayload(encoded, back);
    EXPECT_EQ(back.Root()->GetAsString(), document.Root()->GetAsString());
    // The comparison above sets one rendering against another. Reading the text itself shows that
    // the quotes and the CR LF came back as characters, not as leftover escapes.
    EXPECT_EQ(back.Root()->SubItems(0)->SubItems(0)->NamedItem(QStringLiteral("OFFERXML"))->NamedItem(QStringLiteral("Name"))->Text(),
              QStringLiteral("Окно \"Классик\"\r\nдва створа"));

    // Bytes above 0x7F and bare line feeds show that the payload is handled as bytes and not as
    // text in some encoding.
    const QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n";
    QByteArray database(300000, Qt::Uninitialized);
    // The fixed seed gives the same 300000 bytes in each run, so a failure can be repeated.
    // bounded(4) yields 0 to 3, which also puts many zero bytes into the data.
    QRandomGenerator random(7);
    for (char &byte : database)
        byte = char(random.bounded(4)); // compressible, as a database file is
    // The empty array is a case of its own: no bytes must come back as no bytes, not as an error.
    for (const QByteArray &bytes : {pdf, database, QByteArray()})
        EXPECT_EQ(DecodeBytesPayload(EncodeBytesPayload(bytes), MaxCatalogueBytes), bytes);
}

// A strict XML reader at the server takes every answer: characters that XML
// 1.0 cannot carry are left out, in either code page; the others stay.
TEST(OrderServerProtocol, AnswersCarryOnlyWhatXmlCan)
{
    const QString kept = QStringLiteral("Иванов \t\U0001F600 Ltd\r\n");
    // This is the kept text with four characters added that XML 1.0 forbids: U+0000, U+001F, a
    // lone surrogate 0xD800 and 0xFFFF. The tab, the CR LF and the valid surrogate pair of U+1F600
    // are allowed and must stay.
    const QString sent = QStringLiteral("Ива") + QChar(u'\0') + QStringLiteral("нов \t\U0001F600") + QChar(u'\x1f')
                         + QStringLiteral(" Ltd") + QChar(0xD800) + QChar(0xFFFF) + QStringLiteral("\r\n");
    for (const bool utf8 : {true, false}) {
        TECXMLParser document;
        document.Root()->SetName(QStringLiteral("Offer"));
        document.Root()->NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("ClientName"))->SetText(sent);
        const QByteArray bytes = DecompressBytes(DecodePayload(EncodeDocumentPayload(document, utf8)));
        QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1251");
        // The bytes are decoded before parsing, so the loop chooses the code page and the reader
        // works on text, whatever encoding the declaration names.
        QXmlStreamReader strict(QString(decoder.decode(bytes)));
        QString read;
        // Reading goes on to the end of the document and does not stop at ClientName, because a
        // forbidden character or a broken tag further on must also show up in hasError.
        while (!strict.atEnd()) {
            if (strict.readNext() == QXmlStreamReader::StartElement && strict.name() == QLatin1String("ClientName"))
                read = strict.readElementText();
        }
        EXPECT_FALSE(strict.hasError()) << utf8 << ": " << strict.errorString().toStdString();
        // With UTF-8 the whole text must match, CR included; an XML reader turns a literal CR LF
        // into LF, so the CR survives just when it is written as a reference. Windows-1251 has no
        // U+1F600, so there the comparison ends before it.
        if (utf8)
            EXPECT_EQ(read, kept);
        else
            EXPECT_TRUE(read.startsWith(QStringLiteral("Иванов \t"))) << read.toStdString();
    }
}

TEST(OrderServerProtocol, DecodingTakesEscapedLineBrokenText)
{
    const QByteArray block = CompressBytes("<R><A>1</A></R>");
    QString base64 = QString::fromLatin1(block.toBase64());
    // The references for CR and LF are put after the eighth character, inside the Base64 text, so
    // the decoder has to resolve and drop them before it decodes.
    base64.insert(8, QStringLiteral("&#13;&#10;"));
    EXPECT_EQ(DecodePayload(base64), block);
    // The escaping step writes entities for quotes and line breaks, and the
    // decoder reads them back.
    EXPECT_EQ(EncodePayload("\"\r\n'"), QString::fromLatin1(QByteArray("\"\r\n'").toBase64()));
}

// The first two texts fail as Base64. The next two are valid Base64 around bytes that are no zlib
// stream, so they pass that stage and fail when inflated, with the other exception type.
TEST(OrderServerProtocol, BadPayloadsRaiseClearErrors)
{
    EXPECT_THROW(DecodePayload(QStringLiteral("not*base64")), EConvertError);
    EXPECT_THROW(DecodePayload(QStringLiteral("Окно")), EConvertError);
    EXPECT_THROW(DecodeBytesPayload(QString::fromLatin1(QByteArray("no zlib here").toBase64()), MaxCatalogueBytes),
                 EDecompressionError);
    TECXMLParser document;
    EXPECT_THROW(DecodeDocumentPayload(QString::fromLatin1(QByteArray("no zlib").toBase64()), document),
                 EDecompressionError);
    // A small block that inflates past the limit is refused, not inflated.
    const QString bomb = EncodePayload(DeflatedRepeat({}, QByteArray(4096, 'A'), 4096, {}));
    // The block inflates to 4096 times 4096 bytes, which is 16 MiB. A limit of 1 MiB refuses it,
    // while a limit of exactly 16 MiB accepts it, so the limit itself is still allowed.
    EXPECT_THROW(DecodeBytesPayload(bomb, 1 << 20), EDecompressionError);
    EXPECT_EQ(DecodeBytesPayload(bomb, 16 << 20).size(), 16 << 20);
}

TEST(OrderServerProtocol, ResultDocumentInTheAnsiCodePage)
{
    TECXMLParser document;
    FillResult(*document.Root());
    const QByteArray ansi = DecompressBytes(CompressedDocument(document, false));
    EXPECT_FALSE(ansi.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(ansi.contains("encoding=\"windows-1251\""));
    QStringDecoder decoder("windows-1251");
    EXPECT_TRUE(QString(decoder.decode(ansi)).contains(QStringLiteral("Окно")));
    TECXMLParser back;
    // ParseAnswer is given nothing but the bytes, so it has to take the code page from the XML
    // declaration; this is why the declaration checked above must match the encoding in use.
    ParseAnswer(back, ansi);
    EXPECT_EQ(back.Root()->GetAsString(), document.Root()->GetAsString());
}

TEST(OrderServerProtocol, ResultsAndLanguages)
{
    EXPECT_TRUE(IsOkResult(QStringLiteral("OK")));
    EXPECT_TRUE(IsOkResult(QStringLiteral("ok")));
    EXPECT_FALSE(IsOkResult(QString()));
    // Case is ignored but blanks are not trimmed: "OK" is a success, "ok " with a trailing blank
    // is not.
    EXPECT_FALSE(IsOkResult(QStringLiteral("ok ")));
    // German is recognised in either case; an empty or other code, such as "en", falls back to
    // "ru".
    for (const auto &[lang, code] : {std::pair{"DE", "de"}, std::pair{"de", "de"}, std::pair{"", "ru"},
                                     std::pair{"en", "ru"}})
        EXPECT_EQ(LanguageOfOrder(QString::fromLatin1(lang)), QLatin1String(code)) << lang;
}

// A text from outside keeps to one line of a bounded length: the breaks
// and the characters that steer a terminal or the text's direction are
// written out, a pair is not cut in half.
TEST(OrderServerProtocol, TextsForTheLogStayOneBoundedLine)
{
    struct Case {
        QString Text;
        qsizetype MaxLength;
        QString Line;
    };
    // The limit counts the written-out line, and the ellipsis comes on top of it: "abcdef" with 4
    // gives four letters and "…". An escape is kept whole or dropped: in "ab\n" with 3 the break
    // would need two characters, making four, so the line ends after "ab". The surrogate pair in
    // the last case is dropped by the same count.
    const Case cases[] = {
        {QStringLiteral("Заказ {G}"), 40, QStringLiteral("Заказ {G}")},
        {QStringLiteral("a\r\nb\tc"), 40, QStringLiteral("a\\r\\nb\\tc")},
        {QStringLiteral("\x1b[2J\u202e\u2028x"), 40, QStringLiteral("\\u001B[2J\\u202E\\u2028x")},
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd…")},
        {QStringLiteral("ab\n"), 3, QStringLiteral("ab…")},
        {QStringLiteral("ab\U0001F600"), 3, QStringLiteral("ab…")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OneLineText(c.Text, c.MaxLength), c.Line) << c.Text.toStdString();
    // Four million characters still come out as 40 and the ellipsis, 41 in all.
    EXPECT_EQ(OneLineText(QString(1 << 22, u'k'), 40).size(), 41);
}

TEST(OrderServerProtocol, OrderRequestItems)
{
    TXMLItem root;
    root.NamedItem(QStringLiteral("PDF"))->SetAsBoolean(true);
    // Fonts lies inside the PDF item, which therefore carries both a value of its own and a child;
    // reading one must not disturb the other.
    root.NamedItem(QStringLiteral("PDF"))->NamedItem(QStringLiteral("Fonts"))->SetAsBoolean(true);
    root.NamedItem(QStringLiteral("UTF8"))->SetText(QStringLiteral("1"));
    root.NamedItem(QStringLiteral("LANG"))->SetText(QStringLiteral("DE"));
    const OrderRequestOptions options = ReadOrderRequestOptions(root);
    EXPECT_TRUE(options.Pdf && options.PdfFonts && options.Utf8);
    EXPECT_EQ(options.Lang, QStringLiteral("DE"));
    // A request with none of these items is valid and leaves all three flags off.
    TXMLItem bare;
    const OrderRequestOptions none = ReadOrderRequestOptions(bare);
    EXPECT_FALSE(none.Pdf || none.PdfFonts || none.Utf8);
}

TEST(OrderServerProtocol, FailureAndStatusDocuments)
{
    TECXMLParser failure;
    // The root is not empty when the failure document is built in it, so the recorded text also
    // fixes what becomes of items that were there before. The angle brackets in the message show
    // that it is escaped.
    failure.Root()->NamedItem(QStringLiteral("Leftover"))->SetText(QStringLiteral("x"));
    BuildOrderFailureDocument(*failure.Root(), QStringLiteral("Нет профиля <70>"));
    EXPECT_EQ(failure.Root()->GetAsString(), Golden(QStringLiteral("failure_document.xml")));
    EXPECT_EQ(StatusAnswer({true, false, 17, 4242}), Golden(QStringLiteral("status_answer.txt")));
    EXPECT_TRUE(IsStatusRequest("STATUS"));
    EXPECT_TRUE(IsStatusRequest("status"));
    // The request is matched whole, without regard to case; a trailing blank makes it something
    // else.
    EXPECT_FALSE(IsStatusRequest("status "));
}

// What leaves the machine names a file, not where it lies; addresses,
// fractions and words with slashes stay as they are.
TEST(OrderServerProtocol, ErrorsGoOutWithoutLocalPaths)
{
    // Each pair is a text and what may leave the machine. A path shrinks to its last part while
    // the punctuation around it stays, as in "/tmp/brelmox-x/order.tmp:" which becomes
    // "order.tmp:". Both slash styles count, so "D:\b\c" becomes "c". A file directly under the
    // root, "/x.fdb", is left unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"I/O error during \"open\" operation for file \"/home/op/.local/share/Qel/Brelmox/BRGlobal.0.5.fdb\"",
         "I/O error during \"open\" operation for file \"BRGlobal.0.5.fdb\""},
        {"Не удалось записать файл /tmp/brelmox-x/order.tmp: Нет места", "Не удалось записать файл order.tmp: Нет места"},
        {"C:\\Brelmox\\data\\BRGLOBAL.FDB и D:\\b\\c", "BRGLOBAL.FDB и c"},
        {"http://orders.example.com/index.php: 404", "http://orders.example.com/index.php: 404"},
        {"127.0.0.1:8080/a/b ответил 5/7 и/или/нет", "127.0.0.1:8080/a/b ответил 5/7 и/или/нет"},
        {"/x.fdb", "/x.fdb"},
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(WithoutLocalPaths(QString::fromUtf8(given)), QString::fromUtf8(expected)) << given;

    TXMLItem offer;
    TXMLItem model;
    // Both writers shorten the path themselves, so code that stores an error through them can pass
    // the full message and keep the whole path for its own log.
    WriteOfferError(offer, QStringLiteral("нет файла /var/lib/x/y.fdb"));
    WriteModelError(model, QStringLiteral("нет файла /var/lib/x/y.fdb"));
    EXPECT_EQ(offer.NamedItem(QStringLiteral("OfferItems"))->SubItems(0)->NamedItem(QStringLiteral("DSC"))->Text(),
              QStringLiteral("нет файла y.fdb"));
    EXPECT_EQ(model.NamedItem(QStringLiteral("Error"))->Text(), QStringLiteral("нет файла y.fdb"));
}

TEST(OrderServerProtocol, BarcodeAnswerKeepsTheRequest)
{
    TXMLItem root;
    root.NamedItem(QStringLiteral("User"))->SetText(QStringLiteral("Петров"));
    // The barcode is text: read as a number, "0012345" would lose its leading zeros.
    root.NamedItem(QStringLiteral("Barcode"))->SetText(QStringLiteral("0012345"));
    root.NamedItem(QStringLiteral("Station"))->SetText(QStringLiteral("3"));
    const BarcodeRequest request = ReadBarcodeRequest(root);
    EXPECT_EQ(request.User, QStringLiteral("Петров"));
    EXPECT_EQ(request.Barcode, QStringLiteral("0012345"));
    // The answer is written into the request document itself. Items the reader does not know, like
    // Station, therefore go back to the sender unchanged beside status and info.
    SetBarcodeAnswer(root, 2, QStringLiteral("Login fail"));
    EXPECT_EQ(root.NamedItem(QStringLiteral("status"))->Text(), QStringLiteral("2"));
    EXPECT_EQ(root.NamedItem(QStringLiteral("info"))->Text(), QStringLiteral("Login fail"));
    EXPECT_EQ(root.NamedItem(QStringLiteral("Station"))->Text(), QStringLiteral("3"));
}

// A request the writer cannot send back as read is answered under its own
// root, and the answer reads back after one write.
TEST(OrderServerProtocol, AnUnwritableBarcodeRequestIsAnsweredUnderItsOwnRoot)
{
    TECXMLParser named;
    named.Root()->SetName(QStringLiteral("Request"));
    named.Root()->NamedItem(QStringLiteral("User"))->SetText(QStringLiteral("Петров"));
    // The root name is fine here but a child has none, so the document cannot be written back as
    // read although its root can be kept.
    named.Root()->New()->SetName(QString());
    TECXMLParser nameless;
    nameless.LoadFromBytes("<>Петров</>");
    // Tags of these names read as a declaration, a comment, or a name and
    // an attribute.
    TECXMLParser question;
    TECXMLParser comment;
    TECXMLParser blanks;
    TECXMLParser blankChild;
    for (const auto &[document, root] : {std::pair{&question, "?"}, std::pair{&comment, "!--a"},
                                         std::pair{&blanks, "Re quest"}, std::pair{&blankChild, "Request"}}) {
        document->Root()->SetName(QString::fromLatin1(root));
        document->Root()->NamedItem(QStringLiteral("User"))->SetText(QStringLiteral("Петров"));
    }
    // The bad name sits two levels down, under User, so a check of the root and its direct
    // children would miss it. The root "Request" is valid and is kept in the answer.
    blankChild.Root()->NamedItem(QStringLiteral("User"))->NamedItem(QStringLiteral("a b"))->SetText(QStringLiteral("1"));
    const struct {
        TECXMLParser &Request;
        const char *Root;
    } cases[] = {{named, "Request"}, {nameless, "Node"}, {question, "Node"},
                 {comment, "Node"},  {blanks, "Node"},   {blankChild, "Request"}};
    for (const auto &request : cases) {
        ASSERT_TRUE(AnswerUnwritableBarcodeRequest(request.Request)) << request.Root;
        TECXMLParser read;
        // The answer is saved and parsed again, because an answer that looks right in memory could
        // still be lost in writing, which is the very problem with these requests.
        read.LoadFromBytes(request.Request.SaveToBytes());
        EXPECT_EQ(read.Root()->Name(), QLatin1String(request.Root));
        EXPECT_EQ(read.Root()->NamedItem(QStringLiteral("status"))->Text(), QStringLiteral("2")) << request.Root;
        EXPECT_EQ(read.Root()->NamedItem(QStringLiteral("info"))->Text(), QStringLiteral("Unknown code")) << request.Root;
    }
    TECXMLParser writable;
    writable.LoadFromBytes("<Request><User>Petrov</User></Request>");
    // False means the document can be written as it is. It must then be left untouched, without
    // status or info, so that the ordinary barcode handling can go on with it.
    EXPECT_FALSE(AnswerUnwritableBarcodeRequest(writable));
    EXPECT_EQ(writable.Root()->GetAsString(), QStringLiteral("<Request>\r\n  <User>Petrov</User>\r\n</Request>"));
}

// A payload read from the answer as it comes takes the references its
// Base64 text may carry (line breaks, its own characters, an "&" escaped
// once more) and refuses any other at once.
TEST(OrderServerProtocol, AStreamedPayloadTakesOnlyTheReferencesBase64MayCarry)
{
    const QByteArray content("the catalogue database");
    const QByteArray base64 = CompressBytes(content).toBase64();
    // The same first character is written as a decimal and as a hexadecimal reference. For an "e",
    // whose code is 101, these are "&#101;" and "&#x65;".
    const QByteArray first = "&#" + QByteArray::number(int(base64.at(0))) + ';';
    const QByteArray firstHex = "&#x" + QByteArray::number(int(base64.at(0)), 16) + ';';
    // The Inflates flag splits the cases. References are resolved at most twice: "&amp;#10;"
    // becomes "&#10;" and then a line break, while "&amp;amp;#10;" would need a third step and is
    // refused. The last case has no semicolon before the closing tag.
    const struct {
        const char *Case;
        QByteArray Text;
        bool Inflates;
    } cases[] = {
        {"line breaks", base64.left(8) + "&#13;&#10;\r\n" + base64.mid(8), true},
        {"a hexadecimal line break", base64.left(8) + "&#xA;" + base64.mid(8), true},
        {"a line break escaped again", base64.left(8) + "&amp;#10;" + base64.mid(8), true},
        {"a decimal character", first + base64.mid(1), true},
        {"a hexadecimal character", firstHex + base64.mid(1), true},
        {"an unknown name", "&x;", false},
        {"an empty reference", "&;", false},
        {"an empty number", base64.left(4) + "&#;" + base64.mid(4), false},
        {"a character no Base64 has", base64.left(4) + "&lt;" + base64.mid(4), false},
        {"a number no Base64 has", base64.left(4) + "&#0;" + base64.mid(4), false},
        {"an ampersand escaped twice", base64.left(8) + "&amp;amp;#10;" + base64.mid(8), false},
        {"a reference without end", base64.left(8) + "&#1234567890;" + base64.mid(8), false},
        {"a reference cut by the tag", base64 + "&#10", false},
    };
    for (const auto &c : cases) {
        QBuffer answer;
        answer.setData("<r><data>" + c.Text + "</data></r>");
        answer.open(QIODevice::ReadOnly);
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        if (c.Inflates) {
            EXPECT_NO_THROW(InflatePayload(answer, "data", target, 1 << 20, QDir::tempPath() + QLatin1Char('/')))
                << c.Case;
            EXPECT_EQ(target.data(), content) << c.Case;
        } else {
            // The refusal must be a conversion error: the text is at fault, and it must not
            // surface later as a damaged compressed block.
            EXPECT_THROW(InflatePayload(answer, "data", target, 1 << 20, QDir::tempPath() + QLatin1Char('/')),
                         EConvertError)
                << c.Case;
        }
    }
}

TEST(OrderServerProtocol, UsersIdMustBeADecimalInteger)
{
    // The name is the folder, which brings its own trailing slash, then "BRGlobal.", the slot, the
    // id and ".fdb".
    EXPECT_EQ(CatalogueCopyFileName(QStringLiteral("/data/"), 1, QStringLiteral("305")),
              QStringLiteral("/data/BRGlobal.1.305.fdb"));
    // The id comes from the server and becomes part of a file name, so signs that could lead to
    // another folder are refused, as are blanks and other number notations. The last id has 19
    // digits and would fit a signed 64-bit integer, yet it is refused too.
    for (const char *bad : {"", "../../etc/x", "3/4", "12 ", "1e3", "0x10", "1234567890123456789"})
        EXPECT_THROW(CatalogueCopyFileName(QStringLiteral("/data/"), 0, QString::fromLatin1(bad)), EConvertError) << bad;
}

// An incomplete document has to fail as a whole. Otherwise an order list cut off after
// "<i>{A}</i>" would pass for a complete list of one order, and the orders behind the cut would
// seem to be gone.
TEST(OrderServerProtocol, AnswersMustBeXml)
{
    TECXMLParser answer;
    ParseAnswer(answer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><result>ok</result><x>Окно</x></r>");
    EXPECT_EQ(answer.Root()->NamedItem(QStringLiteral("x"))->Text(), QStringLiteral("Окно"));
    // An empty root element followed by a line break is still a complete document.
    ParseAnswer(answer, "<r/>\r\n");
    EXPECT_EQ(answer.Root()->Name(), QStringLiteral("r"));
    // An answer cut short, as a length announced below the body leaves it.
    for (const QByteArray &body : {QByteArray(), QByteArray("Internal Server Error"), QByteArray("  ok"),
                                   QByteArray("<r><result>ok</result><Offers><i>{A}</i>"),
                                   QByteArray("<r><result>ok</result><Off"), QByteArray("<r><result/>")})
        EXPECT_THROW(ParseAnswer(answer, body), EConvertError) << body.constData();
}

} // namespace
