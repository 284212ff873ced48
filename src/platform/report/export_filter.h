#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class PreparedReport;
class QIODevice;
class Report;

// Writes prepared pages in one file format, to a file or into a stream. A
// file is written under a temporary name and renamed when whole, so a failed
// export leaves no half file; a target that cannot be written raises
// EFileError naming it.
class ReportExportFilter {
public:
    using Hook = std::function<void(ReportExportFilter &)>;
    // Asks the user for the target, through the filter's setters; false cancels.
    using DialogHook = std::function<bool(ReportExportFilter &)>;
    using ProgressHook = std::function<void(int page, int pageCount)>;

    virtual ~ReportExportFilter() = default;

    // The name the registry and the begin-export hook know the filter by.
    virtual QString Name() const = 0;
    // The class name that templates, scripts and the order history know the
    // filter by: "TfrxPDFExport", "TfrxMailExport".
    QString ClassName() const { return QStringLiteral("Tfrx") + Name() + QStringLiteral("Export"); }
    // The file extension with its dot, ".pdf".
    virtual QString Extension() const = 0;

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &fileName) { FFileName = fileName; }
    // The folder of a FileName given without one.
    const QString &DefaultPath() const { return FDefaultPath; }
    void SetDefaultPath(const QString &path) { FDefaultPath = path; }
    bool ShowDialog() const { return FShowDialog; }
    void SetShowDialog(bool show) { FShowDialog = show; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool show) { FShowProgress = show; }
    // With a stream set the pages go there and FileName is not used; the
    // stream stays the caller's.
    QIODevice *Stream() const { return FStream; }
    void SetStream(QIODevice *stream) { FStream = stream; }

    // Called as each export begins, after the dialog.
    void SetOnBeginExport(Hook hook) { FOnBeginExport = std::move(hook); }
    // The windows install these; without them the filter asks and shows nothing.
    void SetDialog(DialogHook dialog) { FDialog = std::move(dialog); }
    void SetProgress(ProgressHook progress) { FProgress = std::move(progress); }

    // The title goes into formats that keep one. False when the dialog was cancelled.
    bool Export(const PreparedReport &pages, const QString &title = {});
    // A report's prepared pages, titled by its ReportName variable.
    bool Export(const Report &report);

    // FileName in DefaultPath when it names no folder; DefaultPath itself
    // while there is no name.
    QString FileInDefaultPath() const;
    // The file written: FileInDefaultPath, raising while there is no name.
    QString TargetFileName() const;
    // The files an export of pageCount pages to fileName writes.
    virtual QStringList FilesWritten(const QString &fileName, int pageCount) const;

protected:
    // Where the pages go once the export has begun: the stream when one is
    // set, otherwise the target file. Filters that write no file replace it.
    virtual void Write(const PreparedReport &pages, const QString &title);
    virtual void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title) = 0;
    // One file by default.
    virtual void ExportToFile(const QString &fileName, const PreparedReport &pages, const QString &title);
    void Progress(int page, int pageCount) const;

    // Writes a file whole or not at all.
    static void SaveFile(const QString &fileName, const std::function<void(QIODevice &)> &write);

private:
    QString FFileName;
    QString FDefaultPath;
    bool FShowDialog = true;
    bool FShowProgress = true;
    QIODevice *FStream = nullptr;
    Hook FOnBeginExport;
    DialogHook FDialog;
    ProgressHook FProgress;
};
