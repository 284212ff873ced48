/*
 * Colours script text line by line with a single regular expression that finds the next token.
 * Since tokens are taken from left to right, whichever starts first wins, so a comment sign inside
 * a string stays part of the string. An open block comment is handed to the next line through Qt's
 * block state, which highlightBlock reads before it scans.
 */
#include "platform/ui/report/pascal_highlighter.h"

namespace {

// Block states: inside a { } or a (* *) comment at the line's end.
enum CommentState { NoComment = -1, BraceComment = 1, ParenComment = 2 };

// The expression ignores case, so BEGIN and Begin match as well.
const char *const Keywords[] = {
    "and",    "array",  "begin", "case",  "const",    "div",      "do",     "downto", "else",  "end",   "except",
    "finally", "for",   "function", "if", "in",       "mod",      "nil",    "not",    "of",    "or",    "procedure",
    "program", "record", "repeat", "shl", "shr",      "then",     "to",     "try",    "type",  "until", "uses",
    "var",    "while",  "with",  "xor",   "true",     "false",    "exit",   "break",  "continue",
};

// The closing quote is optional, so an unfinished string is coloured to the end of the line. A
// doubled quote stays inside: 'it''s' is one string.
QString KeywordPattern()
{
    QStringList words;
    for (const char *word : Keywords)
        words << QString::fromLatin1(word);
    return QStringLiteral("\\b(?:%1)\\b|'(?:[^']|'')*'?|\\b\\d+(?:\\.\\d+)?(?:[eE][+-]?\\d+)?\\b|\\$[0-9A-Fa-f]+|//|\\{|\\(\\*")
        .arg(words.join(QLatin1Char('|')));
}

} // namespace

PascalHighlighter::PascalHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document),
      FWords(KeywordPattern(), QRegularExpression::CaseInsensitiveOption)
{
    FKeyword.setFontWeight(QFont::Bold);
    FKeyword.setForeground(QColor(0, 0, 140));
    FString.setForeground(QColor(0, 110, 0));
    FNumber.setForeground(QColor(140, 0, 140));
    FComment.setForeground(QColor(120, 120, 120));
    FComment.setFontItalic(true);
}

int PascalHighlighter::FinishComment(const QString &text, int start, int opening, int state)
{
    const QString close = state == BraceComment ? QStringLiteral("}") : QStringLiteral("*)");
    // The search starts behind the opening, or the star in "(*)" would count for both ends. A
    // comment carried over from the line above has no opening here, hence 0.
    const int end = int(text.indexOf(close, start + opening));
    if (end < 0) {
        setFormat(start, int(text.size()) - start, FComment);
        setCurrentBlockState(state);
        return -1;
    }
    const int after = end + int(close.size());
    setFormat(start, after - start, FComment);
    return after;
}

void PascalHighlighter::highlightBlock(const QString &text)
{
    // Set first, so that each early return leaves the line closed; FinishComment overwrites it
    // when a comment stays open.
    setCurrentBlockState(NoComment);
    int position = 0;
    if (previousBlockState() == BraceComment || previousBlockState() == ParenComment)
        position = FinishComment(text, 0, 0, previousBlockState());
    while (position >= 0 && position < text.size()) {
        const QRegularExpressionMatch match = FWords.match(text, position);
        if (!match.hasMatch())
            return;
        const int start = int(match.capturedStart());
        const QString found = match.captured();
        if (found == QLatin1String("//")) {
            setFormat(start, int(text.size()) - start, FComment);
            return;
        }
        if (found == QLatin1String("{") || found == QLatin1String("(*")) {
            position = FinishComment(text, start, int(found.size()),
                                     found == QLatin1String("{") ? BraceComment : ParenComment);
            continue;
        }
        const QChar first = found.front();
        setFormat(start, int(found.size()),
                  first == QLatin1Char('\'')                   ? FString
                  : first.isDigit() || first == QLatin1Char('$') ? FNumber
                                                               : FKeyword);
        // Each alternative takes at least one character, so the scan moves on and ends.
        position = int(match.capturedEnd());
    }
}
