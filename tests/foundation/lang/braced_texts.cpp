/*
 * Collects the texts in C++ sources, Pascal scripts and report templates, and picks out the braced
 * Cyrillic keys in them. BracedKeysOfSources walks three folders under a root, turns each matching
 * file into a list of decoded texts with the reader for its kind, and passes each text to
 * BracedKeys. CppScanner works on a view of the source with one shared position that its methods
 * move. The Pascal reader also serves the scripts inside a template. Unreadable files raise no
 * error here; they just yield no keys.
 */
#include "braced_texts.h"

#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Reads the string literals of C++ source from left to right.
class CppScanner {
public:
    explicit CppScanner(QStringView source) : FText(source) {}

    QStringList Literals()
    {
        QStringList literals;
        while (FPos < FText.size()) {
            if (SkipComment())
                continue;
            QString literal;
            if (!ReadLiteral(literal))
                continue;
            // Literals with only blanks and comments between them are one.
            for (;;) {
                const qsizetype after = FPos;
                while (SkipBlank() || SkipComment()) {
                }
                if (!ReadLiteral(literal)) {
                    // The failed ReadLiteral has stepped over one token without adding to literal;
                    // going back to the literal's end leaves that token to the outer loop.
                    FPos = after;
                    break;
                }
            }
            literals << literal;
        }
        return literals;
    }

private:
    // Gives a null character past the end, which is no letter, blank, quote or digit, so the
    // readers can look ahead without a bounds check.
    QChar At(qsizetype i) const { return i < FText.size() ? FText[i] : QChar(); }

    bool SkipBlank()
    {
        if (FPos < FText.size() && At(FPos).isSpace()) {
            ++FPos;
            return true;
        }
        return false;
    }

    bool SkipComment()
    {
        if (At(FPos) != u'/')
            return false;
        if (At(FPos + 1) == u'/') {
            const qsizetype end = FText.indexOf(u'\n', FPos);
            FPos = end < 0 ? FText.size() : end;
            return true;
        }
        if (At(FPos + 1) == u'*') {
            const qsizetype end = FText.indexOf(u"*/", FPos + 2);
            FPos = end < 0 ? FText.size() : end + 2;
            return true;
        }
        return false;
    }

    // Appends the string literal at the position to text and steps past it;
    // anything else (a word, a number, a character literal, one sign) is
    // stepped over and false returned.
    bool ReadLiteral(QString &text)
    {
        const qsizetype start = FPos;
        // The whole word is taken before it is compared, so a name that merely ends in u or R is
        // no prefix. Without the separator case, the quote in 1'000 would open a character literal
        // and swallow code up to the next single quote or line end.
        if (IsWordChar(At(FPos))) {
            const bool number = At(FPos).isDigit();
            // Digit separators (1'000) belong to the number.
            while (IsWordChar(At(FPos)) || (number && At(FPos) == u'\'' && IsWordChar(At(FPos + 1))))
                ++FPos;
            const QStringView word = FText.mid(start, FPos - start);
            const bool prefix = word == u"u8" || word == u"u" || word == u"U" || word == u"L";
            const bool rawPrefix = word == u"R" || word == u"u8R" || word == u"uR" || word == u"UR" || word == u"LR";
            if (At(FPos) == u'"' && rawPrefix)
                return ReadRaw(text);
            if (At(FPos) == u'"' && prefix)
                return ReadQuoted(u'"', &text);
            if (At(FPos) == u'\'' && prefix)
                ReadQuoted(u'\'', nullptr);
            return false;
        }
        if (At(FPos) == u'"')
            return ReadQuoted(u'"', &text);
        if (At(FPos) == u'\'')
            ReadQuoted(u'\'', nullptr);
        else
            ++FPos;
        return false;
    }

    bool ReadRaw(QString &text)
    {
        const qsizetype open = FText.indexOf(u'(', FPos);
        if (open < 0) {
            FPos = FText.size();
            return false;
        }
        // The delimiter between quote and parenthesis is part of the end mark: for R"x(...)x" it
        // is x, so the text runs to )x" and a plain )" inside stays text. No escapes are decoded.
        const QString close = u')' + FText.mid(FPos + 1, open - FPos - 1).toString() + u'"';
        const qsizetype end = FText.indexOf(close, open + 1);
        const qsizetype stop = end < 0 ? FText.size() : end;
        text += FText.mid(open + 1, stop - open - 1);
        FPos = end < 0 ? FText.size() : end + close.size();
        return true;
    }

    // The literal from the opening quote at the position, escapes decoded.
    bool ReadQuoted(QChar quote, QString *text)
    {
        ++FPos;
        // A bare line break ends the literal too, so a stray quote costs no more than the rest of
        // its line.
        while (FPos < FText.size() && At(FPos) != quote && At(FPos) != u'\n') {
            const QChar c = At(FPos++);
            if (c != u'\\') {
                if (text)
                    *text += c;
                continue;
            }
            // Decoded even when the result is dropped, so that the escaped quote in '\'' does not
            // end the literal early.
            const QString decoded = Escape();
            if (text)
                *text += decoded;
        }
        ++FPos;
        return true;
    }

