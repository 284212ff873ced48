/*
 * Stores each message as a finished markup fragment at the head of a list, so a view only needs
 * the fragments joined behind one font tag.
 */
#include "offers/message_list.h"

QString EscapeHtmlText(const QString &Text)
{
    QString escaped;
    escaped.reserve(Text.size());
    for (const QChar c : Text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

bool MessageList::Add(const QString &s, int dtype)
{
    // The oldest lines are at the end and go first: 1001 lines are cut to 1000 before the new one
    // is added.
    while (FLines.size() > MaxKept)
        FLines.removeLast();
    QString tag = QStringLiteral("<black>");
    if (dtype == Warning)
        tag = QStringLiteral("<blue>");
    else if (dtype == Error)
        tag = QStringLiteral("<red>");
    FLines.prepend(tag + EscapeHtmlText(s) + QStringLiteral("<br>"));
    return dtype == Warning || dtype == Error;
}

QString MessageList::Html(int FontSize) const
{
    return QStringLiteral("<Font Size=\"%1\">").arg(FontSize) + FLines.join(QString());
}
