/*
 * Turns script text into a flat list of lexemes in one pass from left to right. A single cursor
 * moves through the text: blanks and comments are skipped, the next character picks the reader for
 * a name, number, string or symbol, and that reader leaves the cursor just past what it took. Line
 * and column are kept up to date as the cursor moves, so a lexeme or an error can say where it
 * starts. The keyword and symbol tables serve both reading and the naming of tokens in messages.
 */
#include "platform/script/script_lexer.h"

#include <QHash>

namespace {

struct KeywordEntry {
    const char *text;
    ScriptToken token;
};

// Texts must be upper-case, because names are upper-cased before they are looked up here; messages
// lower them again.
constexpr KeywordEntry Keywords[] = {
    {"AND", ScriptToken::And}, {"ARRAY", ScriptToken::Array}, {"BEGIN", ScriptToken::Begin},
    {"BREAK", ScriptToken::Break}, {"CASE", ScriptToken::Case}, {"CONST", ScriptToken::Const},
    {"CONTINUE", ScriptToken::Continue}, {"DIV", ScriptToken::Div}, {"DO", ScriptToken::Do},
    {"DOWNTO", ScriptToken::Downto}, {"ELSE", ScriptToken::Else}, {"END", ScriptToken::EndKeyword},
    {"EXCEPT", ScriptToken::Except}, {"EXIT", ScriptToken::Exit}, {"FINALLY", ScriptToken::Finally},
    {"FOR", ScriptToken::For}, {"FUNCTION", ScriptToken::Function}, {"IF", ScriptToken::If},
    {"IN", ScriptToken::In}, {"MOD", ScriptToken::Mod}, {"NIL", ScriptToken::Nil}, {"NOT", ScriptToken::Not},
    {"OF", ScriptToken::Of}, {"OR", ScriptToken::Or}, {"PROCEDURE", ScriptToken::Procedure},
    {"RAISE", ScriptToken::Raise}, {"REPEAT", ScriptToken::Repeat}, {"SHL", ScriptToken::Shl},
    {"SHR", ScriptToken::Shr}, {"THEN", ScriptToken::Then}, {"TO", ScriptToken::To}, {"TRY", ScriptToken::Try},
    {"UNTIL", ScriptToken::Until}, {"VAR", ScriptToken::Var}, {"WHILE", ScriptToken::While},
    {"WITH", ScriptToken::With}, {"XOR", ScriptToken::Xor},
};

struct SymbolEntry {
    const char *text;
    ScriptToken token;
};

// Longer symbols first, so ":=" wins over ":".
constexpr SymbolEntry Symbols[] = {
    {":=", ScriptToken::Assign}, {"<>", ScriptToken::NotEqual}, {"<=", ScriptToken::LessEqual},
    {">=", ScriptToken::GreaterEqual}, {"..", ScriptToken::DotDot}, {"+", ScriptToken::Plus},
    {"-", ScriptToken::Minus}, {"*", ScriptToken::Star}, {"/", ScriptToken::Slash}, {"=", ScriptToken::Equal},
    {"<", ScriptToken::Less}, {">", ScriptToken::Greater}, {"(", ScriptToken::LeftParen},
    {")", ScriptToken::RightParen}, {"[", ScriptToken::LeftBracket}, {"]", ScriptToken::RightBracket},
    {",", ScriptToken::Comma}, {";", ScriptToken::Semicolon}, {":", ScriptToken::Colon}, {".", ScriptToken::Dot},
};

// Built from the array at the first call and shared by later ones, so a name costs one hash lookup
// instead of a walk through the keywords.
const QHash<QString, ScriptToken> &KeywordTable()
{
    static const QHash<QString, ScriptToken> table = [] {
        QHash<QString, ScriptToken> t;
        for (const KeywordEntry &k : Keywords)
            t.insert(QString::fromLatin1(k.text), k.token);
        return t;
    }();
    return table;
}

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool IsHexDigit(QChar c)
{
    return c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'));
}

// Good for one text and one run: the cursor is not reset. The text is held by reference and must
// outlive the object.
class Lexer {
public:
    explicit Lexer(const QString &text) : FText(text) {}

