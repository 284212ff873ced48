#include "foundation/lang/translation.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A translation may itself hold keys, which are translated in turn; a
// dictionary whose entries refer to each other must not hang the program,
// so translated text is rescanned only this many times per call.
constexpr int MaxRescans = 1024;

// The program's dictionary; the other resources are variants of it.
constexpr QLatin1String MainResource("LNG");

struct Dictionaries {
    Dictionaries()
    {
        LoadInto(main, QString(MainResource));
    }

    // Reads a resource dictionary into the document; a missing resource or one
    // that is not UTF-8 text leaves the document as it was (texts then show
    // their keys) and gives false. The tree reader itself never fails.
    static bool LoadInto(TECXMLParser &document, const QString &name)
    {
        QFile file(QStringLiteral(":/lang/") + name.toUpper() + QStringLiteral(".xml"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(file.readAll());
        if (utf8.hasError())
            return false;
        document.Root()->SetAsString(text);
        return true;
    }

    QMutex mutex;
    QString language = QStringLiteral("ru");
    TECXMLParser main;
    TECXMLParser second;
};

Dictionaries &State()
{
    static Dictionaries state;
    return state;
}

qsizetype LeadingBlanks(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == u' ')
        ++n;
    return n;
}

qsizetype TrailingBlanks(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == u' ')
        ++n;
    return n;
}

// The dictionary's reader drops the blanks around a text, so the blanks
// around a key (what joins it to the text beside it) go around its
// translation.
QString WithBlanksOf(const QString &key, const QString &translation)
{
    const qsizetype lead = std::max<qsizetype>(0, LeadingBlanks(key) - LeadingBlanks(translation));
    const qsizetype trail = std::max<qsizetype>(0, TrailingBlanks(key) - TrailingBlanks(translation));
    if (lead == 0 && trail == 0)
        return translation;
    return QString(lead, u' ') + translation + QString(trail, u' ');
}

bool HasBrace(const QString &text)
{
    return text.contains(QLatin1Char('{')) || text.contains(QLatin1Char('}'));
}

} // namespace

QString CurrentLanguage()
{
    Dictionaries &state = State();
    QMutexLocker locker(&state.mutex);
    return state.language;
}

void SetCurrentLanguage(const QString &language)
{
    Dictionaries &state = State();
    QMutexLocker locker(&state.mutex);
    state.language = language;
}

TECXMLParser &LangDictionary()
{
    return State().main;
}

TECXMLParser &LangDictionary2()
{
    return State().second;
}

void LoadLanguageResource(const QString &name)
{
    Dictionaries &state = State();
    QMutexLocker locker(&state.mutex);
    if (!Dictionaries::LoadInto(state.main, name) || name.compare(MainResource, Qt::CaseInsensitive) == 0)
        return;
    // A variant holds the texts it words otherwise; the rest come from the
    // program's dictionary.
    TECXMLParser program;
    if (Dictionaries::LoadInto(program, QString(MainResource)))
        state.main.Root()->Merge(program.Root());
}

QString TranslateKey(const QString &key)
{
    Dictionaries &state = State();
    QMutexLocker locker(&state.mutex);
    if (state.language == QLatin1String("ru"))
        return key;
    QString text = state.main.Root()->NamedItem(key)->NamedItem(state.language)->Text();
    if (text.isEmpty())
        text = state.second.Root()->NamedItem(key)->NamedItem(state.language)->Text();
    return text.isEmpty() ? key : WithBlanksOf(key, text);
}

bool IsKeyInAnyLanguage(const QString &text, const QString &key)
{
    if (text == key)
        return true;
    if (text.isEmpty())
        return false;
    Dictionaries &state = State();
    QMutexLocker locker(&state.mutex);
    for (TECXMLParser *dictionary : {&state.main, &state.second}) {
        TXMLItem *root = dictionary->Root();
        const int entry = root->IndexOfName(key);
        if (entry < 0)
            continue;
        const TXMLItem *languages = root->SubItems(entry);
        for (int i = 0; i < languages->Count(); ++i)
            if (languages->SubItems(i)->Text() == text)
                return true;
    }
    return false;
}

QString TranslateText(const QString &text)
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString result = text;
    qsizetype open = -1;
    int rescans = 0;
    qsizetype i = 0;
    while (i < result.size()) {
        const QChar c = result.at(i);
        if (c == QLatin1Char('{')) {
            open = i++;
            continue;
        }
        if (c == QLatin1Char('}') && open >= 0) {
            const QString translation = TranslateKey(result.mid(open + 1, i - open - 1));
            result.replace(open, i - open + 1, translation);
            // Scanning goes on inside the translation, so keys in it are translated too.
            if (HasBrace(translation) && rescans < MaxRescans) {
                ++rescans;
                i = open;
            } else {
                i = open + translation.size();
            }
            open = -1;
            continue;
        }
        ++i;
    }
    return result;
}

void InstallExceptionTranslator()
{
    Exception::SetTranslator(&TranslateText);
}
