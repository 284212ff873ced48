/*
 * Runs an export in a fixed order: dialog, begin hook, then Write, which picks the stream or the
 * target file. By default both ways end in the derived filter's ExportToStream, the file way
 * through SaveFile.
 */
#include "platform/report/export_filter.h"

#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFileInfo>

bool ReportExportFilter::Export(const PreparedReport &pages, const QString &title)
{
    // A set stream skips the dialog, since the target is already known.
    if (FShowDialog && FDialog && !FStream && !FDialog(*this))
        return false;
    // Runs before Write looks up the target, so the hook can still change the file name or the
    // stream.
    if (FOnBeginExport)
        FOnBeginExport(*this);
    Write(pages, title);
    return true;
}

void ReportExportFilter::Write(const PreparedReport &pages, const QString &title)
{
    if (FStream)
        ExportToStream(*FStream, pages, title);
    else
        ExportToFile(TargetFileName(), pages, title);
}

bool ReportExportFilter::Export(const Report &report)
{
    return Export(report.Prepared(), Exception::Translate(report.Variable(QStringLiteral("ReportName")).toString()));
}

QString ReportExportFilter::FileInDefaultPath() const
{
    if (FDefaultPath.isEmpty() || !QFileInfo(FFileName).isRelative())
        return FFileName;
    // With "/out", "a.pdf" becomes "/out/a.pdf" and "sub/a.pdf" becomes "/out/sub/a.pdf"; an
    // absolute name is returned unchanged above.
    return QDir(FDefaultPath).filePath(FFileName);
}

QString ReportExportFilter::TargetFileName() const
{
    if (FFileName.trimmed().isEmpty())
        throw EFileError(QStringLiteral("{Не задано имя файла для экспорта}"));
    return FileInDefaultPath();
}

QStringList ReportExportFilter::FilesWritten(const QString &fileName, int) const
{
    // Has to agree with ExportToFile: a filter that writes several files overrides both.
    return {fileName};
}

void ReportExportFilter::ExportToFile(const QString &fileName, const PreparedReport &pages, const QString &title)
{
    SaveFile(fileName, [&](QIODevice &device) { ExportToStream(device, pages, title); });
}

void ReportExportFilter::Progress(int page, int pageCount) const
{
    if (FShowProgress && FProgress)
        FProgress(page, pageCount);
}

void ReportExportFilter::SaveFile(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    SaveWholeFile(fileName, write);
}
