/*
 * Runs queued reports and built-in commands and sends the resulting pages to the preview, to files
 * or to mail. ExecuteReportsQuery works through the queue in a fresh working report, where the
 * pages of successive reports gather, and moves them to the main report once the run has
 * succeeded. While a report is prepared, its script may queue further reports and register output
 * files through the functions added to its engine. Page markers found by ProcessPages decide which
 * pages SaveReportsToFiles and MailPages split off. The export filters are shared by the user's
 * exports and the host's own writing, so code that borrows one puts its dialog settings back.
 */
#include "reports/report_host.h"

#include "foundation/lang/translation.h"
#include "foundation/mail/mapi_mail.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/errors.h"
#include "platform/report/export_pdf.h"
#include "platform/report/export_registry.h"
#include "platform/report/report.h"
#include "platform/script/script_engine.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// The built-in IDs: the orders window's actions, the calculation panel's
// drawing and the bill-of-materials handler.
struct BuiltInCommand {
    int ID;
    const char *Name;
};
// The numbers have gaps: -18 and -19 name nothing, so BuiltInReportCommand answers them with an
// empty text and RunQueue drops them.
constexpr BuiltInCommand BuiltInCommands[] = {
    {-1, "TotNaklA"},
    {-2, "TotNaklPA"},
    {-3, "TotnaklGroupA"},
    {-4, "StpView"},
    {-5, "SPanelsExportA"},
    {-6, "Of1A"},
    {-7, "Of2A"},
    {-8, "Of3A"},
    {-9, "ViewCurOfferA"},
    {-10, "ViewCurOffer1A"},
    {-11, "CustDocuments"},
    {-12, "BSpecA"},
    {-13, "GroupConstrA"},
    {-14, "ConstrLabelsA"},
    {-15, "Constrlabels1"},
    {-16, "MakeOfA"},
    {-17, "MakeOfA_OD"},
    {-20, "MainListOfConstrOLDA"},
    {-21, "MainListOfConstr1A"},
    {-22, "MainListOfConstr2A"},
    {-23, "PrintOfferA"},
    {-24, "Resul"},
    {-25, "SpecA1Execute"},
};

// The export filters by their component names, with the extension each
// writes and whether it starts in the folder offers were loaded from; a
// format nobody registered has no filter.
struct FilterName {
    const char *Component;
    const char *Format;
    const char *Extension;
    bool InLoadFolder;
};
constexpr FilterName FilterNames[] = {
    {"frxPDFExport", "PDF", ".pdf", true},      {"frxXLSExport1", "XLS", ".xls", true},
    {"frxJPEGExport1", "JPEG", ".jpg", true},   {"frxHTMLExport1", "HTML", ".html", true},
    {"frxTIFFExport1", "TIFF", ".tif", true},   {"frxRTFExport1", "RTF", ".rtf", false},
    {"frxODSExport1", "ODS", ".ods", false},    {"frxODTExport1", "ODT", ".odt", false},
};