    std::vector<ScriptLexeme> Run()
    {
        std::vector<ScriptLexeme> lexemes;
        for (;;) {
            SkipSpaceAndComments();
            ScriptLexeme lexeme;
            lexeme.position = Here();
            // The list ends with an End lexeme, even for an empty script. It carries the position
            // just past the last character, which gives errors about a missing token a place to
            // point at.
            if (FAt >= FText.size()) {
                lexemes.push_back(std::move(lexeme));
                return lexemes;
            }
            const qsizetype start = FAt;
            Read(lexeme);
            if (lexeme.spelling.isEmpty())
                lexeme.spelling = FText.mid(start, FAt - start);
            lexemes.push_back(std::move(lexeme));
        }
    }

private:
    // Columns count from the start of the line: with FLineStart 10 and FAt 14 the column is 5.
    ScriptPosition Here() const { return {FLine, int(FAt - FLineStart) + 1}; }
    // Past the end this gives a null character, which is no digit, letter or symbol, so the digit
    // loops stop there without a bounds check of their own.
    QChar Peek(qsizetype ahead = 0) const
    {
        return FAt + ahead < FText.size() ? FText.at(FAt + ahead) : QChar();
    }
    // Every move of the cursor goes through here, one character at a time; a direct jump over a
    // line break would leave later positions wrong. The cursor must be inside the text.
    void Advance()
    {
        if (FText.at(FAt) == QLatin1Char('\n')) {
            ++FLine;
            FLineStart = FAt + 1;
        }
        ++FAt;
    }

    void SkipSpaceAndComments()
    {
        while (FAt < FText.size()) {
            const QChar c = Peek();
            if (c.isSpace()) {
                Advance();
            } else if (c == QLatin1Char('/') && Peek(1) == QLatin1Char('/')) {
                while (FAt < FText.size() && Peek() != QLatin1Char('\n'))
                    Advance();
            } else if (c == QLatin1Char('{')) {
                SkipUntil(1, QStringLiteral("}"));
            } else if (c == QLatin1Char('(') && Peek(1) == QLatin1Char('*')) {
                SkipUntil(2, QStringLiteral("*)"));
            } else {
                return;
            }
        }
    }

    // The search starts behind the opening mark, so in "(*)" the star is not taken for part of the
    // closing mark. Comments do not nest: the first closing mark ends them. An unclosed one is
    // reported where it opens, not at the end of the text.
    void SkipUntil(qsizetype openLength, const QString &close)
    {
        const ScriptPosition start = Here();
        const qsizetype end = FText.indexOf(close, FAt + openLength);
        if (end < 0)
            throw EScriptError(QStringLiteral("{Ожидается} %s"), {QLatin1Char('\'') + close + QLatin1Char('\'')}, start);
        while (FAt < end + close.size())
            Advance();
    }

    // Names are tried before numbers, so a digit can continue a name but not start one. A "$"
    // counts as a number only with a hex digit behind it; otherwise it falls through to the
    // symbols and raises.
    void Read(ScriptLexeme &lexeme)
    {
        const QChar c = Peek();
        if (IsNameStart(c))
            return ReadName(lexeme);
        if (c.isDigit() || (c == QLatin1Char('$') && IsHexDigit(Peek(1))))
            return ReadNumber(lexeme);
        if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
            return ReadString(lexeme);
        // The first match wins, which is why the table's order matters.
        for (const SymbolEntry &s : Symbols) {
            const QLatin1String symbol(s.text);
            if (QStringView(FText).mid(FAt, symbol.size()) == symbol) {
                lexeme.token = s.token;
                for (qsizetype i = 0; i < symbol.size(); ++i)
                    Advance();
                return;
            }
        }
        throw EScriptError(QStringLiteral("{Недопустимый символ}: %s"), {QString(c)}, Here());
    }

    // Keywords are recognised in any case, and their upper-case text is kept in the lexeme as
    // well.
    void ReadName(ScriptLexeme &lexeme)
    {
        const qsizetype start = FAt;
        while (FAt < FText.size() && IsNamePart(Peek()))
            Advance();
        lexeme.text = FText.mid(start, FAt - start).toUpper();
        lexeme.token = KeywordTable().value(lexeme.text, ScriptToken::Name);
    }

