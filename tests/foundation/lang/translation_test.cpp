/*
 * Tests the translation of program texts, from single keys up to the sources as a whole. The
 * fixture's tests share two dictionaries and the current language, which outlive a test, so SetUp
 * gives them a known state and tests that need the real dictionary load it themselves. Small tests
 * pin how braces, blanks, missing keys and language codes are treated. Larger ones compare the
 * real dictionary's entries by Shape and use the readers of braced_texts.h to find keys without an
 * entry. The rest cover exception messages, data sets and Qt's own texts.
 */
#include "foundation/lang/translation.h"

#include "braced_texts.h"

#include "foundation/lang/qt_translations.h"
#include "foundation/lang/translate_data_set.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Each test starts in Russian with a small German main dictionary and an
// empty second one, and leaves the program's own dictionary behind.
class Translation : public ::testing::Test {
protected:
    // Clearing comes first because a lookup that finds nothing adds an entry, and entries left by
    // an earlier test would change what Holds sees.
    void SetUp() override
    {
        LangDictionary().Root()->Clear();
        LangDictionary2().Root()->Clear();
        Add(LangDictionary(), QStringLiteral("Файл"), QStringLiteral("Datei"));
        Add(LangDictionary(), QStringLiteral("a"), QStringLiteral("x {b} y"));
        Add(LangDictionary(), QStringLiteral("b"), QStringLiteral("B"));
        Add(LangDictionary(), QStringLiteral("loop"), QStringLiteral("<{loop}>"));
        Add(LangDictionary(), QStringLiteral(" копия"), QStringLiteral("Kopie"));
        Add(LangDictionary(), QStringLiteral("Параметры:  "), QStringLiteral("Parameter:"));
        Add(LangDictionary2(), QStringLiteral("Заказ"), QStringLiteral("Auftrag"));
        SetCurrentLanguage(QStringLiteral("ru"));
    }
    void TearDown() override
    {
        SetCurrentLanguage(QStringLiteral("ru"));
        LoadLanguageResource(QStringLiteral("LNG"));
        LangDictionary2().Root()->Clear();
        Exception::SetTranslator({});
    }
    static void Add(TECXMLParser &dictionary, const QString &key, const QString &german)
    {
        // NamedItem creates the entry and its language node when they are absent, which the
        // freshly cleared root needs. Holds therefore asks by index instead, so as not to create
        // the very entry it looks for.
        dictionary.Root()->NamedItem(key)->NamedItem(QStringLiteral("de"))->SetText(german);
    }
    static bool Holds(TECXMLParser &dictionary, const QString &key)
    {
        return dictionary.Root()->IndexOfName(key) >= 0;
    }
};

TEST_F(Translation, RussianDropsOnlyTheBraces)
{
    EXPECT_EQ(TranslateText(QStringLiteral("Открыть {Файл} %s")), QStringLiteral("Открыть Файл %s"));
    EXPECT_FALSE(Holds(LangDictionary(), QStringLiteral("Открыть")));
}