// Returns the last extension with its dot in capitals, so "Offer.v2.pdf" gives ".PDF" and
// comparisons need no regard for case. A name without an extension gives an empty text, not a lone
// dot.
QString UpperExtension(const QString &FileName)
{
    const QString suffix = QFileInfo(FileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

void MakeFolderOf(const QString &FileName)
{
    // A relative name is resolved against the current directory. Parent folders are made as
    // needed, and a folder that exists already counts as success.
    const QString folder = QFileInfo(FileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw EFileError(QStringLiteral("{Не удалось создать папку} %s"), {folder});
}

QString ReportNameOf(const Report &Source)
{
    return TranslateText(Source.Variable(QStringLiteral("ReportName")).toString());
}

// The name as the template keys it: label reports are known by it in every language.
QString ReportNameKeyOf(const Report &Source)
{
    return Source.Variable(QStringLiteral("ReportName")).toString();
}

// Empties the queue, also when the run fails.
struct QueueCleaner {
    QStringList &Queue;
    ~QueueCleaner() { Queue.clear(); }
};

} // namespace

QString BuiltInReportCommand(int ID)
{
    for (const BuiltInCommand &command : BuiltInCommands)
        if (command.ID == ID)
            return QString::fromLatin1(command.Name);
    return QString();
}

ReportHost::ReportHost(ReportHostContext &Context)
    : FContext(Context)
    , FBrelmoxReport(std::make_unique<Report>())
{
    FBrelmoxReport->SetOnPrintReport([this](Report &) { ReportPrinted(); });
    // The PDF filter is made directly and so is there in every host, which is why later code
    // dereferences it unchecked. The other formats come from the registry and may be missing, so
    // their users have to test for null.
    for (const FilterName &name : FilterNames) {
        std::unique_ptr<ReportExportFilter> filter;
        if (QLatin1String(name.Format) == QLatin1String("PDF"))
            filter = std::make_unique<PdfExportFilter>();
        else
            filter = CreateReportExportFilter(QString::fromLatin1(name.Format));
        if (!filter)
            continue;
        filter->SetOnBeginExport([this](ReportExportFilter &started) { ExportBegan(started); });
        FFilters[QString::fromLatin1(name.Component)] = std::move(filter);
    }
}

ReportHost::~ReportHost() = default;

ReportExportFilter *ReportHost::ExportFilter(const QString &Name) const
{
    const auto found = FFilters.find(Name);
    return found == FFilters.end() ? nullptr : found->second.get();
}

namespace {

// Tells a file name from a title in the report list: "Labels.FR3" and "own/labels" count as files,
// "Price list" does not.
bool NamesTemplateFile(const QString &Name)
{
    return Name.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive) || Name.contains(u'/') || Name.contains(u'\\');
}

Exception MissingTemplate(int ID, const QString &FileName)
{
    return Exception(QStringLiteral("{Не найден шаблон отчета} %s"), {QStringLiteral("%1 (%2)").arg(ID).arg(FileName)});
}

} // namespace

void ReportHost::ExecuteStandartReport(int NO, bool ClearPR)
{
    // Whatever was waiting in the queue is dropped, so the run starts with this report alone.
    FQueue.clear();
    FQueue.append(QString::number(NO));
    ExecuteReportsQuery(ClearPR);
}

void ReportHost::RequireTemplate(int NO)
{
    // The template is loaded into a report of its own, so the check leaves the working report and
    // its pages alone. The comparison with an empty template is needed because LoadListedTemplate
    // also answers true for an ID that has no list row.
    Report probe;
    if (!LoadListedTemplate(NO, probe) || probe.Template() == ReportTemplate())
        throw MissingTemplate(NO, GetReportFileName(NO));
}

bool ReportHost::LoadListedTemplate(int ID, Report &Target)
{
    const QString fileName = GetReportFileName(ID);
    if (FContext.LoadTemplate(ID + 10000, Target, ID, fileName))
        return true;
    // A report connected to a template file prints that file or nothing: a
    // standard template of the same number in its place would look like it.
    // A list name that is a title keeps the standard template, when there is one.
    const std::optional<ReportListRow> row = FContext.ReportRow(ID);
    if (!row)
        return true;
    if (!NamesTemplateFile(row->NAME))
        return !(Target.Template() == ReportTemplate());
    // The failed load may have left a standard template in the target; emptying it makes sure that
    // a caller cannot print that one by mistake.
    Target.SetTemplate(ReportTemplate());
    return false;
}

void ReportHost::AddReportToQuery(int ID)
{
    const QString text = QString::number(ID);
    // A report stays at the head of the queue while it runs, so a script that queues its own
    // number adds nothing. A report that has finished can be queued again.
    if (!FQueue.contains(text))
        FQueue.append(text);
}

void ReportHost::ExecuteReportsQuery(bool ClearPR)
{
    QueueCleaner cleaner{FQueue};
    FWorkingReport = std::make_unique<Report>();
    FWorkingReport->SetOnPrintReport([this](Report &) { ReportPrinted(); });
    // The earlier pages have to be copied before the main report is cleared below; they then stand
    // ahead of the new ones and are part of the page set that outputs are written from.
    if (!ClearPR)
        AddPagesTo(*FWorkingReport, *FBrelmoxReport);
    FBrelmoxReport->Prepared().Clear();

    // BeginRun stands outside the try block, so EndRun is called only for a run that did begin.
    FContext.BeginRun();
    try {
        RunQueue();
    } catch (...) {
        // The closing step runs in any case; the main report keeps no pages.
        FContext.EndRun();
        FWorkingReport.reset();
        throw;
    }
    FContext.EndRun();
    FBrelmoxReport->Prepared().AppendPages(FWorkingReport->Prepared());
    FWorkingReport.reset();
}

// Takes entries from the head of the queue until none is left, including those that reports append
// on the way, and only then shows the pages and opens the files.
void ReportHost::RunQueue()
{
    // An empty stem makes the export names start from the order's number again, so that a name set
    // by an earlier run does not linger.
    SetExportFNames(QString());
    FOutputs.clear();
    FHide = false;
    FFirstUnwritten = 0;
    FCountAtLastWrite = 0;

    int prepared = 0;
    while (!FQueue.isEmpty()) {
        const int id = FQueue.first().toInt();
        if (id > 0) {
            // Reports may name each other as followers without end. Exactly ChainLimit reports may
            // run and the next one raises the error; built-in commands are not counted.
            if (++prepared > ChainLimit)
                throw Exception(QStringLiteral("{Цепочка отчетов не заканчивается}: %s"), {GetReportFileName(id)});
            RunReport(id);
        } else {
            // The entry goes before its command is looked up, so an unknown number, 0 or text that
            // is no number is passed over and the loop still advances.
            FQueue.removeFirst();
            if (const QString command = BuiltInReportCommand(id); !command.isEmpty())
                FContext.RunCommand(command);
        }
    }

    Report &working = *FWorkingReport;
    // The markers are taken once more from the final page set, because page numbers found during
    // the run may no longer hold and MailPages relies on them afterwards.
    ProcessPages(working.Prepared(), 0, ReportNameKeyOf(working));
    // One output that asks for it is enough to suppress the preview for the whole run, as is a
    // HideReport variable set by one of the scripts.
    for (const ReportOutput &output : FOutputs)
        FHide = FHide || output.HideReport;
    if (working.Prepared().PageCount() > 0 && !FHide && !FSilent)
        FContext.ShowPages(working.Prepared(), ReportNameOf(working));
    if (!FSilent && !FContext.OptMode())
        FinishOutputs();
}

// Prepares one report behind the pages already there and rewrites the output files. The order
// matters: the template has to be loaded before its name can go into export names, and the
// functions must be in the engine before the script runs.
void ReportHost::RunReport(int ID)
{
    Report &working = *FWorkingReport;
    working.SetTemplate(ReportTemplate());
    const int pagesBefore = working.Prepared().PageCount();

    if (!LoadListedTemplate(ID, working))
        throw MissingTemplate(ID, GetReportFileName(ID));
    if (const std::optional<ReportListRow> row = FContext.ReportRow(ID)) {
        // Text that is no number is skipped and a sign is dropped: "12, -7, x" queues 12 and 7.
        // Followers are thus reports, never built-in commands. They are appended directly, without
        // the duplicate check of AddReportToQuery.
        for (const QString &element : QString(row->ExecuteAfter + QLatin1Char(',')).split(QLatin1Char(','))) {
            bool number = false;
            const int next = element.trimmed().toInt(&number);
            if (number)
                FQueue.append(QString::number(qAbs(next)));
        }
        // The followers are queued by now, so they still run when the user's groups bar this
        // report itself.
        if (!FContext.UserInGroups(row->Group_IDS)) {
            FQueue.removeFirst();
            return;
        }
    }
    ApplyExportTemplate();

    AddHostFunctions(working.Engine());
    // A negative limit means that none was set, and the engine keeps its own.
    if (FStepLimit >= 0)
        working.Engine().SetStepLimit(FStepLimit);
    const auto prepare = [&working] { working.PrepareReport(false); };
    // The hook receives the preparation as a function to call, so it can do work before and after
    // it.
    if (FOnPrepare)
        FOnPrepare(working, prepare);
    else
        prepare();

    const QVariant hide = working.ScriptVariable(QStringLiteral("HideReport"));
    // Only a boolean or a whole number counts, so a script that never set the variable, or put
    // text in it, does not hide the preview.
    if (hide.typeId() == QMetaType::Bool || hide.typeId() == QMetaType::LongLong || hide.typeId() == QMetaType::Int)
        FHide = FHide || hide.toBool();
    const QString saveName = working.ScriptVariable(QStringLiteral("SaveReportFilename")).toString();
    if (!saveName.isEmpty()) {
        FOutputs.append({QString(), saveName, false, QString(), false, false});
        MakeFolderOf(saveName);
    }
    // A report that registers no output of its own rewrites those of the
    // last one that did, now with its pages added.
    const int n = int(FOutputs.size());
    // Suppose the first report registers two files: both are written. A second registers none, so
    // the count stays 2, the start stays 0 and both are rewritten with its pages added. A third
    // registers one file: the start moves to 2 and only the new file is written.
    if (n != FCountAtLastWrite)
        FFirstUnwritten = FCountAtLastWrite;
    if (working.Prepared().PageCount() > 0) {
        for (int i = FFirstUnwritten; i < n; ++i) {
            ReportOutput &output = FOutputs[i];
            const QString extension = UpperExtension(output.FileName);
            // Files of other types are not written here, though FinishOutputs still opens them by
            // name.
            if (extension != QLatin1String(".FP3") && extension != QLatin1String(".PDF"))
                continue;
            // Removes the pages that stood before this report: with 5 earlier pages and 3 of its
            // own, 3 remain. The flag is then lowered so that a later rewrite of this file does
            // not cut pages again.
            if (output.ClearBR) {
                working.Prepared().DeleteFirstPages(pagesBefore);
                output.ClearBR = false;
            }
            // Deleting pages shifts the numbers of the rest, so the markers are found anew before
            // SaveReportsToFiles picks pages by them.
            ProcessPages(working.Prepared(), 0, ReportNameKeyOf(working));
            WritePages(working.Prepared(), output.FileName);
            SaveReportsToFiles(working.Prepared());
        }
    }
    FCountAtLastWrite = n;
    FQueue.removeFirst();
}

void ReportHost::AddHostFunctions(ScriptEngine &Engine)
{
    const QString category = QStringLiteral("Brelmox");
    Engine.AddFunction(
        QStringLiteral("procedure AddReportToQuery(RepNO:integer);"),
        [this](const QString &, std::vector<ScriptValue> &args) {
            AddReportToQuery(int(args.at(0).ToInteger()));
            return ScriptValue();
        },
        category);
    Engine.AddFunction(
        QStringLiteral("procedure AddReportFileToSave(Caption,FileName:string;ClearBR:boolean;"
                       "HideReport : boolean = false; HideFile : boolean = false);"),
        [this](const QString &, std::vector<ScriptValue> &args) {
            // A script may leave out the optional arguments, which then arrive as a shorter list
            // or as unassigned values; both read as false.
            const auto flag = [&](size_t i) { return i < args.size() && !args[i].IsUnassigned() && args[i].ToBoolean(); };
            AddReportFileToSave(args.at(0).ToString(), args.at(1).ToString(), flag(2), flag(3), flag(4));
            return ScriptValue();
        },
        category);
    Engine.AddFunction(
        QStringLiteral("procedure SetExportFileNames(s : string);"),
        [this](const QString &, std::vector<ScriptValue> &args) {
            SetExportFNames(args.at(0).ToString());
            return ScriptValue();
        },
        category);
    // What a script prints or puts in a sheet of its own reads in the user's language.
    Engine.AddFunction(
        QStringLiteral("function TranslateText(Text: string): string;"),
        [](const QString &, std::vector<ScriptValue> &args) { return ScriptValue(TranslateText(args.at(0).ToString())); },
        category);
    // Its code ("ru", "de", ...), for what a dictionary entry cannot decide,
    // as the letter case of a name in running text.
    Engine.AddFunction(
        QStringLiteral("function InterfaceLanguage: string;"),
        [](const QString &, std::vector<ScriptValue> &) { return ScriptValue(CurrentLanguage()); }, category);
}

void ReportHost::ApplyExportTemplate()
{
    try {
        // Capitals make placeholders match in whatever case they were typed: "[No]-a" becomes
        // "[NO]-A" and, with order number 17, "17-A". The template's own text stays in capitals,
        // while inserted values keep their case.
        QString text = FContext.ExportTemplate().toUpper();
        if (text.isEmpty())
            return;
        text.replace(QStringLiteral("[REPORTNAME]"), ReportNameOf(*FWorkingReport));
        for (const auto &[name, value] : FContext.OrderFields())
            text.replace(QLatin1Char('[') + name.toUpper() + QLatin1Char(']'), value);
        SetExportFNames(text);
    } catch (...) {
        // A template that does not apply keeps the names there are.
    }
}

void ReportHost::AddReportFileToSave(const QString &Caption, const QString &FileName, bool ClearBR, bool HideReport,
                                     bool HideFile)
{
    // In optimisation mode the batch name "0-0" registers no files, so nothing is written or
    // opened for it.
    if (FileName.isEmpty() || (FContext.OptMode() && FContext.BatchName() == QLatin1String("0-0")))
        return;
    FOutputs.append({Caption, FileName, ClearBR, QString(), HideReport, HideFile});
    MakeFolderOf(FileName);
}

void ReportHost::SetExportFNames(const QString &Stem)
{
    const QList<std::pair<QString, QString>> fields = FContext.OrderFields();
    const auto field = [&](const char *name) {
        for (const auto &[key, value] : fields)
            if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return value;
        return QString();
    };
    // A slash would be read as a folder, so order "15/3" gives "15_3" and the PDF filter gets
    // "15_3.pdf". An empty stem leaves the filters without a name instead of with a bare
    // extension.
    QString stem = Stem.isEmpty() ? field("No") : Stem;
    stem.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const FilterName &name : FilterNames) {
        if (ReportExportFilter *filter = ExportFilter(QString::fromLatin1(name.Component)))
            filter->SetFileName(stem.isEmpty() ? QString() : stem + QLatin1String(name.Extension));
    }
    // Emptied before the fields and the address are fetched again, so a failure in between cannot
    // leave the letter addressed to the previous client.
    FMail.Address.clear();
    FMail.Subject = stem;
    // The lines keep their places: a field the order lacks gives an empty text, and its line stays
    // in the message.
    FMail.Message = {field("No"),
                     field("ClientName"),
                     field("ProfName"),
                     field("FurnName"),
                     field("ColorName"),
                     field("ZSUM") + QLatin1Char(' ') + FContext.CurrencySign(),
                     field("ZQTY") + QStringLiteral(" шт."),
                     field("ZSQR") + QStringLiteral(" м.кв.")};
    FMail.Address = FContext.ClientEmail();
}

