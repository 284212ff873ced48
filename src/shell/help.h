#pragma once

#include <QString>
#include <QUrl>

#include <functional>

struct ProxyParams;

// The size of the file in bytes; -1 when it cannot be opened.
qint64 FileSizeOf(const QString &FileName);

// Help topics. The help is one archive, "brelmox.tgz" in the help folder
// (the user's data folder), with a PDF twin "brelmox.pdf"; it unpacks into
// the pages folder as "<topic id>.html" and "index.html", which the desktop's
// browser opens. A missing archive is offered for download from the site's
// "/doc/" folder, and once a run the archive's size is compared with the
// site's, offering a fresh download when they differ.
class HelpService {
public:
    HelpService();

    QString Folder() const { return FFolder; }
    void SetFolder(const QString &Folder);
    QString HelpFileName() const;
    QString PdfFileName() const;
    QString PagesFolder() const;

    // The documentation site (HelpSiteAddress() unless set). Without one
    // configured, the size check is skipped and a download is refused.
    QString Site() const;
    void SetSite(const QString &Url);

    // How a page is opened (the desktop's browser unless a test sets one).
    std::function<void(const QUrl &Page)> Open;
    // The proxy of the user's connection settings, once a session has them.
    std::function<void(ProxyParams &Proxy)> Proxy;

    // The archive's size as the program found it (-1: none), and the site's
    // size: 0 until asked in this run, -1 when the site did not tell.
    qint64 LocalHelpSize = -1;
    qint64 RemoteHelpSize = 0;
    void FixLocalHelpSize();

    void ShowHelpByID(int ID);
    void ShowHelpIndex();
    void CheckHelpVer();
    // Asks with Message (its %s is the help file's name) and downloads on
    // Yes; "Yes to all" fetches the PDF twin too. Errors propagate; a file
    // that did not arrive whole is not saved.
    void DownloadHelp(const QString &Message);

private:
    void ShowPage(const QString &Page);
    QUrl SiteFile(const QString &FileName) const;
    void Download(const QString &FileName);
    void UnpackWhenNewer();

    QString FFolder;
    QString FSite;
};

HelpService &Help();