TEST_F(Translation, TextsInGerman)
{
    SetCurrentLanguage(QStringLiteral("de"));
    // A translation is searched for keys again, but the text around a key is not: {a} becomes x
    // {b} y and then x B y, while in {a {b} c} the outer braces stay although they pair up after
    // the replacement. A key's outer blanks are put back around its translation: the two behind
    // Параметры: return behind Parameter:, before the 2.
    const struct {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"{Файл}", u"Datei"},
        {u"{ФАЙЛ}: %s", u"Datei: %s"},         // keys match ignoring case
        {u"{Заказ}", u"Auftrag"},              // only in the second dictionary
        {u"{Нет такого}", u"Нет такого"},      // in neither: the key itself
        {u"{a {b} c}", u"{a B c}"},            // only the innermost pair
        {u"{a}", u"x B y"},                    // keys inside a translation
        {u"{}", u""},
        {u"} {b", u"} {b"},                    // unpaired braces stay
        {u"{b}}{b}", u"B}B"},
        {u"no keys", u"no keys"},
        // The dictionary holds no blanks around a text: the key's stay.
        {u"Окно{ копия}", u"Окно Kopie"},
        {u"{Параметры:  }2", u"Parameter:  2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranslateText(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(Translation, SelfReferringEntryEnds)
{
    SetCurrentLanguage(QStringLiteral("de"));
    // Each round adds a pair of angle brackets: <{loop}>, then <<{loop}>>, and so on. Three
    // opening ones show repeated expansion, and the {loop} left over shows that it stopped with
    // the key still there. The number of rounds is not pinned.
    const QString text = TranslateText(QStringLiteral("{loop}"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<<<"))) << text.left(20).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("{loop}")));
}

TEST_F(Translation, MissingKeyIsAddedEmptyToBothDictionaries)
{
    SetCurrentLanguage(QStringLiteral("de"));
    const QString key = QStringLiteral("Нет такого");
    EXPECT_EQ(TranslateKey(key), key);
    EXPECT_TRUE(Holds(LangDictionary(), key));
    EXPECT_TRUE(Holds(LangDictionary2(), key));
    EXPECT_TRUE(LangDictionary2().Root()->NamedItem(key)->NamedItem(QStringLiteral("de"))->Text().isEmpty());
}

TEST_F(Translation, LanguageCodesIgnoreCaseButOnlyExactRuSkipsLookups)
{
    SetCurrentLanguage(QStringLiteral("DE"));
    EXPECT_EQ(TranslateKey(QStringLiteral("Файл")), QStringLiteral("Datei"));
    // RU is not the exact code ru, so the lookup runs, finds no text for that language and returns
    // the key. SetUp put Файл in the first dictionary alone, so its entry in the second one comes
    // from a lookup.
    SetCurrentLanguage(QStringLiteral("RU"));
    EXPECT_EQ(TranslateKey(QStringLiteral("Файл")), QStringLiteral("Файл"));
    EXPECT_TRUE(Holds(LangDictionary2(), QStringLiteral("Файл")));
}

TEST_F(Translation, ResourceDictionaries)
{
    LoadLanguageResource(QStringLiteral("LNG"));
    SetCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Файл}")), QStringLiteral("File"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Ожидается \")\" в позиции %d}")),
              QStringLiteral("\")\" expected at position %d"));
    SetCurrentLanguage(QStringLiteral("ua"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Закрыть}")), QStringLiteral("Закрити"));

    // The variant's own wording wins; what it lacks comes from the program's
    // dictionary, German and the other languages alike.
    LoadLanguageResource(QStringLiteral("lng_aan"));
    SetCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Количество}")), QStringLiteral("Menge"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Заказ}")), QStringLiteral("Auftrag"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Применить}")), QStringLiteral("Anwenden"));
    SetCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Файл}")), QStringLiteral("File"));
    // Going back to LNG has to bring back its own word Anzahl, so loading a dictionary must
    // replace the variant's wording and not leave it on top.
    LoadLanguageResource(QStringLiteral("LNG"));
    SetCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Количество}")), QStringLiteral("Anzahl"));
    // The variant is loaded again so that the next check can tell the cases apart: had the failed
    // load fallen back to LNG, the answer would be Anzahl and not Menge.
    LoadLanguageResource(QStringLiteral("lng_aan"));

    // A dictionary that is not there leaves the loaded one in place.
    LoadLanguageResource(QStringLiteral("NOSUCH"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Количество}")), QStringLiteral("Menge"));
}