void ReportHost::SetExportFolder(const QString &Folder)
{
    for (const FilterName &name : FilterNames)
        if (ReportExportFilter *filter = ExportFilter(QString::fromLatin1(name.Component)); filter && name.InLoadFolder)
            filter->SetDefaultPath(Folder);
}

// Carries the file name, folder and start handler of the host's own filter over to another one of
// the same Name. An empty file name is not copied, so the name already set stays, and a filter
// without a counterpart is left as it is.
void ReportHost::PrepareExport(ReportExportFilter &Filter)
{
    for (const auto &[component, own] : FFilters) {
        if (own->Name() != Filter.Name())
            continue;
        if (!own->FileName().isEmpty())
            Filter.SetFileName(own->FileName());
        Filter.SetDefaultPath(own->DefaultPath());
        Filter.SetOnBeginExport([this](ReportExportFilter &started) { ExportBegan(started); });
        return;
    }
}

QString ReportHost::GetReportFileName(int ID)
{
    // A missing row and a row without a name are treated alike: report 7 then becomes
    // BrelmoxReport_7.fr3.
    if (const std::optional<ReportListRow> row = FContext.ReportRow(ID); row && !row->NAME.isEmpty())
        return row->NAME;
    return QStringLiteral("BrelmoxReport_%1.fr3").arg(ID);
}

