#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>

// Colours a report script: key words, strings, numbers and the three kinds
// of comments, the block comments across lines.
class PascalHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit PascalHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    // Colours the comment that the state names from start (its opening
    // opening characters long); returns where the text goes on after it, or
    // -1 when the comment runs past the line.
    int FinishComment(const QString &text, int start, int opening, int state);

    QTextCharFormat FKeyword;
    QTextCharFormat FString;
    QTextCharFormat FNumber;
    QTextCharFormat FComment;
    QRegularExpression FWords;
};