    void ReadNumber(ScriptLexeme &lexeme)
    {
        const qsizetype start = FAt;
        bool ok = false;
        if (Peek() == QLatin1Char('$')) {
            Advance();
            while (IsHexDigit(Peek()))
                Advance();
            lexeme.token = ScriptToken::Integer;
            // Read as unsigned so that all 64 bits can be written: $FFFFFFFFFFFFFFFF becomes -1.
            // More than 64 bits clears ok and raises below.
            lexeme.integer = qint64(FText.mid(start + 1, FAt - start - 1).toULongLong(&ok, 16));
        } else {
            while (Peek().isDigit())
                Advance();
            bool real = false;
            // The point needs a digit behind it. In "1..5" the number ends after 1, which leaves
            // ".." to be read as a range symbol.
            if (Peek() == QLatin1Char('.') && Peek(1).isDigit()) {
                real = true;
                Advance();
                while (Peek().isDigit())
                    Advance();
            }
            // An "E" belongs to the number only when digits follow, with or without a sign.
            if (Peek().toUpper() == QLatin1Char('E')
                && (Peek(1).isDigit() || ((Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) && Peek(2).isDigit()))) {
                real = true;
                Advance();
                // Takes the sign or the first exponent digit: in "1E-3" this is "-", in "2E5" it
                // is "5".
                Advance();
                while (Peek().isDigit())
                    Advance();
            }
            const QString digits = FText.mid(start, FAt - start);
            lexeme.integer = real ? 0 : digits.toLongLong(&ok);
            // A whole number too large for qint64 does not fail but becomes a Real:
            // 9223372036854775807 stays an Integer, 9223372036854775808 does not.
            lexeme.token = real || !ok ? ScriptToken::Real : ScriptToken::Integer;
            lexeme.real = digits.toDouble();
            // Clears the failed integer conversion, already dealt with by switching to Real; the
            // check below would otherwise reject the number.
            ok = true;
        }
        // A number must not run into a name: "12ab" raises and shows "12a", the number with the
        // character that spoils it.
        if (!ok || IsNamePart(Peek()))
            throw EScriptError(QStringLiteral("{Недопустимый символ}: %s"), {FText.mid(start, FAt - start + 1)},
                               lexeme.position);
    }

    // Joins quoted parts and character codes that touch into one value: 'a'#13#10'b' is a single
    // lexeme of four characters. The first character that is neither a quote nor "#" ends it.
    void ReadString(ScriptLexeme &lexeme)
    {
        lexeme.token = ScriptToken::String;
        for (;;) {
            if (Peek() == QLatin1Char('\'')) {
                Advance();
                for (;;) {
                    // A quoted part must close on its own line; the error points at the start of
                    // the whole lexeme.
                    if (FAt >= FText.size() || Peek() == QLatin1Char('\n'))
                        throw EScriptError(QStringLiteral("{Незакрытая строка}"), {}, lexeme.position);
                    const QChar c = Peek();
                    Advance();
                    if (c == QLatin1Char('\'')) {
                        // Two quotes in a row stand for one, so 'it''s' gives it's; a lone quote
                        // ends this part and returns to the outer loop.
                        if (Peek() != QLatin1Char('\''))
                            break;
                        Advance();
                    }
                    lexeme.text += c;
                }
            } else if (Peek() == QLatin1Char('#')) {
                // A bad code is reported at its own "#", which may lie well behind the start of
                // the lexeme.
                const ScriptPosition at = Here();
                Advance();
                const bool hex = Peek() == QLatin1Char('$');
                if (hex)
                    Advance();
                const qsizetype start = FAt;
                while (hex ? IsHexDigit(Peek()) : Peek().isDigit())
                    Advance();
                bool ok = false;
                const uint code = FText.mid(start, FAt - start).toUInt(&ok, hex ? 16 : 10);
                // A "#" without digits fails the conversion; 0x10FFFF is the highest Unicode code
                // point.
                if (!ok || code > 0x10FFFF)
                    throw EScriptError(QStringLiteral("{Недопустимый символ}: %s"), {QStringLiteral("#")}, at);
                // Codes above 0xFFFF become two QChars, so the conversion goes through UCS-4.
                const char32_t point = code;
                lexeme.text += QString::fromUcs4(&point, 1);
            } else {
                return;
            }
        }
    }

    const QString &FText;
    qsizetype FAt = 0;
    // Index of the current line's first character.
    qsizetype FLineStart = 0;
    int FLine = 1;
};

} // namespace

std::vector<ScriptLexeme> ScriptLex(const QString &text)
{
    return Lexer(text).Run();
}

// Keywords and symbols come back in quotes as the script would write them. Integer, Real and
// String have no fixed text and share the general wording of the default case.
QString ScriptTokenSpelling(ScriptToken token)
{
    for (const KeywordEntry &k : Keywords)
        if (k.token == token)
            return QLatin1Char('\'') + QString::fromLatin1(k.text).toLower() + QLatin1Char('\'');
    for (const SymbolEntry &s : Symbols)
        if (s.token == token)
            return QLatin1Char('\'') + QString::fromLatin1(s.text) + QLatin1Char('\'');
    switch (token) {
    case ScriptToken::Name: return Exception::Translate(QStringLiteral("{идентификатор}"));
    case ScriptToken::End: return Exception::Translate(QStringLiteral("{конец текста}"));
    default: return Exception::Translate(QStringLiteral("{выражение}"));
    }
}