void ReportHost::AddPagesTo(Report &Dest, const Report &Source)
{
    Dest.Prepared().AppendPages(Source.Prepared());
}

void ReportHost::WritePages(const PreparedReport &Pages, const QString &FileName)
{
    if (UpperExtension(FileName) == QLatin1String(".PDF")) {
        ReportExportFilter &pdf = *ExportFilter(QStringLiteral("frxPDFExport"));
        pdf.SetShowDialog(false);
        pdf.SetShowProgress(false);
        // the file the run registered, wherever the exports of the user start
        pdf.SetFileName(QFileInfo(FileName).absoluteFilePath());
        // Restores the dialog settings even when the export throws; otherwise the user's next PDF
        // export would run without a dialog.
        struct Restore {
            ReportExportFilter &Filter;
            ~Restore()
            {
                Filter.SetFileName(QString());
                Filter.SetShowDialog(true);
                Filter.SetShowProgress(true);
            }
        } restore{pdf};
        pdf.Export(Pages, FWorkingReport ? ReportNameOf(*FWorkingReport) : QString());
    } else {
        Pages.SaveToFile(FileName);
    }
}

void ReportHost::ProcessPages(PreparedReport &Pages, int First, const QString &ReportName)
{
    FMarkers = ProcessReportPages(Pages, First, ReportName);
}

