/*
 * Builds the maker's domain, site, pages and mail address from one host constant, so that a change
 * to it reaches them all.
 */
#include "foundation/utils/maker_links.h"

namespace {

const QString Host = QStringLiteral("brelmox.example");
// Must stay below Host: constants of one source file are initialised in order, and this one reads
// it.
const QString SupportMail = QStringLiteral("support@") + Host;

} // namespace

QString MakerDomain()
{
    return Host;
}

QString MakerSite()
{
    return QStringLiteral("https://") + Host + QLatin1Char('/');
}

QUrl MakerPage(const QString &Path)
{
    // The site already ends in "/", so "forum" is joined with a single slash and an empty Path
    // gives the site itself.
    return QUrl(MakerSite() + Path);
}

QList<MakerContact> MakerContacts()
{
    return {
        {QStringLiteral("SiteLabel"), QStringLiteral("{Сайт программы}"), Host, MakerPage(QString())},
        {QStringLiteral("ForumLabel"), QStringLiteral("{Форум поддержки}"), Host + QStringLiteral("/forum"),
         MakerPage(QStringLiteral("forum"))},
        {QStringLiteral("MessengerLabel"), QStringLiteral("{Чат поддержки}"), Host + QStringLiteral("/chat"),
         MakerPage(QStringLiteral("chat"))},
        {QStringLiteral("MailLabel"), QStringLiteral("{Почта поддержки}"), SupportMail,
         QUrl(QStringLiteral("mailto:") + SupportMail)},
    };
}
