/*
 * Opens an address through a replaceable opener or, when none is set, through the desktop, and
 * tells the user when that fails.
 */
#include "foundation/utils/open_link.h"

#include "foundation/lang/translation.h"
#include "platform/message_dialog.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

// Whether the desktop names a program for Scheme's addresses: without one
// its opener fails after the fact, and nothing would show.
bool HasHandler(const QString &Scheme)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/") + Scheme});
    // Waits up to ten seconds, blocking the caller. An empty answer means no program is set for
    // the scheme, so a normal exit alone is not enough.
    return query.waitForFinished(10000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

bool OpenOnDesktop(const QUrl &Url)
{
    return HasHandler(Url.scheme()) && QDesktopServices::openUrl(Url);
}

LinkOpener &Opener()
{
    static LinkOpener opener;
    return opener;
}

} // namespace

bool OpenLink(const QUrl &Url, const QString &Refusal)
{
    const LinkOpener &forTests = Opener();
    // The first forTests only asks whether an opener is set; an empty one must not be called.
    if (forTests ? forTests(Url) : OpenOnDesktop(Url))
        return true;
    MessageDlg(TranslateText(Refusal) + QStringLiteral("\r\r") + Url.toString(), TMsgDlgType::mtError, mbOK);
    return false;
}

// The parameter hides the function of the same name, which is why the body writes ::Opener.
void SetLinkOpenerForTests(LinkOpener Opener)
{
    ::Opener() = std::move(Opener);
}
