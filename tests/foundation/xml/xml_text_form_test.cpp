#include "common/test_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/ecxml_tokenizer.h"
#include "foundation/xml/xml_escape.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

QByteArray Save(TECXMLParser &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return buffer.data();
}

void Load(TECXMLParser &doc, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
}

QString Parsed(const QString &text)
{
    TXMLItem item;
    item.SetAsString(text);
    return item.GetAsString();
}

} // namespace

TEST(XMLTextForm, WritesTheDocumentByteForByte)
{
    TECXMLParser doc;
    doc.Root()->New(QStringLiteral("A"))->SetText(QStringLiteral("1"));
    doc.Root()->New(QStringLiteral("B"));
    EXPECT_EQ(Save(doc), ReadFixture(QStringLiteral("xml/simple.xml")));

    TECXMLParser model;
    TXMLItem *root = model.Root();
    root->SetName(QStringLiteral("Модель"));
    root->SetText(QStringLiteral("Текст &lt; \"в кавычках\" 'a' <b> 1/2"));
    root->New(QStringLiteral("1"))->SetText(QStringLiteral("-3"));
    root->New(QStringLiteral("-3"));
    root->New(QStringLiteral("a/b"))->SetText(QStringLiteral("x\r\ny"));
    root->New(QStringLiteral("Фраза с пробелами"))->SetText(QStringLiteral("да"));
    TXMLItem *item = root->New(QStringLiteral("item"));
    item->Params() << QStringLiteral("a=1") << QStringLiteral("b=<2>") << QStringLiteral("empty=")
                   << QStringLiteral("noequals");
    item->New(QStringLiteral("Уровень2"))->New(QStringLiteral("Уровень3"))->SetText(QStringLiteral("глубоко"));
    EXPECT_EQ(Save(model), ReadFixture(QStringLiteral("xml/full.xml")));
}

TEST(XMLTextForm, ReadsEscapesNamesAttributesAndCyrillic)
{
    TECXMLParser doc;
    Load(doc, ReadFixture(QStringLiteral("xml/full.xml")));
    TXMLItem *root = doc.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("Модель"));
    EXPECT_EQ(root->Text(), QStringLiteral("Текст &lt; \"в кавычках\" 'a' <b> 1/2"));
    EXPECT_EQ(root->SubItems(0)->Name(), QStringLiteral("1"));
    EXPECT_EQ(root->SubItems(0)->AsInteger(), -3);
    EXPECT_EQ(root->SubItems(1)->Name(), QStringLiteral("-3"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("A/B"))->Text(), QStringLiteral("x\r\ny"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("ФРАЗА С ПРОБЕЛАМИ"))->Text(), QStringLiteral("да"));
    // A tag's whole inner text is its name; the attributes are parsed beside it.
    TXMLItem *item = root->SubItems(4);
    EXPECT_EQ(item->Name(), QStringLiteral("item a=\"1\" b=\"<2>\""));
    EXPECT_EQ(item->Params(), QStringList({QStringLiteral("a=1"), QStringLiteral("b=<2>")}));
    EXPECT_EQ(item->SubItems(0)->SubItems(0)->Text(), QStringLiteral("глубоко"));
    EXPECT_EQ(root->Count(), 5);
}

TEST(XMLTextForm, RoundTripKeepsEveryTextAndName)
{
    TECXMLParser doc;
    TXMLItem *node = doc.Root();
    for (int depth = 0; depth < 300; ++depth) {
        node->New(QStringLiteral("брат %1").arg(depth))->SetText(QStringLiteral("&amp;'\"<>/ ё\n%1").arg(depth));
        node = node->New(QStringLiteral("Уровень/%1").arg(depth));
    }
    node->SetText(QStringLiteral("дно"));
    const QByteArray text = Save(doc);

    TECXMLParser copy;
    Load(copy, text);
    EXPECT_EQ(Save(copy), text);
    EXPECT_EQ(copy.Root()->SubItems(1)->SubItems(0)->Text(), QStringLiteral("&amp;'\"<>/ ё\n1"));
}

