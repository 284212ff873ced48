/*
 * Finds, downloads, unpacks and opens the program's help. A request goes through ShowPage, which
 * offers to fetch a missing archive, compares its size with the site's, unpacks it when it is
 * newer than the pages and then opens the first file it finds among the page, the index and the
 * PDF. LocalHelpSize and RemoteHelpSize carry the comparison, so FixLocalHelpSize has to run
 * before the first page is shown. Help() hands out one instance for the whole process.
 */
#include "shell/help.h"

#include "data/network/http_exchange.h"
#include "data/settings/maintenance_settings.h"
#include "data/settings/proxy_settings.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/progress_f.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "shell/help_archive.h"
#include "platform/whole_file.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace {

// The site's client: the program's user agent and the user's proxy.
void PrepareClient(HttpExchange &client, const std::function<void(ProxyParams &)> &source)
{
    client.SetUserAgent(QStringLiteral("Brelmox"));
    ProxyParams params;
    if (source)
        source(params);
    // Without a source the default-constructed parameters are applied, so a client works before
    // any session has supplied proxy settings.
    client.SetProxy(params);
}

} // namespace

qint64 FileSizeOf(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.size() : -1;
}

HelpService::HelpService()
    : FFolder(DefaultDataFolder())
{
    Open = [](const QUrl &page) { QDesktopServices::openUrl(page); };
}

void HelpService::SetFolder(const QString &Folder)
{
    // The file and folder paths are built by plain concatenation, so the stored folder has to end
    // in a slash: "/data/x" is kept as "/data/x/".
    FFolder = Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

QString HelpService::HelpFileName() const
{
    return FFolder + QStringLiteral("brelmox.tgz");
}

QString HelpService::PdfFileName() const
{
    return FFolder + QStringLiteral("brelmox.pdf");
}

QString HelpService::PagesFolder() const
{
    return FFolder + QStringLiteral("help/");
}

QString HelpService::Site() const
{
    if (!FSite.isEmpty())
        return FSite;
    return HelpSiteAddress();
}

void HelpService::SetSite(const QString &Url)
{
    FSite = Url;
}

QUrl HelpService::SiteFile(const QString &FileName) const
{
    QString site = Site();
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    // The local path is reduced to its file name, so the archive in the data folder maps to
    // "doc/brelmox.tgz" under the site, with one slash between whether or not the site text ends
    // in one.
    return QUrl(site + QStringLiteral("doc/") + QFileInfo(FileName).fileName());
}

void HelpService::FixLocalHelpSize()
{
    LocalHelpSize = FileSizeOf(HelpFileName());
}

void HelpService::ShowHelpByID(int ID)
{
    ShowPage(QString::number(ID) + QStringLiteral(".html"));
}

void HelpService::ShowHelpIndex()
{
    ShowPage(QStringLiteral("index.html"));
}

void HelpService::ShowPage(const QString &Page)
{
    if (!QFileInfo::exists(HelpFileName()))
        DownloadHelp(QStringLiteral("{Загрузить файл \"%s\" с сайта программы?}"));
    CheckHelpVer();
    // Runs on each request, so an archive that reached the folder without DownloadHelp is unpacked
    // as well.
    UnpackWhenNewer();
    QString file = PagesFolder() + Page;
    if (!QFileInfo::exists(file))
        file = PagesFolder() + QStringLiteral("index.html");
    if (!QFileInfo::exists(file))
        file = PdfFileName();
    if (QFileInfo::exists(file) && Open)
        Open(QUrl::fromLocalFile(file));
}

void HelpService::UnpackWhenNewer()
{
    const QFileInfo archive(HelpFileName());
    const QFileInfo index(PagesFolder() + QStringLiteral("index.html"));
    // The time of index.html stands for the whole set of pages. Equal times count as up to date,
    // so pages are not rewritten on each request.
    if (!archive.exists() || (index.exists() && index.lastModified() >= archive.lastModified()))
        return;
    QFile file(archive.filePath());
    if (file.open(QIODevice::ReadOnly))
        UnpackHelpArchive(file.readAll(), PagesFolder());
}

void HelpService::CheckHelpVer()
{
    // Any nonzero value, -1 included, means the site was already asked in this run.
    if (RemoteHelpSize != 0)
        return;
    if (SkipUnconfiguredService(Site(), MakerServiceSetting::HelpSite)) {
        RemoteHelpSize = -1;
        return;
    }
    HttpExchange client;
    PrepareClient(client, Proxy);
    const HttpAnswer answer = client.Head(SiteFile(HelpFileName()));
    // An error without a status means that no HTTP answer arrived. The user then goes on to the
    // local help without a download question.
    if (!answer.Error.isEmpty() && answer.Status == 0) {
        RemoteHelpSize = -1;
        return;
    }
    RemoteHelpSize = answer.Status == 200 ? answer.Length : -1;
    if (LocalHelpSize != RemoteHelpSize)
        DownloadHelp(QStringLiteral("{На сайте доступна новая помощь}. {Загрузить?}"));
}

void HelpService::Download(const QString &FileName)
{
    HttpExchange client;
    PrepareClient(client, Proxy);
    const QUrl url = SiteFile(FileName);
    TProgressF progress;
    progress.setWindowTitle(TranslateText(QStringLiteral("{Загрузка}")));
    const HttpAnswer size = client.Head(url);
    // The range takes an int, so the length is clamped. A negative length becomes 0, and a range
    // of 0 to 0 makes Qt show a busy bar instead of a percentage.
    progress.Pr1->setRange(0, int(std::clamp<qint64>(size.Length, 0, std::numeric_limits<int>::max())));
    progress.show();
    client.Progress = [&](qint64 received, qint64) { progress.Pr1->setValue(int(received)); };
    const HttpAnswer answer = client.Get(url);
    // A status other than 200 counts as a failure even without a transport error, so an error page
    // is not saved as help. Nothing has been written yet, so the previous file stays.
    if (!answer.Error.isEmpty() || answer.Status != 200)
        throw EFileError(QStringLiteral("{Не удалось загрузить %s}\n%s"),
                         {url.toString(), answer.Error.isEmpty() ? QString::number(answer.Status) : answer.Error});
    QDir().mkpath(FFolder);
    SaveWholeFile(FileName, answer.Body);
}

void HelpService::DownloadHelp(const QString &Message)
{
    // Checked before the question, so the user is not asked to agree to a download that would be
    // refused.
    RequireConfiguredService(Site(), MakerServiceSetting::HelpSite);
    const QString text = TranslateText(Message).replace(QStringLiteral("%s"), QFileInfo(HelpFileName()).fileName());
    const int answer = MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbCancel | mbAll);
    if (answer != mrYes && answer != mrAll)
        return;
    Download(HelpFileName());
    if (answer == mrAll)
        Download(PdfFileName());
    // The new archive is the local one now: the comparison must not offer it again.
    FixLocalHelpSize();
    UnpackWhenNewer();
    MessageDlg(QStringLiteral("Файл помощи обновлен."), TMsgDlgType::mtInformation, mbOK);
}

HelpService &Help()
{
    static HelpService help;
    return help;
}