// What a translation keeps of its key, printed so that a difference reads
// well: printf-style placeholders and "%%" in order (the arguments fill them
// in order), Qt's %1..%9 in any order (they are numbered), and the number of
// line breaks.
QString Shape(const QString &text)
{
    // The blank is left out of the flags, so 5% discount holds no placeholder although printf
    // accepts a blank there. The printf form is tried before the single digit: %1d matches as
    // width 1 with d, while %1 before a blank falls through to Qt's form.
    static const QRegularExpression placeholder(
        QStringLiteral("%(%|[-+#0]*(\\d+|\\*)?(\\.(\\d+|\\*))?(hh|h|ll|l|L|q|j|z|t)?[diouxXeEfFgGcsp]|[1-9])"));
    QStringList ordered;
    QStringList numbered;
    // A two-character match ending in a digit is Qt's numbered kind; the rest, %% included, keeps
    // its order. Sorting the numbered ones gives %1 из %2 and %2 of %1 the same middle part, %1
    // %2.
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text))
        (match.capturedLength() == 2 && match.captured().at(1).isDigit() ? numbered : ordered) << match.captured();
    numbered.sort();
    return ordered.join(u' ') + QStringLiteral(" | ") + numbered.join(u' ') + QStringLiteral(" | ")
        + QString::number(text.count(u'\n')) + QStringLiteral(" line breaks");
}

TEST(TextShape, PlaceholdersAndLineBreaks)
{
    // A placeholder's full text is compared, so a changed width counts: %-10.2f and %.2f differ.
    const struct {
        const char16_t *key;
        const char16_t *translation;
        bool same;
    } cases[] = {
        {u"Файл %s не найден", u"File %s not found", true},
        {u"%s из %d", u"%d of %s", false},                 // printf arguments go in order
        {u"%-10.2f руб.", u"%.2f rub.", false},
        {u"%1 из %2", u"%2 of %1", true},                  // numbered ones may move
        {u"%1 из %2", u"%1 of %3", false},
        {u"Скидка 5%", u"5% discount", true},               // a bare percent sign is no placeholder
        {u"100%% готово", u"100% done", false},
        {u"Строка 1\nСтрока 2", u"Line 1 Line 2", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Shape(QString::fromUtf16(c.key)) == Shape(QString::fromUtf16(c.translation)), c.same)
            << QString::fromUtf16(c.key).toStdString();
}

TEST_F(Translation, EveryEntryOfTheProgramsDictionaryTranslatesEachLanguageWithTheKeysPlaceholders)
{
    LoadLanguageResource(QStringLiteral("LNG"));
    TXMLItem *root = LangDictionary().Root();
    // An empty dictionary would let the loop below pass without a single check.
    ASSERT_GT(root->Count(), 0);
    for (int i = 0; i < root->Count(); ++i) {
        TXMLItem *entry = root->SubItems(i);
        for (const char *language : {"de", "it", "en", "pl", "ua"}) {
            // The entry's name is the Russian text itself, so ru is not in the list. A language
            // without a text gives an empty string and fails the next line.
            const QString text = entry->NamedItem(QString::fromLatin1(language))->Text();
            EXPECT_FALSE(text.isEmpty()) << entry->Name().toStdString() << " " << language;
            EXPECT_EQ(Shape(text), Shape(entry->Name())) << entry->Name().toStdString() << " " << language;
        }
    }
    // Keys with the characters a tag name does not usually hold.
    SetCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Раздельный монтаж/демонтаж}")), QStringLiteral("Separate installation/removal"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Значение '%s' не является допустимым целым числом}")),
              QStringLiteral("The value '%s' is not a valid whole number"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Логотип (кликнуть 2 раза)}")), QStringLiteral("Logo (double-click)"));
}

