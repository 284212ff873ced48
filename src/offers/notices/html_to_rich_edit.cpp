/*
 * Renders a small HTML-like markup into a text document in one pass. HtmlToRichEdit cuts the text
 * into pairs of a tag and the run that follows it up to the next "<"; RichTextWriter changes its
 * current format by the tag and inserts the run with it. The format is a running state without a
 * stack, so a colour or font holds until another tag replaces it. Line breaks travel inside runs
 * as "\r\n", which is why those of the input are removed first.
 */
#include "offers/notices/html_to_rich_edit.h"

#include "platform/errors.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString DecodeEntities(QString Text)
{
    // "&amp;" has to come last: "&amp;lt;" then ends as the text "&lt;" and not as "<".
    Text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    Text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    Text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return Text;
}

// The platform's 0x00BBGGRR colour value.
QColor PlatformColor(quint32 Value)
{
    // Red is the low byte: 16711680 is 0xFF0000, which gives blue 255 and no red.
    return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}

// The text between the first two double quotes after Word in Rest, as written.
QString QuotedAfter(const QString &Rest, const QString &Word)
{
    // Word must be lower case and occur in Rest, which the callers check with contains(). Without
    // a closing quote the value runs to the end.
    const int at = Rest.toLower().indexOf(Word);
    const int open = Rest.indexOf(u'"', at + Word.size());
    if (open < 0)
        return {};
    const int close = Rest.indexOf(u'"', open + 1);
    return close < 0 ? Rest.mid(open + 1) : Rest.mid(open + 1, close - open - 1);
}

// Holds the cursor and the current format; constructing it empties the document and sets the
// starting format.
class RichTextWriter {
public:
    explicit RichTextWriter(QTextDocument &Document)
        : FCursor(&Document)
    {
        Document.clear();
        FFormat.setForeground(QColor(Qt::black));
        FFormat.setFontFamilies({QStringLiteral("MS Sans Serif")});
        FFormat.setFontPointSize(8);
    }

    // Text as it stands; the markup's line break starts a new line.
    void Insert(const QString &Text)
    {
        // "a\r\nb" gives two parts and one new block; an empty part adds no text, so consecutive
        // breaks leave blank lines.
        const QStringList lines = Text.split(QStringLiteral("\r\n"));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                FCursor.insertBlock();
            if (!lines[i].isEmpty())
                FCursor.insertText(lines[i], FFormat);
        }
    }

    void ApplyTag(QString Tag, QString Run)
    {
        // Decoded only after the text was split at its angle brackets, so an escaped "&lt;" is
        // shown and cannot open a tag.
        Tag = DecodeEntities(Tag);
        Run = DecodeEntities(Run);
        const QString lower = Tag.toLower();
        static const QList<std::pair<QString, quint32>> colours = {
            {QStringLiteral("red"), 255u},         {QStringLiteral("black"), 0u},
            {QStringLiteral("blue"), 16711680u},   {QStringLiteral("cyan"), 16776960u},
            {QStringLiteral("gray"), 8421504u},    {QStringLiteral("grey"), 8421504u},
            {QStringLiteral("green"), 32768u},     {QStringLiteral("pink"), 16711935u},
            {QStringLiteral("purple"), 8388736u},  {QStringLiteral("yellow"), 65535u},
        };
        // Colours have no closing form: "</red>" matches nothing and is shown as text by the last
        // branch.
        for (const auto &[name, value] : colours) {
            if (lower == name) {
                FFormat.setForeground(PlatformColor(value));
                Insert(Run);
                return;
            }
        }
        if (lower.startsWith(QStringLiteral("font "))) {
            ApplyFontTag(Tag.mid(5));
        } else if (lower == u"b" || lower == u"/b") {
            FFormat.setFontWeight(lower == u"b" ? QFont::Bold : QFont::Normal);
        } else if (lower == u"i" || lower == u"/i") {
            FFormat.setFontItalic(lower == u"i");
        } else if (lower == u"u" || lower == u"/u") {
            FFormat.setFontUnderline(lower == u"u");
        } else if (lower == u"br") {
            // Placed before the run, so that the new line starts first and the run lands on it.
            Run.prepend(QStringLiteral("\r\n"));
        } else {
            // An unknown tag is put back in front of its run and shown, not dropped.
            Run = u'<' + Tag + u'>' + Run;
        }
        Insert(Run);
    }

    // Drops the first line when it holds nothing (a text opening with a
    // line break); a first line with text stays.
    void DropEmptyFirstLine(QTextDocument &Document)
    {
        const QTextBlock first = Document.firstBlock();
        // A single empty block is left alone; otherwise the selection up to the next block takes
        // the block break with it.
        if (first.text().isEmpty() && first.next().isValid()) {
            QTextCursor cursor(first);
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }

private:
    void ApplyFontTag(const QString &Rest)
    {
        const QString lower = Rest.toLower();
        if (lower.contains(QStringLiteral("face")))
            FFormat.setFontFamilies({QuotedAfter(Rest, QStringLiteral("face"))});
        if (lower.contains(QStringLiteral("size"))) {
            const QString size = QuotedAfter(Rest, QStringLiteral("size"));
            bool ok = false;
            const int points = size.toInt(&ok);
            // A size without quotes gives an empty text and fails like "12px" does; the exception
            // ends the conversion with the earlier text already inserted.
            if (!ok)
                throw EConvertError(QStringLiteral("'%s' is not a valid integer value"), {size});
            FFormat.setFontPointSize(points);
        }
    }

    QTextCursor FCursor;
    QTextCharFormat FFormat;
};

} // namespace

void HtmlToRichEdit(const QString &st, QTextDocument &rchHTML)
{
    RichTextWriter writer(rchHTML);
    QString text = st;
    text.remove(QStringLiteral("\r\n"));
    if (!text.contains(u'<')) {
        writer.Insert(DecodeEntities(text));
        return;
    }
    const int first = text.indexOf(u'<');
    writer.Insert(DecodeEntities(text.left(first)));
    text = text.mid(first);
    // Without a ">" no tag can be complete, so the rest goes in as it stands, entities included.
    if (!text.contains(u'>')) {
        writer.Insert(text);
        return;
    }
    // On each pass text starts with "<" and contains a ">". "<b>Hi</b>" gives the tag "b" with the
    // run "Hi", then "/b" with an empty run, which ends the loop.
    while (!text.isEmpty()) {
        const int close = text.indexOf(u'>');
        QString tag = text.mid(1, close - 1);
        QString run = text.mid(close + 1);
        text.clear();
        // A "<" inside the tag was text: show it with what precedes it.
        for (int inner = tag.indexOf(u'<'); inner >= 0; inner = tag.indexOf(u'<')) {
            // For "<a <b>x" this inserts "<a " and leaves "b" as the tag.
            writer.Insert(u'<' + tag.left(inner));
            tag = tag.mid(inner + 1);
        }
        const int next = run.indexOf(u'<');
        if (next >= 0) {
            text = run.mid(next);
            run.truncate(next);
        }
        writer.ApplyTag(tag, run);
        // Keeps the loop's condition true; leaving by break still reaches the removal of an empty
        // first line.
        if (!text.isEmpty() && !text.contains(u'>')) {
            writer.Insert(text);
            break;
        }
    }
    writer.DropEmptyFirstLine(rchHTML);
}
