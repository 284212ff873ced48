/*
 * Highlights a short Pascal text and looks up the format of single characters in it. The formats
 * are told apart by style: italic is a comment, bold a keyword, and the colour separates strings
 * from numbers.
 */
#include "platform/ui/report/pascal_highlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

enum class Look { Plain, Keyword, String, Number, Comment };

// How the highlighter coloured a character of the document.
Look LookAt(const QTextDocument &document, int position)
{
    // A syntax highlighter leaves its formats in the layout of each block, not in the document's
    // own character formats, and their ranges count from the block's start.
    const QTextBlock block = document.findBlock(position);
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        if (offset >= range.start && offset < range.start + range.length) {
            if (range.format.fontItalic())
                return Look::Comment;
            if (range.format.fontWeight() == QFont::Bold)
                return Look::Keyword;
            // Whatever is neither italic, bold nor this green counts as a number.
            return range.format.foreground().color() == QColor(0, 110, 0) ? Look::String : Look::Number;
        }
    return Look::Plain;
}

TEST(PascalHighlighter, ColoursWordsStringsNumbersAndCommentsAcrossLines)
{
    QTextDocument document;
    PascalHighlighter highlighter(&document);
    document.setPlainText(QStringLiteral("begin { a comment\n"
                                         "still comment } x := 'it''s begin'; // end\n"
                                         "(* one *) Total := $1F + 12.5;\n"
                                         "Beginning := Total"));
    highlighter.rehighlight();
    const QString text = document.toPlainText();
    // Offset counts from the start of the found text. In 'it''s, 5 is the s behind the doubled
    // quote, which must not end the string.
    const struct {
        const char *Find;
        int Offset;
        Look Expected;
    } cases[] = {
        {"begin {", 0, Look::Keyword},   {"a comment", 0, Look::Comment}, {"still", 0, Look::Comment},
        {"} x", 0, Look::Comment},       {"x :=", 0, Look::Plain},        {"'it''s", 5, Look::String},
        {"begin'", 0, Look::String},     {"// end", 4, Look::Comment},    {"(* one", 3, Look::Comment},
        {"Total := $", 0, Look::Plain},  {"$1F", 1, Look::Number},        {"12.5", 3, Look::Number},
        {"Beginning", 0, Look::Plain},
    };
    for (const auto &c : cases) {
        // Finds the first occurrence, so each search text carries enough context to be
        // unambiguous.
        const qsizetype at = text.indexOf(QString::fromUtf8(c.Find));
        ASSERT_GE(at, 0) << c.Find;
        EXPECT_EQ(LookAt(document, int(at) + c.Offset), c.Expected) << c.Find;
    }
}

} // namespace
