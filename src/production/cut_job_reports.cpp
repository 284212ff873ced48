/*
 * Runs numbered reports for the current cut job and collects the files they produce in a list per
 * job. Both public run methods read the report list into rows and pass them to RunReport, which
 * checks the job's profile, loads the job's snapshots, executes the report with a retry question
 * on failure, and appends the outputs. SetCurrentJob has to come first, and the optimisation
 * document has to hold the same job, because the profile is read from there and not from the job
 * number.
 */
#include "production/cut_job_reports.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offers_report_host.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "reports/calc_buffer.h"
#include "reports/optimisation_cache.h"
#include "reports/report_start.h"

namespace {

// The failure's kind as the retry box names it.
QString CutReportFailureKind(const Exception &Error)
{
    // The first match gives the name, so a class derived from a listed one is shown under the
    // listed name, and any other error as plain Exception.
    if (dynamic_cast<const EFileError *>(&Error))
        return QStringLiteral("EFileError");
    if (dynamic_cast<const EDatabaseError *>(&Error))
        return QStringLiteral("EDatabaseError");
    if (dynamic_cast<const EConvertError *>(&Error))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const ERangeError *>(&Error))
        return QStringLiteral("ERangeError");
    if (dynamic_cast<const EListError *>(&Error))
        return QStringLiteral("EListError");
    if (dynamic_cast<const EDecompressionError *>(&Error))
        return QStringLiteral("EDecompressionError");
    if (dynamic_cast<const EMathError *>(&Error))
        return QStringLiteral("EMathError");
    return QStringLiteral("Exception");
}

// True on OK: the report is to run again.
bool AskCutReportRetry(int ReportNo, const Exception &Error)
{
    const QString text = QStringLiteral("Ошибка при выполнении отчета № ") + QString::number(ReportNo)
                         + QStringLiteral(" !\r\r") + CutReportFailureKind(Error) + QStringLiteral(": ")
                         + Error.Message()
                         + QStringLiteral("\r\rНажмите OK для повторного выполнения отчета или Cancel для отмены.");
    return MessageDlg(text, TMsgDlgType::mtError, mbOK | mbCancel) == mrOk;
}

void CheckCutJobIndex(int Job)
{
    // Jobs count from 1 while FOutputs counts from 0, so this test has to precede each Job - 1
    // index. It also refuses 0, the value FCurrentJob has until SetCurrentJob is called.
    if (Job < 1 || Job > MaxCutJobs)
        throw ERangeError(QStringLiteral("{Номер задания вне диапазона 1..100: %s}"), {QString::number(Job)});
}

QString CurrentJobProfile()
{
    return OptResultDoc().Root()->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("OptProfile"))->Text();
}

} // namespace

CutJobReports::CutJobReports(DataSet &Reports)
    : FReports(Reports)
{
}

void CutJobReports::SetCurrentJob(int Job)
{
    // Checked before the assignment, so a refused number leaves the earlier job current.
    CheckCutJobIndex(Job);
    FCurrentJob = Job;
}

const QList<CutJobOutput> &CutJobReports::Outputs(int Job) const
{
    CheckCutJobIndex(Job);
    return FOutputs[std::size_t(Job - 1)];
}

void CutJobReports::ClearOutputs(int Job)
{
    CheckCutJobIndex(Job);
    FOutputs[std::size_t(Job - 1)].clear();
}

QList<CutJobReports::ReportRow> CutJobReports::ReportRows() const
{
    QList<ReportRow> rows;
    if (!FReports.Active())
        return rows;
    // The walk below moves the cursor of a shared data set, so its position is kept and put back
    // afterwards.
    const Bookmark current = FReports.IsEmpty() ? 0 : FReports.GetBookmark();
    for (FReports.First(); !FReports.Eof(); FReports.Next())
        rows.append({FReports.FieldByName(QStringLiteral("ID"))->AsInteger(),
                     FReports.FieldByName(QStringLiteral("OptProfiles"))->AsString(),
                     FReports.FieldByName(QStringLiteral("ExecuteAfterOpt"))->AsInteger() != 0});
    if (FReports.BookmarkValid(current))
        FReports.GotoBookmark(current);
    return rows;
}