// What counts as a text the program can show: see braced_texts.h.
TEST(BracedTexts, OnlyTheTextsTheProgramCanShowAreKeys)
{
    const auto cpp = [](const QString &source) { return CppStringLiterals(source); };
    const auto pascal = [](const QString &source) { return PascalStringLiterals(source); };
    const auto report = [](const QString &source) { return ReportTexts(source.toUtf8()); };
    const struct {
        std::function<QStringList(const QString &)> literals;
        const char16_t *source;
        const char16_t *keys;
    } cases[] = {
        {cpp, u"f(\"{Открыть}\"); // \"{Комментарий}\"\n/* \"{Нет}\" */", u"Открыть"},
        {cpp, u"g(u\"{Первая \" /* ; */\n  \"строка}\", L\"{Да}\")", u"Первая строка|Да"},
        {cpp, u"QStringLiteral(\"{Строка\\n\\\"два\\\"\\x41\\101\\u0411}\")", u"Строка\n\"два\"AAБ"},
        {cpp, u"R\"x({Сырой \"текст\" \\n})x\"", u"Сырой \"текст\" \\n"},
        {cpp, u"int n = 1'000; char c = '\"'; char16_t d = u'\"'; s = \"{Да}\";", u"Да"},
        {cpp, u"\"{a {Файл} b} {font-size: 2px;} {Цена} {Price}\"", u"Файл|Цена"},
        {pascal, u"{ it's a note } (* '{Нет}' *) // '{Нет}'\n"
                 u"ShowMessage('{Сценарий ''%s''}' + '{Да'#13#10'ещё}');",
         u"Сценарий '%s'|Да\r\nещё"},
        {report, u"<R><Memo text=\"{Цена} &amp; {Скидка}\"/><Memo>{Текст}</Memo>"
                 u"<Script>{ it's a note } begin ShowMessage('{Из сценария}'); end.</Script></R>",
         u"Цена|Скидка|Текст|Из сценария"},
    };
    for (const auto &c : cases) {
        QStringList keys;
        for (const QString &text : c.literals(QString::fromUtf16(c.source)))
            keys << BracedKeys(text);
        EXPECT_EQ(keys.join(u'|'), QString::fromUtf16(c.keys)) << QString::fromUtf16(c.source).toStdString();
    }
}

// Every braced text of src/, the report templates and the built-in scripts
// has an entry; the test above then holds each entry to all five languages.
TEST_F(Translation, EveryBracedTextOfTheSourcesHasAnEntry)
{
    LoadLanguageResource(QStringLiteral("LNG"));
    const QMap<QString, QString> keys = BracedKeysOfSources(QStringLiteral(BRELMOX_SOURCE_DIR));
    // A wrong source path would give an empty map and so no missing keys; asking first for one key
    // expected in the sources rules that out.
    ASSERT_TRUE(keys.contains(QStringLiteral("Закрыть"))) << "the sources were not found";
    TXMLItem *root = LangDictionary().Root();
    QStringList missing;
    for (auto key = keys.cbegin(); key != keys.cend(); ++key)
        if (root->IndexOfName(key.key()) < 0)
            missing << u'"' + key.key() + QStringLiteral("\"  ") + key.value();
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of " << keys.size() << " keys have no entry; the first 50:\n"
                                   << missing.mid(0, 50).join(u'\n').toStdString();
}

