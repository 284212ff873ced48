/*
 * Brings cut jobs stored in the database back into the places the reports read from, then runs the
 * reports job by job. Run sorts the selected jobs so that those of a batch lie together, restores
 * each batch once into the optimisation cache, and calls RunJob for its selected jobs. RunJob
 * finds the job's document through the cache, and the settings in that document decide which batch
 * and orders are opened. The serial number is the key between the two halves, so the cache may
 * hold only one batch at a time.
 */
#include "production/stored_cut_job_reports.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/batch_filters.h"
#include "offers/cut_jobs.h"
#include "offers/loaded_offers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"
#include "production/compressed_data_set.h"
#include "production/cut_job_storage.h"
#include "reports/calc_buffer.h"
#include "reports/optimisation_cache.h"
#include "reports/report_start.h"

#include <QScopeGuard>

#include <algorithm>
#include <tuple>

namespace {

// Serial number 7 gives History_7. RestoreJob files the document under this name and RunJob looks
// it up by it.
QString StoredJobHistoryItem(int SN)
{
    return QStringLiteral("History_") + QString::number(SN);
}

QStringList StoredJobIDTexts(const QList<int> &IDs)
{
    QStringList texts;
    for (const int id : IDs)
        texts << QString::number(id);
    return texts;
}

} // namespace

// Column names cannot be bound as parameters, so each one passes CheckSqlName before it enters the
// text; only the ID is bound. An empty list selects all columns of the batch table.
QString StoredJobBatchSql(const QStringList &FieldNames)
{
    QStringList checked;
    for (const QString &name : FieldNames)
        checked << CheckSqlName(name);
    const QString fields = checked.isEmpty() ? QStringLiteral("Parts.*") : checked.join(QStringLiteral(", "));
    QStringList selects;
    // the batch IDs of all levels come from one generator
    for (int level = 1; level <= BatchLevelCount; ++level)
        selects << BatchRowsSql(level, fields, QStringLiteral("parts.id = :id"));
    return selects.join(QStringLiteral(" union all "));
}

StoredCutJobReports::StoredCutJobReports(TDM &DM, StoredJobReportsView View)
    : FDM(DM), FView(std::move(View)), FReports(*DM.Reports)
{
}

// An ID without a row in cuts is left out without an error. Sorting by batch first is what lets
// Run group neighbours: (4,2), (0,1), (4,1) as batch and serial number become (0,1), (4,1), (4,2).
QList<StoredCutJobReports::JobKey> StoredCutJobReports::SortedJobs(const QList<int> &JobIDs)
{
    QList<JobKey> jobs;
    FbStatement row(FDM.Module().Transaction(dbCutting), QStringLiteral("select pid, sn, name from cuts where id = ?"));
    for (const int id : JobIDs) {
        row.SetParam(0, id);
        row.Execute();
        if (row.Fetch())
            jobs.append({row.Value(0).toInt(), row.Value(1).toInt(), id, row.Value(2).toString()});
        row.Close();
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const JobKey &A, const JobKey &B) {
        return std::tie(A.PID, A.SN, A.ID) < std::tie(B.PID, B.SN, B.ID);
    });
    return jobs;
}

void StoredCutJobReports::Run(const QList<int> &JobIDs, const QList<int> &ReportIDs)
{
    const QList<JobKey> jobs = SortedJobs(JobIDs);
    // Each pass handles the jobs from first up to, but not including, end. Batches 0, 0, 4, 4 give
    // three groups: each job of batch 0 alone, then both jobs of batch 4 after a single restoring.
    for (qsizetype first = 0; first < jobs.size();) {
        qsizetype end = first + 1;
        while (end < jobs.size() && jobs[end].PID == jobs[first].PID && !Unbatched(jobs[first]))
            ++end;
        RestoreBatch(jobs[first]);
        for (qsizetype j = first; j < end; ++j)
            RunJob(jobs[j], ReportIDs);
        first = end;
    }
}

bool StoredCutJobReports::Unbatched(const JobKey &Job)
{
    return Job.PID == 0;
}

void StoredCutJobReports::RestoreBatch(const JobKey &First)
{
    // The cache is keyed by serial number, so whatever the group before left there could be taken
    // for a job of this one.
    ReportCalculation().OPTHistory().Clear();
    DeleteOptimisationCacheFiles();
    FbTransaction &cutting = FDM.Module().Transaction(dbCutting);
    const std::vector<StoredCutJob> jobs =
        Unbatched(First) ? ReadCutJob(cutting, First.ID) : ReadBatchCutJobs(cutting, First.PID);
    // GMGS is loaded once for the whole group, from its first job; an empty blob leaves the data
    // set as it is.
    if (!jobs.empty() && !jobs.front().Blob(13).isEmpty())
        LoadDataSetFromCompressedBlob(*FDM.GMGS, jobs.front().Blob(13));
    for (const StoredCutJob &job : jobs)
        RestoreJob(job);
}