TEST(XMLTextForm, ReaderEdgeCases)
{
    struct Case {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        // Leading and trailing blanks of a text are lost; inner ones stay.
        {"<A>  a b  </A>", "<A>a b</A>"},
        {"<A>   </A>", "<A/>"},
        {"<A>a&amp;lt;b</A>", "<A>a&amp;lt;b</A>"},
        {"<A><br/><BR /><B/></A>", "<A>\r\n  <B/>\r\n</A>"},
        // A comment ends at its first ">", the rest is text.
        {"<A><!-- x > y --></A>", "<A>y --&gt;</A>"},
        {"<?xml version=\"1.0\"?><A>1</A>", "<A>1</A>"},
        // Texts on several lines are joined with CR LF.
        {"<A>one<B/>two</A>", "<A>one&#13;&#10;two\r\n  <B/>\r\n</A>"},
        // Blanks before ">" do not end up in the attribute value.
        {"<A b=\"1\" >x</A>", "<A b=&quot;1&quot;  b=\"1\">x</A b=&quot;1&quot; >"},
        {"<A b=\"\"/>", "<A b=&quot;&quot;/>"},
        // Truncated and malformed input: whatever was read stays, nothing raises.
        {"<A><B>1", "<A>\r\n  <B>1</B>\r\n</A>"},
        {"<A><B", "<A>\r\n  <B/>\r\n</A>"},
        {"</X></Y><A/>", "</>"},
        {"<A/><B/>", "<A/>"},
        {"<A>1</A></B>2", "<A>1</A>"},
        {"just text", "<>just text</>"},
        {"", "</>"},
        {"<", "</>"},
        {"<>", "</>"},
        // Characters up to the blank that a read would drop are written as references.
        {"<A>\t</A>", "<A>&#9;</A>"},
        {"<A>&#32;&#0;a&#9; &#32;</A>", "<A>&#32;&#0;a&#9; &#32;</A>"},
        // A tag's kind comes from its characters as they stand, and only then
        // do line breaks leave its name: this name is written as a
        // declaration, which the next read skips.
        {"<A><\r\n?x>1</\r\n?x></A>", "<A>\r\n  <?x>1</?x>\r\n</A>"},
        {"<A>\r\n  <?x>1</?x>\r\n</A>", "<A>1</A>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Parsed(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;

    TXMLItem attributes;
    attributes.SetAsString(QStringLiteral("<A b=\"1\" c=\"x y\"  d=&quot; e>t</A>"));
    EXPECT_EQ(attributes.Params(),
              QStringList({QStringLiteral("b=1"), QStringLiteral("c=x y"), QStringLiteral("d=\""), QStringLiteral("e")}));
    attributes.SetAsString(QStringLiteral("<A b=\"\"/>"));
    EXPECT_EQ(attributes.Params(), QStringList({QStringLiteral("b=")}));
}

// A tag of a blank name is damaged text and makes no element: kept, it was
// written as "<>" and read back as its element's own name, the element's
// children moving up a level.
TEST(XMLTextForm, BlankTagsMakeNoElementSoATreeReadWritesBackToItsShape)
{
    const char *const cases[][2] = {
        {"<A><><B/><C/></></A>", "<A>\r\n  <B/>\r\n  <C/>\r\n</A>"},
        {"<A>< >x<B>1</B></ ></A>", "<A>x\r\n  <B>1</B>\r\n</A>"},
        {"<A></><B/><\r\n/></A>", "<A>\r\n  <B/>\r\n</A>"},
        {"<><A>1</A>", "<A>1</A>"},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input);
        const QString read = Parsed(QString::fromUtf8(input));
        EXPECT_EQ(read, QString::fromUtf8(expected));
        EXPECT_EQ(Parsed(read), read);
    }
}

// An empty element named "br" would be written as the line break the reader
// skips: it takes an end tag and reads back.
TEST(XMLTextForm, AnEmptyElementNamedBrReadsBack)
{
    for (const char *name : {"br", "Br", " BR "}) {
        TECXMLParser doc;
        doc.Root()->SetName(QStringLiteral("A"));
        doc.Root()->New(QString::fromLatin1(name));
        doc.Root()->New(QStringLiteral("B"));
        const QByteArray text = Save(doc);
        TECXMLParser copy;
        Load(copy, text);
        ASSERT_EQ(copy.Root()->SubItemCount(), 2) << name;
        EXPECT_EQ(copy.Root()->SubItems(0)->Name(), QString::fromLatin1(name));
        EXPECT_EQ(Save(copy), text) << name;
    }
}

// The bound on elements holds for every tag the reader may make an element
// of, so a text is refused before a tree larger than the bound is built.
TEST(XMLTextForm, TheElementCountBoundsWhatTheReaderBuilds)
{
    const struct {
        const char *Text;
        qint64 Tags;
    } cases[] = {
        {"<A><B>1</B><C/></A>", 3},
        {"<?xml?><!-- <x> --><A/>", 2},
        {"<!x><!y/></z/></></a>", 4},
        {"<A></", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const QByteArray text(c.Text);
        EXPECT_EQ(XMLStartTagCount(text), c.Tags);
        TXMLItem item;
        LoadXMLBytes(item, text);
        qint64 built = 0;
        const std::function<void(const TXMLItem &)> count = [&](const TXMLItem &Item) {
            for (int i = 0; i < Item.SubItemCount(); ++i) {
                ++built;
                count(*Item.SubItems(i));
            }
        };
        count(item);
        EXPECT_LE(built, XMLStartTagCount(text));
    }
    const QByteArray tags = QByteArray("<a/>").repeated(10);
    EXPECT_TRUE(XMLTextWithin(tags, {40, 10}));
    EXPECT_FALSE(XMLTextWithin(tags, {39, 10}));
    EXPECT_FALSE(XMLTextWithin(tags, {40, 9}));
    EXPECT_FALSE(XMLTextWithin(QByteArray("<R>") + QByteArray("<!x>").repeated(10), {1000, 10}))
        << "a tag opening with \"!\" but no comment makes an element";
}

TEST(XMLTextForm, AttributeQuotesComeOffValuesLongerThanTwoCharacters)
{
    const struct {
        const char *input;
        QStringList params;
    } cases[] = {
        {"<A v=\"1\"/>", {QStringLiteral("v=1")}},
        {"<A v=\"12/>", {QStringLiteral("v=12")}},
        {"<A v=\"\"\"/>", {QStringLiteral("v=\"")}},
        {"<A v=\"&lt;1&gt;\" w=x>t</A>", {QStringLiteral("v=<1>"), QStringLiteral("w=x")}},
        // A value of two characters or less keeps a lone quote, wherever the
        // input was cut.
        {"<B v=\"x/>", {QStringLiteral("v=\"x")}},
        {"<C v=x\"/>", {QStringLiteral("v=x\"")}},
        {"<A x=\"1", {QStringLiteral("x=\"1")}},
        {"<A v=\"/>", {QStringLiteral("v=\"")}},
        {"<A v=x/>", {QStringLiteral("v=x")}},
        // Two quotes are the empty value; a blank before ">" ends no value.
        {"<A v=\"\"/>", {QStringLiteral("v=")}},
        {"<A v=\"1\" />", {QStringLiteral("v=1")}},
    };
    for (const auto &c : cases) {
        TXMLItem item;
        item.SetAsString(QString::fromUtf8(c.input));
        EXPECT_EQ(item.Params(), c.params) << c.input;
    }
}

TEST(XMLTextForm, RepeatedTagsReadAlikeWhateverTheirLength)
{
    // The reader keeps short tags it has seen; longer ones are read each time.
    for (const int length : {1, 32, 33, 200}) {
        const QString tag = QStringLiteral("<") + QString(length, QLatin1Char('n')) + QStringLiteral(" a=\"1\">");
        TXMLItem root;
        root.SetAsString(QStringLiteral("<R>") + tag + QStringLiteral("x</n>") + tag + QStringLiteral("y</n></R>"));
        ASSERT_EQ(root.Count(), 2) << length;
        EXPECT_EQ(root.SubItems(1)->Name(), root.SubItems(0)->Name()) << length;
        EXPECT_EQ(root.SubItems(1)->Params(), QStringList{QStringLiteral("a=1")}) << length;
        EXPECT_EQ(root.SubItems(1)->Text(), QStringLiteral("y")) << length;
    }
}

// The read texts live in blocks the tree shares with callers: when the tree
// goes, what callers kept stays whole and is left the only holder of its
// memory, whether its block held many texts, one long text or a text the
// caller set.
TEST(XMLTextForm, TextsKeptByCallersOutliveTheTreeAsTheirOnlyHolders)
{
    QString text = QStringLiteral("<R>");
    constexpr int Records = 4000; // texts over several shared blocks
    for (int i = 0; i < Records; ++i)
        text += QStringLiteral("<a>Запись номер %1</a>").arg(i);
    const QString longText(20000, QChar(u'ж'));
    text += QStringLiteral("<long>") + longText + QStringLiteral("</long></R>");

    // A tree whose texts stayed as read gives them back a block at a time;
    // one whose texts changed visits its elements. Either is freed, or its
    // root is emptied for another document, or its elements are deleted.
    enum Ending { Freed, Emptied, Deleted };
    for (const bool changed : {false, true}) {
        for (const Ending ending : {Freed, Emptied, Deleted}) {
            std::vector<std::pair<QString, QString>> kept; // a copy and its expected value
            {
                TXMLItem root;
                root.SetAsString(text);
                ASSERT_EQ(root.Count(), Records + 1);
                if (changed) {
                    root.SubItems(1)->SetText(root.SubItems(Records - 1)->Text());
                    root.SubItems(2)->SetText(QString::number(42));
                    kept.emplace_back(root.SubItems(1)->Text(), QStringLiteral("Запись номер %1").arg(Records - 1));
                    kept.emplace_back(root.SubItems(2)->Text(), QStringLiteral("42"));
                } else {
                    kept.emplace_back(root.SubItems(Records - 1)->Text(),
                                      QStringLiteral("Запись номер %1").arg(Records - 1));
                }
                kept.emplace_back(root.SubItems(0)->Text(), QStringLiteral("Запись номер 0"));
                kept.emplace_back(root.SubItems(Records)->Text(), longText);
                if (ending == Emptied) {
                    root.Clear();
                    root.SetAsString(QStringLiteral("<R><a>другой</a></R>"));
                    EXPECT_EQ(root.SubItems(0)->Text(), QStringLiteral("другой"));
                }
                while (ending == Deleted && root.Count() > 0)
                    root.Delete(root.Count() - 1);
            }
            for (const auto &[copy, expected] : kept) {
                EXPECT_EQ(copy, expected) << changed << ending;
                EXPECT_TRUE(copy.isDetached()) << changed << ending << ' ' << copy.left(20).toStdString();
            }
        }
    }
}

// Records of a document each bring a name of their own (an unnamed element
// is written as "NodeN") beside field names that come again and again, more
// of them than the reader keeps tags of.
QString RecordsOfManyFields(int records, int fields)
{
    QString text = QStringLiteral("<R>");
    for (int record = 1; record <= records; ++record) {
        text += QStringLiteral("<Node%1>").arg(record);
        for (int field = 0; field < fields; ++field)
            text += QStringLiteral("<Поле%1>%2</Поле%1>").arg(field).arg(record);
        text += QStringLiteral("</Node%1>").arg(record);
    }
    return text + QStringLiteral("</R>");
}

// A name is made once for its elements, or twice when its tag left the
// reader's cache before it came again; every name is found.
TEST(XMLTextForm, ElementsOfOneNameShareItAndEveryNameIsFound)
{
    constexpr int Records = 6;
    constexpr int Fields = 700;
    TXMLItem root;
    root.SetAsString(RecordsOfManyFields(Records, Fields));
    ASSERT_EQ(root.Count(), Records);
    std::set<const QString *> entries;
    for (int record = 0; record < Records; ++record) {
        for (int field = 0; field < Fields; ++field) {
            const QString &name = root.SubItems(record)->SubItems(field)->Name();
            ASSERT_EQ(name, QStringLiteral("Поле%1").arg(field));
            entries.insert(&name);
            if (record > 1) {
                ASSERT_EQ(&name, &root.SubItems(1)->SubItems(field)->Name()) << record << ' ' << field;
            }
        }
    }
    EXPECT_LE(entries.size(), std::size_t(2 * Fields));
    EXPECT_EQ(root.IndexOfName(QStringLiteral("node2")), 1);
    EXPECT_EQ(root.SubItems(2)->IndexOfName(QStringLiteral("ПОЛЕ699")), 699);
    EXPECT_EQ(root.NamedItem(QStringLiteral("Node3")), root.SubItems(2));
}

// Names of elements that go are forgotten, and their entries taken again,
// without touching the names that stay.
TEST(XMLTextForm, NamesOutliveNoElementAndElementsKeepTheirNames)
{
    TXMLItem root;
    for (int round = 0; round < 3; ++round) {
        root.SetAsString(RecordsOfManyFields(50, 3));
        for (int record = 48; record >= 0; record -= 2)
            root.Delete(record);
        for (int i = 0; i < 100; ++i)
            root.New(QStringLiteral("Новый%1").arg(i))->NamedItem(QStringLiteral("Поле1"));
        ASSERT_EQ(root.Count(), 125);
        for (int record = 0; record < 25; ++record) {
            TXMLItem *kept = root.SubItems(record);
            ASSERT_EQ(kept->Name(), QStringLiteral("Node%1").arg(2 * record + 2));
            ASSERT_EQ(kept->SubItems(1)->Name(), QStringLiteral("Поле1"));
            ASSERT_EQ(&kept->SubItems(1)->Name(), &root.SubItems(25)->SubItems(0)->Name());
        }
        EXPECT_EQ(root.SubItems(124)->Name(), QStringLiteral("Новый99"));
    }
}

TEST(XMLTextForm, TextsAndNamesDecodeAsQtDoesWhereverARunOfCyrillicBreaks)
{
    // Runs of two-byte characters are decoded several at a time: a break of
    // the run at any place, valid or not, must read as Qt's decoder reads it.
    const QByteArray breaks[] = {"\xD0", "\x80", "\xC1\xBF", "\xD0\xD0", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                 "a", " ", "&amp;", "\xC2\xA0"};
    const QByteArray letter = QStringLiteral("Ж").toUtf8();
    for (const QByteArray &cut : breaks) {
        for (int length = 1; length <= 20; ++length) {
            for (int at = 0; at <= length; ++at) {
                const QByteArray raw = letter.repeated(at) + cut + letter.repeated(length - at);
                TXMLItem item;
                LoadXMLBytes(item, "\xEF\xBB\xBF<A>x" + raw + "y</A>");
                QString expected = QString::fromUtf8("x" + raw + "y");
                expected.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                ASSERT_EQ(item.Text(), expected) << raw.toHex().constData();
                if (cut.contains(' ') || cut.contains('&'))
                    continue;
                LoadXMLBytes(item, "\xEF\xBB\xBF<" + raw + "/>");
                ASSERT_EQ(item.Name(), QString::fromUtf8(raw)) << raw.toHex().constData();
            }
        }
    }
}

TEST(XMLTextForm, LoadingIntoAChildSendsTrailingTokensToItsParent)
{
    TXMLItem root;
    TXMLItem *child = root.New(QStringLiteral("C"));
    child->SetAsString(QStringLiteral("<X>1</X><Y/>"));
    EXPECT_EQ(root.GetAsString(), QStringLiteral("<Item>\r\n  <X>1</X>\r\n  <Y/>\r\n</Item>"));
}

TEST(XMLTextForm, InputWithoutByteOrderMarkIsWindows1251)
{
    QStringEncoder encoder("windows-1251");
    ASSERT_TRUE(encoder.isValid());
    const QByteArray ansi = encoder.encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Окно>Привет</Окно>"));
    TECXMLParser doc;
    Load(doc, ansi);
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("Окно"));
    EXPECT_EQ(doc.Root()->Text(), QStringLiteral("Привет"));
}

// A compressed table another program wrote as UTF-8 under a declaration and
// without a mark reads as UTF-8 and is written back so.
TEST(XMLTextForm, InputWithoutMarkDeclaringUtf8IsReadAndWrittenAsUtf8)
{
    for (const char *declaration : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", " <?xml version='1.0' encoding = 'utf-8' ?>"}) {
        SCOPED_TRACE(declaration);
        const QByteArray utf8 = QByteArray(declaration) + QStringLiteral("<Rows><R><DSC>Подоконник «Б»</DSC></R></Rows>").toUtf8();
        TECXMLParser doc;
        doc.LoadFromBytesCompressed(CompressBytes(utf8), 0, 0, 0);
        EXPECT_EQ(doc.Root()->Name(), QStringLiteral("Rows"));
        EXPECT_EQ(doc.Root()->NamedItem(QStringLiteral("R"))->NamedItem(QStringLiteral("DSC"))->Text(),
                  QStringLiteral("Подоконник «Б»"));
        TECXMLParser again;
        again.LoadFromBytesCompressed(doc.SaveToBytesCompressed(0, 0, 0), 0, 0, 0);
        EXPECT_EQ(again.Root()->NamedItem(QStringLiteral("R"))->NamedItem(QStringLiteral("DSC"))->Text(),
                  QStringLiteral("Подоконник «Б»"));
    }
}

TEST(XMLTextForm, TokenizerCountsLinesAndClassifiesTokens)
{
    TXMLTokenizer tokens(QStringLiteral("<?x?>\n<!-- c -->\r\n<A>\n text \n</A><B/>"));
    QList<int> kinds;
    while (tokens.CurrentToken() != TXMLTokenizer::EndOfInput) {
        kinds << tokens.CurrentToken();
        tokens.Next();
    }
    EXPECT_EQ(kinds, QList<int>({8, 6, 10, 9, 11, 12}));
    EXPECT_EQ(tokens.SourceLine(), 4);
}

TEST(XMLTextForm, EscapeAndUnescapeAreInverse)
{
    const QString text = QStringLiteral("a&b<c>d\"e'f\ng\rh/i&lt;");
    EXPECT_EQ(XMLEscape(text), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&apos;f&#10;g&#13;h/i&amp;lt;"));
    EXPECT_EQ(XMLEscape(QStringLiteral("a/b"), XMLEscapeMode::Name), QStringLiteral("a&#47;b"));
    EXPECT_EQ(XMLUnescape(XMLEscape(text, XMLEscapeMode::Name)), text);
    EXPECT_EQ(XMLUnescape(u"&amp;amp; &#65; &unknown; &"), QStringLiteral("&amp; &#65; &unknown; &"));
    // control characters, and blanks at a text's ends; only the forms written are read
    const QString controls = QStringLiteral(" a\tb") + QChar(0) + QStringLiteral("\x1f ");
    EXPECT_EQ(XMLEscape(controls), QStringLiteral("&#32;a&#9;b&#0;&#31;&#32;"));
    EXPECT_EQ(XMLUnescape(XMLEscape(controls)), controls);
    EXPECT_EQ(XMLEscape(QStringLiteral(" a b "), XMLEscapeMode::Name), QStringLiteral(" a b "));
    EXPECT_EQ(XMLUnescape(u"&#09;&#033;&#33;&#100;&#3"), QStringLiteral("&#09;&#033;&#33;&#100;&#3"));
}

TEST(XMLTextForm, FilesSaveAndLoadAndMissingFilesRaise)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.xml"));
    TECXMLParser doc;
    doc.Root()->NamedItem(QStringLiteral("Размер"))->SetAsInteger(1400);
    doc.SaveToFile(path);
    TECXMLParser copy;
    copy.LoadFromFile(path);
    EXPECT_EQ(copy.Root()->NamedItem(QStringLiteral("размер"))->AsInteger(), 1400);
    EXPECT_THROW(copy.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), EFileError);
    EXPECT_THROW(doc.SaveToFile(dir.filePath(QStringLiteral("no/such/folder.xml"))), EFileError);

    // Saving again replaces the content whole.
    doc.Root()->Clear();
    doc.SaveToFile(path);
    copy.LoadFromFile(path);
    EXPECT_EQ(copy.Root()->Count(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("model.xml")});
}

TEST(XMLTextForm, StreamIsTheTextFormInUtf8)
{
    // Pairs of surrogates are one character; an unpaired one is written as
    // QString::toUtf8 writes it.
    const QChar loneHigh(0xD83D);
    const QChar loneLow(0xDE00);
    TXMLItem item;
    item.SetName(QStringLiteral("Окно/😀") + loneLow);
    item.SetText(QStringLiteral("ß € 😀 <&>\"'\r\n") + loneHigh);
    item.New(QStringLiteral("a") + loneHigh)->SetText(loneLow + QStringLiteral("x") + loneHigh);
    item.New(QStringLiteral("b"))->Params() << QStringLiteral("k=") + loneHigh + QStringLiteral("ü");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    item.SaveToStream(buffer);
    EXPECT_EQ(buffer.data(), QByteArray("\xEF\xBB\xBF") + item.GetAsString().toUtf8());
}

TEST(XMLTextForm, ElementStreamHasByteOrderMarkAndNoDeclaration)
{
    TXMLItem item;
    item.SetName(QStringLiteral("Я"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    item.SaveToStream(buffer);
    EXPECT_EQ(buffer.data(), QByteArray("\xEF\xBB\xBF<\xD0\xAF/>"));
}