// A template's memos print their own words only as keys, so that a report
// reads in the user's language: outside its [expressions] and {keys} no memo
// of resources/reports holds a Cyrillic letter.
TEST(BracedTexts, TemplateMemosPrintTheirOwnWordsAsKeys)
{
    static const QRegularExpression expression(QStringLiteral("\\[[^\\[\\]]*\\]"));
    static const QRegularExpression key(QStringLiteral("\\{[^{}]*\\}"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QDirIterator templates(QStringLiteral(BRELMOX_SOURCE_DIR "/resources/reports"), {QStringLiteral("*.fr3")});
    int memos = 0;
    QStringList plain;
    while (templates.hasNext()) {
        QFile file(templates.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QXmlStreamReader reader(&file);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Memo"))
                continue;
            ++memos;
            const QString memo = reader.attributes().value(QLatin1String("text")).toString();
            // Worked on as a copy, since a failure prints the full memo. Each pass of the loop
            // removes the bracket pairs that hold no brackets: [a[b]] becomes [a], then nothing.
            // An unpaired bracket does not match, so the loop ends.
            QString text = memo;
            // Expressions nest: the innermost go first.
            while (text.contains(expression))
                text.remove(expression);
            if (text.remove(key).contains(cyrillic))
                plain << templates.fileInfo().fileName() + QStringLiteral(": ") + memo;
        }
    }
    EXPECT_GT(memos, 500) << "the templates were not found";
    EXPECT_TRUE(plain.isEmpty()) << plain.join(u'\n').toStdString();
}

TEST_F(Translation, ExceptionMessagesAreTranslatedThenFilled)
{
    LoadLanguageResource(QStringLiteral("LNG"));
    InstallExceptionTranslator();
    SetCurrentLanguage(QStringLiteral("de"));
    // The argument {x} keeps its braces because the message is translated before the argument is
    // filled in, so the argument is not taken for a key. The same object answers in Russian after
    // the switch, which shows that Message translates when it is asked, not when the exception is
    // created.
    const EConvertError error(QStringLiteral("{Неизвестная функция %s}"), {QStringLiteral("{x}")});
    EXPECT_EQ(error.Message(), QStringLiteral("Unbekannte Funktion {x}"));
    SetCurrentLanguage(QStringLiteral("ru"));
    EXPECT_EQ(error.Message(), QStringLiteral("Неизвестная функция {x}"));
}

} // namespace

TEST_F(Translation, DataSetShowsTheTranslationOfNameInNameT)
{
    DataSet ds;
    ds.FieldDefs().Add(QStringLiteral("NAME"), FieldType::String, 40);
    ds.AddField(std::make_unique<Field>(QStringLiteral("NAME"), FieldType::String, 40));
    Field *translated = ds.AddField(
        std::make_unique<Field>(QStringLiteral("NAME_T"), FieldType::String, 40, FieldKind::Calculated));
    translated->SetDisplayLabel(QStringLiteral("{Файл}"));
    // Runs while the language is still Russian from SetUp. The display label is translated once,
    // here, so it stays Файл after the switch to German below, whereas NAME_T is worked out after
    // the switch and reads Auftrag 7.
    TranslateDataSetTexts(ds);
    ASSERT_TRUE(ds.Events().OnCalcFields);
    ds.CreateDataSet();

    SetCurrentLanguage(QStringLiteral("de"));
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("{Заказ} 7"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME_T"))->AsString(), QStringLiteral("Auftrag 7"));
    EXPECT_EQ(translated->DisplayLabel(), QStringLiteral("Файл"));

    // A data set that already has a handler keeps it.
    DataSet own;
    own.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    own.AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer));
    own.AddField(std::make_unique<Field>(QStringLiteral("X_T"), FieldType::String, 10, FieldKind::Calculated));
    bool called = false;
    own.Events().OnCalcFields = [&](DataSet &) { called = true; };
    TranslateDataSetTexts(own);
    own.CreateDataSet();
    own.Append();
    own.Post();
    // TranslateDataSetTexts ran after this handler was set; the flag shows that the handler was
    // still in place for the new record.
    EXPECT_TRUE(called);
}

// Qt's own texts and the default locale (calendars, file types, month
// names) follow the program's language.
TEST(QtTranslations, QtsTextsAndTheDefaultLocaleFollowTheLanguage)
{
    // The result tells whether Qt's Russian texts could be installed, so the button text is
    // checked only then. Month names come from QLocale's own data and are checked either way.
    const bool russianInstalled = LoadQtTranslations(QStringLiteral("RU"));
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().standaloneMonthName(3), QStringLiteral("март"));
    if (russianInstalled) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }
    // English has to displace any Russian texts loaded before: with no translation found,
    // translate gives back the source text Cancel.
    LoadQtTranslations(QStringLiteral("EN"));
    EXPECT_EQ(QLocale().standaloneMonthName(3), QStringLiteral("March"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_FALSE(LoadQtTranslations(QStringLiteral("C"))); // as the other tests run
}