// Writes one file for each marker group, holding just the pages its markers name. FMarkers must
// come from a ProcessPages call on these same pages.
void ReportHost::SaveReportsToFiles(const PreparedReport &Pages)
{
    for (const MarkerGroup<FileMarker> &group : FMarkers.Files) {
        PreparedReport scratch;
        QList<int> indexes;
        for (const FileMarker &marker : group.Items)
            if (marker.NO < Pages.PageCount())
                indexes.append(marker.NO);
        scratch.CopyPages(Pages, indexes);
        QString name = group.Name;
        // The name comes from marker text, so characters that do not belong in a file name are
        // handled first: "Lab*1", a line break and ".pdf" give "Lab_1.pdf".
        name.replace(QLatin1Char('*'), QLatin1Char('_'));
        name.remove(QLatin1Char('\r'));
        name.remove(QLatin1Char('\n'));
        MakeFolderOf(name);
        WritePages(scratch, name);
    }
}

void ReportHost::FinishOutputs()
{
    for (const ReportOutput &output : FOutputs) {
        // Such a file was registered to be written without being opened.
        if (output.HideAfter)
            continue;
        if (UpperExtension(output.FileName) == QLatin1String(".FP3"))
            FContext.ShowPagesFile(output.FileName, output.Printer);
        else
            FContext.OpenFile(output.FileName);
    }
}

