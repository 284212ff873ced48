#pragma once

#include <QString>
#include <QStringList>

// The orders window's message list: newest line first, each wrapped in the
// colour tag of its kind and ended by a line break, ready for HtmlToRichEdit.
class MessageList {
public:
    // Lines kept before a new one goes in; the list holds one more.
    static constexpr int MaxKept = 1000;
    enum Kind { Warning = 0, Error = 1, Information = 2 };

    // Adds the (translated) text at the top, shown as written: its "&", "<"
    // and ">" are escaped, so no message text is taken for markup. Returns
    // whether the kind reveals the small log strip (warnings and errors).
    bool Add(const QString &s, int dtype);

    const QStringList &Lines() const { return FLines; }
    // The whole list in the given font size, for one of the two views.
    QString Html(int FontSize) const;

private:
    QStringList FLines;
};

// "&", "<" and ">" as the converter's entities.
QString EscapeHtmlText(const QString &Text);
