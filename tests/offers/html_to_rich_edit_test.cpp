/*
 * Checks how the small markup of notices turns into formatted text. Render converts a string into
 * a fresh document, and Runs flattens that document into one string per stretch of equal
 * formatting, so that each case can be compared as a plain list.
 */
#include "offers/notices/html_to_rich_edit.h"

#include "platform/errors.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The document as runs "text/colour/style/face/size", lines apart by "|".
QStringList Runs(const QTextDocument &Document)
{
    QStringList runs;
    for (QTextBlock block = Document.firstBlock(); block.isValid(); block = block.next()) {
        // The separator goes before each block except the first, so an empty last block still
        // shows, as a lone "|" at the end.
        if (block != Document.firstBlock())
            runs << QStringLiteral("|");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString style;
            // The letters are added in the fixed order b, i, u, whatever the order of the tags, so
            // expected values must follow it.
            if (format.fontWeight() == QFont::Bold)
                style += u'b';
            if (format.fontItalic())
                style += u'i';
            if (format.fontUnderline())
                style += u'u';
            // The call with several arguments takes strings only, so the size, a number, fills the
            // last place in a call of its own.
            runs << QStringLiteral("%1/%2/%3/%4/%5")
                        .arg(fragment.text(), format.foreground().color().name(), style,
                             format.fontFamilies().toStringList().join(u','))
                        .arg(format.fontPointSize());
        }
    }
    return runs;
}

QStringList Render(const QString &Text)
{
    QTextDocument document;
    HtmlToRichEdit(Text, document);
    return Runs(document);
}

const QString Sans = QStringLiteral("MS Sans Serif");

} // namespace

TEST(HtmlToRichEdit, RendersEachCaseAsItsRuns)
{
    struct Case {
        QString Text;
        QStringList Runs;
    };
    // Text starts black in MS Sans Serif 8, and a font tag changes just the attributes it names. A
    // colour holds until the next colour tag, even across a line break; there is no closing colour
    // tag, so "</blue>" comes out as text. A "<" that opens no known tag is text too, and in
    // "<a<b>c" the bold tag after it still works. A break at the very start adds no empty line,
    // one at the end does.
    const QList<Case> cases = {
        {QStringLiteral("plain &lt;b&gt; &amp; text"), {QStringLiteral("plain <b> & text/#000000//MS Sans Serif/8")}},
        {QStringLiteral("<red>first<br><black>second"),
         {QStringLiteral("first/#ff0000//MS Sans Serif/8"), QStringLiteral("|"),
          QStringLiteral("second/#000000//MS Sans Serif/8")}},
        {QStringLiteral("a < b"), {QStringLiteral("a < b/#000000//MS Sans Serif/8")}},
        {QStringLiteral("<b>word</b> rest < x"),
         {QStringLiteral("word/#000000/b/MS Sans Serif/8"), QStringLiteral(" rest < x/#000000//MS Sans Serif/8")}},
        {QStringLiteral("<blue>x</blue>y"),
         {QStringLiteral("x</blue>y/#0000ff//MS Sans Serif/8")}},
        {QStringLiteral("<i><u>iu</i>u"),
         {QStringLiteral("iu/#000000/iu/MS Sans Serif/8"), QStringLiteral("u/#000000/u/MS Sans Serif/8")}},
        {QStringLiteral("<font size=\"12\">text"), {QStringLiteral("text/#000000//MS Sans Serif/12")}},
        {QStringLiteral("<FONT Face=\"DejaVu Sans\" size=\"9\"><green>t"),
         {QStringLiteral("t/#008000//DejaVu Sans/9")}},
        {QStringLiteral("<a<b>c"),
         {QStringLiteral("<a/#000000//MS Sans Serif/8"), QStringLiteral("c/#000000/b/MS Sans Serif/8")}},
        {QStringLiteral("<br>after"), {QStringLiteral("after/#000000//MS Sans Serif/8")}},
        {QStringLiteral("<Font Size=\"10\"><blue>new<br><red>old<br>"),
         {QStringLiteral("new/#0000ff//MS Sans Serif/10"), QStringLiteral("|"),
          QStringLiteral("old/#ff0000//MS Sans Serif/10"), QStringLiteral("|")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Render(c.Text), c.Runs) << c.Text.toStdString();
}

TEST(HtmlToRichEdit, AFontSizeThatIsNoIntegerRaises)
{
    QTextDocument document;
    // A bad size is not replaced by the default of 8; the error reaches the caller.
    EXPECT_THROW(HtmlToRichEdit(QStringLiteral("<font size=\"big\">t"), document), EConvertError);
}