void ReportHost::GetPDFOfReport(int NO, QIODevice &Stream)
{
    struct Silence {
        ReportHost &Host;
        ~Silence() { Host.FSilent = false; }
    } silence{*this};
    // Keeps RunQueue from showing the preview and opening files; the guard above lowers the flag
    // again when the run fails too.
    FSilent = true;
    ExecuteStandartReport(NO, true);
    ReportExportFilter &pdf = *ExportFilter(QStringLiteral("frxPDFExport"));
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    // The stream is attached only after the run, because WritePages uses this same filter for the
    // files that reports register.
    pdf.SetStream(&Stream);
    struct Detach {
        ReportExportFilter &Filter;
        ~Detach()
        {
            Filter.SetStream(nullptr);
            Filter.SetShowDialog(true);
            Filter.SetShowProgress(true);
        }
    } detach{pdf};
    // Old content is removed so that a shorter PDF leaves no tail of a longer one. This comes
    // after the run, so a report that fails leaves the stream as it was. Devices of other kinds
    // are written from where they stand.
    if (auto *buffer = qobject_cast<QBuffer *>(&Stream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto *file = qobject_cast<QFileDevice *>(&Stream)) {
        file->resize(0);
        file->seek(0);
    }
    pdf.Export(FBrelmoxReport->Prepared(), ReportNameOf(*FBrelmoxReport));
}

void ReportHost::MailPages(const PreparedReport &Pages, const QString &Title)
{
    const QString exportName = QFileInfo(ExportFilter(QStringLiteral("frxPDFExport"))->FileName()).fileName();
    const auto send = [&](const QString &To, const QString &Subject, const QString &Body, const PreparedReport &Part,
                          const QString &FileName) {
        // The recipient sees the file name of the marker, else the name set for PDF exports, else
        // "report.pdf".
        QString shown = QFileInfo(FileName).fileName();
        if (shown.isEmpty())
            shown = exportName.isEmpty() ? QStringLiteral("report.pdf") : exportName;
        // A file of the letter's own: letters may name their attachments
        // alike, and a mail program reads one after the hand-over. The mail
        // road copies it under the name the recipient sees.
        const QString path = NewTempFileDeletedOnReboot();
        const auto drop = qScopeGuard([&path] { QFile::remove(path); });
        // A filter of its own leaves the shared one's name and settings alone and lacks the host's
        // start handler, so mailing is not recorded by ExportBegan.
        PdfExportFilter pdf;
        pdf.SetShowDialog(false);
        pdf.SetShowProgress(false);
        pdf.SetFileName(path);
        pdf.Export(Part, Title);
        TECXMLParser mail;
        FillLetter(mail, To, Subject, Body, path, shown);
        SendMapiMail(mail);
    };
    // Without mail markers, all pages go in one letter to the order's client, with the subject and
    // text SetExportFNames put together.
    if (FMarkers.Mails.isEmpty()) {
        send(FMail.Address, FMail.Subject, FMail.Message.join(QLatin1Char('\n')), Pages, QString());
        return;
    }
    for (const MarkerGroup<MailMarker> &group : std::as_const(FMarkers.Mails)) {
        PreparedReport part;
        QList<int> indexes;
        // The page numbers are used unchecked, so Pages must be the set the markers were last
        // taken from.
        for (const MailMarker &marker : group.Items)
            indexes << marker.NO;
        part.CopyPages(Pages, indexes);
        // One letter goes to each group, addressed by the group's name. Subject, text and file
        // name come from its first marker, those of the others are ignored, and a group therefore
        // needs at least one.
        const MailMarker &first = group.Items.first();
        send(group.Name, first.E_SUB, first.E_TEXT, part, first.E_FILE);
    }
}

// Printing from the main report and from the working report both arrive here. Only three report
// numbers leave a record with the order; ExportBegan tests the same three, so a change to the list
// belongs in both.
void ReportHost::ReportPrinted()
{
    if (FCurrentStandardReport == 5 || FCurrentStandardReport == 6 || FCurrentStandardReport == 25)
        FContext.RecordOfferChange(3, QString());
}

void ReportHost::ExportBegan(const ReportExportFilter &Filter)
{
    if (FCurrentStandardReport == 5 || FCurrentStandardReport == 6 || FCurrentStandardReport == 25)
        FContext.RecordOfferChange(8, Filter.ClassName());
}