    // The character of the escape after a backslash.
    QString Escape()
    {
        const QChar c = At(FPos++);
        switch (c.unicode()) {
        case u'n': return QStringLiteral("\n");
        case u't': return QStringLiteral("\t");
        case u'r': return QStringLiteral("\r");
        case u'a': return QStringLiteral("\a");
        case u'b': return QStringLiteral("\b");
        case u'f': return QStringLiteral("\f");
        case u'v': return QStringLiteral("\v");
        case u'x': return Code(16, 8);
        case u'u': return Code(16, 4);
        case u'U': return Code(16, 8);
        case u'\n': return {}; // a continued line
        default:
            if (c >= u'0' && c <= u'7') {
                // Back to the first digit, which Code reads itself: \101 gives 1, then 8, then 65,
                // the letter A.
                --FPos;
                return Code(8, 3);
            }
            return QString(c);
        }
    }

    // Stops before the first character that is no digit of the base, so fewer digits than the
    // limit will do. Building through UCS-4 turns a code above U+FFFF into a surrogate pair.
    QString Code(int base, int maxDigits)
    {
        char32_t code = 0;
        for (int n = 0; n < maxDigits; ++n) {
            bool ok = false;
            const int digit = QString(At(FPos)).toInt(&ok, base);
            if (!ok)
                break;
            code = code * char32_t(base) + char32_t(digit);
            ++FPos;
        }
        return QString::fromUcs4(&code, 1);
    }

    // A view, not a copy: the source text has to outlive the scanner.
    QStringView FText;
    qsizetype FPos = 0;
};

QString ReadUtf8(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Left undecoded so that the XML reader can apply the encoding the template declares.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QStringList CppStringLiterals(QStringView source)
{
    return CppScanner(source).Literals();
}

QStringList PascalStringLiterals(QStringView source)
{
    QStringList literals;
    qsizetype i = 0;
    const qsizetype n = source.size();
    const auto skipTo = [&](QStringView end) {
        const qsizetype at = source.indexOf(end, i);
        i = at < 0 ? n : at + end.size();
    };
    while (i < n) {
        const QChar c = source[i];
        if (c == u'{') {
            skipTo(u"}");
        } else if (c == u'(' && i + 1 < n && source[i + 1] == u'*') {
            // Past the opening sign first, or its star would also serve as the closing one in (*).
            i += 2;
            skipTo(u"*)");
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            skipTo(u"\n");
        } else if (c == u'\'' || c == u'#') {
            // 'a'#13#10'b' is one string.
            QString literal;
            while (i < n && (source[i] == u'\'' || source[i] == u'#')) {
                if (source[i] == u'#') {
                    const bool hex = i + 1 < n && source[i + 1] == u'$';
                    qsizetype end = i + (hex ? 2 : 1);
                    while (end < n && (source[end].isDigit() || (hex && QStringView(u"abcdefABCDEF").contains(source[end]))))
                        ++end;
                    // #$41 is read as hexadecimal, giving 65, and #65 as decimal. With no digits,
                    // or a number beyond 16 bits, toUShort gives 0 and a null character is added.
                    const QStringView digits = source.mid(i + (hex ? 2 : 1), end - i - (hex ? 2 : 1));
                    literal += QChar(digits.toUShort(nullptr, hex ? 16 : 10));
                    i = end;
                    continue;
                }
                for (++i; i < n; ++i) {
                    if (source[i] == u'\'') {
                        // A doubled quote stands for one: 'it''s' gives it's. A line break does
                        // not end the string here.
                        if (i + 1 < n && source[i + 1] == u'\'') {
                            literal += u'\'';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    literal += source[i];
                }
            }
            literals << literal;
        } else {
            ++i;
        }
    }
    return literals;
}

QStringList ReportTexts(const QByteArray &xml)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    bool script = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Any start tag sets the flag anew and any end tag clears it, so text inside Script
            // counts as Pascal just up to the next tag.
            script = reader.name() == u"Script";
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                texts << attribute.value().toString();
            break;
        case QXmlStreamReader::Characters:
            if (script)
                texts << PascalStringLiterals(reader.text());
            else
                texts << reader.text().toString();
            break;
        case QXmlStreamReader::EndElement:
            script = false;
            break;
        default:
            break;
        }
    }
    return texts;
}

QStringList BracedKeys(QStringView text)
{
    QStringList keys;
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'{') {
            // A later opening brace replaces the earlier one, and the first closing brace uses it
            // up: {a {Цена} b} gives Цена, and the last brace finds nothing open.
            open = i;
        } else if (text[i] == u'}' && open >= 0) {
            const QStringView key = text.mid(open + 1, i - open - 1);
            if (std::any_of(key.begin(), key.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
                keys << key.toString();
            open = -1;
        }
    }
    return keys;
}

QMap<QString, QString> BracedKeysOfSources(const QString &root)
{
    QMap<QString, QString> found;
    // The texts argument is the reader for the kind of file. A key keeps the file that was met
    // first, so one found in src as well as in a report is listed under src; inside a folder the
    // directory iterator sets the order.
    const auto scan = [&](const QString &folder, const QStringList &patterns, auto texts) {
        QDirIterator files(root + u'/' + folder, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(root.size() + 1);
            for (const QString &text : texts(path))
                for (const QString &key : BracedKeys(text))
                    if (!found.contains(key))
                        found.insert(key, relative);
        }
    };
    scan(QStringLiteral("src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
         [](const QString &path) { return CppStringLiterals(ReadUtf8(path)); });
    scan(QStringLiteral("resources/reports"), {QStringLiteral("*.fr3")},
         [](const QString &path) { return ReportTexts(ReadBytes(path)); });
    scan(QStringLiteral("resources/scripts"), {QStringLiteral("*.pas")},
         [](const QString &path) { return PascalStringLiterals(ReadUtf8(path)); });
    return found;
}