bool CutJobReports::RunsForJobProfile(const QList<ReportRow> &Rows, int ReportNo) const
{
    // The first row with this number decides. A report without a row runs for every profile, and
    // so does one with an empty profile list. The list must hold no blanks around its commas: "2,
    // 5" would not match profile 5.
    for (const ReportRow &row : Rows) {
        if (row.ID != ReportNo)
            continue;
        // ",25," is not in ",2,5,": the profiles compare whole
        const QString listed = u',' + row.OptProfiles + u',';
        return row.OptProfiles.isEmpty() || listed.contains(u',' + CurrentJobProfile() + u',');
    }
    return true;
}

void CutJobReports::RunReport(const QList<ReportRow> &Rows, const CutJobStage &Stage, int ReportNo,
                              const QString &Prefix, const QString &FirstStage)
{
    Stage(Prefix + FirstStage);
    if (!RunsForJobProfile(Rows, ReportNo))
        return;
    // A report left out by its profile returns above and needs no current job; one that runs does.
    CheckCutJobIndex(FCurrentJob);
    QList<CutJobOutput> &outputs = FOutputs[std::size_t(FCurrentJob - 1)];
    // Loaded again for each report, so every report starts from the job's saved snapshots and not
    // from what the one before left in the data sets.
    for (DataSet *snapshot : SnapshotDataSets())
        LoadDataSetFromCacheFile(*snapshot, FCurrentJob);
    ReportCalculation().OPTHistory().Clear();
    OffersReportHost *host = OffersReport();
    if (!host)
        throw Exception(QStringLiteral("{Отчеты недоступны}"));
    // A retry repeats only the execution; the snapshots and the history are not prepared again.
    // Cancel returns normally without adding outputs, so a series goes on with its next report.
    for (;;) {
        try {
            host->ExecuteStandartReport(ReportNo, true);
            break;
        } catch (const Exception &error) {
            if (!AskCutReportRetry(ReportNo, error))
                return;
        }
    }
    Stage(Prefix + u'1');
    // Outputs are added to those already there, so running a report twice lists its files twice
    // unless ClearOutputs comes between.
    for (const ReportOutputFile &file : host->LastRunOutputs())
        outputs.append({ReportNo, file.Caption, file.FileName, file.Printer});
    Stage(Prefix + u'2');
}

void CutJobReports::RunCutJobReports(const CutJobStage &Stage, int ReportNo)
{
    RunReport(ReportRows(), Stage, ReportNo, QStringLiteral("2-2-21-5-") + QString::number(ReportNo) + u'-', QString());
}

void CutJobReports::RunCutJobsReports(const CutJobStage &Stage)
{
    Stage(QStringLiteral("2-2-21-5-0"));
    // Read once for the whole series, so the loops below do not depend on where a report leaves
    // the data set's cursor.
    const QList<ReportRow> rows = ReportRows();
    const auto run = [&](int ReportNo) {
        // Report 40 shows the stages 2-2-21-5--40-0, then the same code ending in 1 after
        // execution and in 2 once its files are listed.
        RunReport(rows, Stage, ReportNo, QStringLiteral("2-2-21-5--") + QString::number(ReportNo) + u'-',
                  QStringLiteral("0"));
    };
    for (int no = FirstCutJobReport; no <= LastCutJobReport; ++no)
        run(no);
    // The standard range is left out here, or a marked report such as 40 would run a second time.
    for (const ReportRow &row : rows)
        if (row.AfterOpt && (row.ID < FirstCutJobReport || row.ID > LastCutJobReport))
            run(row.ID);
}