void StoredCutJobReports::RestoreJob(const StoredCutJob &Job)
{
    FReports.SetCurrentJob(Job.SN);
    TECXMLParser document;
    LoadCutJobDocument(document, Job.Blob(1), Job.Name);
    // The cache document keeps just a file name, so the job document goes to a temporary file,
    // written with the same three keys RunJob reads it with.
    const QString fileName = NewTempFileWritten([&document](QIODevice &File) {
        document.SaveToStreamCompressed(File, OptHistoryStartKey, OptHistoryMultKey, OptHistoryAddKey);
    });
    OptimisationCacheDoc()
        .Root()
        ->NamedItem(StoredJobHistoryItem(Job.SN))
        ->NamedItem(QStringLiteral("FileName"))
        ->SetText(fileName);

    const QList<DataSet *> snapshots = SnapshotDataSets();
    // Blob 1 is the job document, so snapshot 0 comes from blob 2, snapshot 1 from blob 3 and so
    // on. The order of SnapshotDataSets must therefore stay the one the jobs were stored in.
    for (qsizetype i = 0; i < snapshots.size(); ++i)
        LoadDataSetFromCompressedBlob(*snapshots[i], Job.Blob(int(i) + 2));
    LoadDataSetFromCompressedBlob(*FDM.profiles, Job.Blob(14));
    // The data sets hold one job at a time and the next job replaces their rows; the files keep
    // each job's rows under its serial number.
    for (DataSet *snapshot : snapshots)
        SaveDataSetToCacheFile(*snapshot, Job.SN);
}

void StoredCutJobReports::RunJob(const JobKey &Job, const QList<int> &ReportIDs)
{
    auto &optMode = ReportStartHooks().OptMode;
    const auto previousMode = optMode;
    // Set up before anything is changed, so an error while loading or in a report still restores
    // the mode, switches the offers cache off and tells the view that the job is done.
    const auto close = qScopeGuard([&] {
        optMode = previousMode;
        // The guard also runs while an error is passing, so a serial number out of range is not
        // handed on here.
        if (Job.SN >= 1 && Job.SN <= MaxCutJobs)
            FReports.ClearOutputs(Job.SN);
        FDM.DisableOffersCache();
        if (FView.JobDone)
            FView.JobDone();
    });
    FDM.EnableOffersCache();
    FReports.SetCurrentJob(Job.SN);
    // Looked up by index, because asking for the item by name could add an entry for a job that
    // was not restored.
    const int at = OptimisationCacheDoc().Root()->IndexOfName(StoredJobHistoryItem(Job.SN));
    const QString history =
        at < 0 ? QString() : OptimisationCacheDoc().Root()->SubItems(at)->NamedItem(QStringLiteral("FileName"))->Text();
    LoadCutJobDocumentFile(OptResultDoc(), history, Job.Name, {OptHistoryStartKey, OptHistoryMultKey, OptHistoryAddKey});
    TXMLItem *settings = OptResultDoc().Root()->NamedItem(QStringLiteral("Settings"));
    // This and SelectJobOrders take their IDs from the Settings of the document just loaded into
    // OptResultDoc, so they cannot come earlier.
    ReopenBatch(settings->NamedItem(QStringLiteral("PartID"))->AsInteger());
    SelectJobOrders();
    optMode = [] { return true; };
    FReports.ClearOutputs(Job.SN);
    // Calling an unset std::function would throw, so an empty one takes its place.
    const CutJobStage stage = FView.Stage ? FView.Stage : [](const QString &) {};
    if (ReportIDs.isEmpty())
        FReports.RunCutJobsReports(stage);
    for (const int report : ReportIDs)
        FReports.RunCutJobReports(stage, report);
}

void StoredCutJobReports::ReopenBatch(int PartID)
{
    DataSet &parts = *FDM.parts;
    QStringList fields;
    // the three totals before the table's columns are computed again by the select
    for (int i = 0; i < parts.FieldCount(); ++i) {
        // The columns are collected while parts still has its old fields, before the Close below.
        // Names are compared in upper case, so two fields with the origins Name and NAME give one
        // column.
        const Field *field = parts.Fields().At(i);
        const QString column = field->Origin().toUpper();
        if (field->Kind() == FieldKind::Data && field->Flags().testFlag(ProviderFlag::InUpdate) && !column.isEmpty()
            && column != QLatin1String("QS") && column != QLatin1String("QQ") && column != QLatin1String("MANID")
            && !fields.contains(column))
            fields << column;
    }
    parts.Close();
    parts.SetCommandText(StoredJobBatchSql(fields));
    parts.SetParam(QStringLiteral("id"), PartID);
    parts.Open();
}

void StoredCutJobReports::SelectJobOrders()
{
    TXMLItem *settings = OptResultDoc().Root()->NamedItem(QStringLiteral("Settings"));
    const QList<int> orders = JobOrderIDs(settings->NamedItem(QStringLiteral("SelectedOffers"))->Text());
    const QList<int> batches = JobOrderIDs(settings->NamedItem(QStringLiteral("SelectedParts"))->Text());
    const JobOrdersCondition filter = JobOrdersFilter(orders);
    FDM.offers->Close();
    FDM.Module().ReFilterOffersByQuery(filter.Condition, filter.Values);
    FDM.offers->Open();
    // The list is filled again before SelectLoadedOrders is called, since the window selects what
    // it finds there.
    LoadedOffersDoc().Clear();
    for (const int id : orders)
        AddLoadedOffer(id, QString());
    FDM.SelectedOffers = StoredJobIDTexts(orders);
    FDM.SelectedParts = StoredJobIDTexts(batches);
    if (FView.SelectLoadedOrders)
        FView.SelectLoadedOrders();
}
