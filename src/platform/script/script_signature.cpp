/*
 * Parses a routine's declaration text by recursive descent into its name, parameters and result
 * type. One cursor runs over the text; the small helpers skip blanks and test or take a character
 * or word, and the larger steps are built from them. Whatever does not fit ends in the same
 * exception, so no half-read signature reaches the caller.
 */
#include "platform/script/script_signature.h"

#include "platform/script/script_error.h"

namespace {

// Reads one declaration text left to right; the texts hosts register are
// short, so a failure simply names the whole text.
class SignatureReader {
public:
    explicit SignatureReader(const QString &text) : FText(text) {}

    ScriptSignature Read()
    {
        ScriptSignature signature;
        const QString keyword = Word().toUpper();
        if (keyword == QLatin1String("FUNCTION"))
            signature.isFunction = true;
        else if (keyword != QLatin1String("PROCEDURE"))
            Fail();
        signature.name = Name();
        if (Accept(u'(')) {
            // Each round takes a group or raises, so a list that is never closed ends in an error
            // and not in an endless loop. The ")" is merely peeked at after a group, because the
            // loop condition takes it.
            while (!Accept(u')')) {
                ReadGroup(signature.params);
                if (!Accept(u';') && !Peek(u')'))
                    Fail();
            }
        }
        if (Accept(u':'))
            signature.resultType = Name();
        // The closing semicolon is optional, but nothing except blanks may follow it.
        Accept(u';');
        SkipBlanks();
        if (FAt != FText.size())
            Fail();
        return signature;
    }

private:
    // `var a, b: string = 'x'`; an empty group (a stray ";") adds nothing.
    void ReadGroup(std::vector<ScriptSignature::Param> &params)
    {
        if (Peek(u')'))
            return;
        ScriptParamMode mode = ScriptParamMode::Value;
        QString first = Name();
        const QString upper = first.toUpper();
        // These words are modes only when another name follows: "var a" passes a by reference,
        // while "var: string" declares a parameter called var. "out" is treated as "var".
        if ((upper == QLatin1String("VAR") || upper == QLatin1String("OUT") || upper == QLatin1String("CONST"))
            && IsNameStart()) {
            mode = upper == QLatin1String("CONST") ? ScriptParamMode::Const : ScriptParamMode::Var;
            first = Name();
        }
        QStringList names{first};
        while (Accept(u','))
            names.append(Name());
        QString type;
        if (Accept(u':'))
            type = Name();
        std::optional<ScriptValue> defaultValue;
        if (Accept(u'='))
            defaultValue = Literal();
        // Names in one group share mode, type and default: "a,b:integer=1" gives both parameters
        // the default 1.
        for (const QString &name : names)
            params.push_back({name, mode, type, defaultValue});
    }

    ScriptValue Literal()
    {
        SkipBlanks();
        if (Peek(u'\'')) {
            QString value;
            for (;;) {
                // Steps over the opening quote, and in later rounds over the second quote of a
                // doubled pair: 'it''s' is gathered as "it", a quote, then "s".
                ++FAt;
                const qsizetype end = FText.indexOf(QLatin1Char('\''), FAt);
                if (end < 0)
                    Fail();
                value += FText.mid(FAt, end - FAt);
                FAt = end + 1;
                if (FAt >= FText.size() || FText[FAt] != QLatin1Char('\''))
                    return value;
                value += QLatin1Char('\'');
            }
        }
        // Takes the characters loosely and leaves it to the conversions to judge them: "-1.5"
        // passes, "1-2" raises.
        const qsizetype start = FAt;
        while (FAt < FText.size() && (FText[FAt].isLetterOrNumber() || FText[FAt] == u'.' || FText[FAt] == u'-'
                                      || FText[FAt] == u'_'))
            ++FAt;
        const QString word = FText.mid(start, FAt - start);
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        // Whole numbers are tried first, so 5 stays an integer and 5.0 becomes a real, as does a
        // whole number beyond qint64.
        if (const qint64 integer = word.toLongLong(&ok); ok)
            return integer;
        if (const double real = word.toDouble(&ok); ok)
            return real;
        Fail();
    }

    // May return an empty text or one that starts with a digit; Name rules out both.
    QString Word()
    {
        SkipBlanks();
        const qsizetype start = FAt;
        while (FAt < FText.size() && (FText[FAt].isLetterOrNumber() || FText[FAt] == u'_'))
            ++FAt;
        return FText.mid(start, FAt - start);
    }

    QString Name()
    {
        SkipBlanks();
        if (!IsNameStart())
            Fail();
        return Word();
    }

    bool IsNameStart()
    {
        SkipBlanks();
        return FAt < FText.size() && (FText[FAt].isLetter() || FText[FAt] == u'_');
    }

    bool Peek(char16_t c)
    {
        SkipBlanks();
        return FAt < FText.size() && FText[FAt] == c;
    }

    // Moves the cursor past c only on a match, though blanks before it are skipped either way.
    bool Accept(char16_t c)
    {
        if (!Peek(c))
            return false;
        ++FAt;
        return true;
    }

    void SkipBlanks()
    {
        while (FAt < FText.size() && FText[FAt].isSpace())
            ++FAt;
    }

    [[noreturn]] void Fail() const
    {
        throw EScriptError(QStringLiteral("{Неверное описание функции}: %s"), {FText});
    }

    const QString &FText;
    qsizetype FAt = 0;
};

} // namespace

// Counts the parameters before the first default: "(ext,name:string;dn:string='')" gives 2.
int ScriptSignature::RequiredCount() const
{
    int count = 0;
    while (count < int(params.size()) && !params[size_t(count)].defaultValue)
        ++count;
    return count;
}

ScriptSignature ParseScriptSignature(const QString &text)
{
    return SignatureReader(text).Read();
}
