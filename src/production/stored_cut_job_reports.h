#pragma once

#include "production/cut_job_reports.h"

#include <QList>
#include <QString>

#include <functional>

class TDM;
struct StoredCutJob;

// What running the reports of stored jobs asks of the windows around it.
struct StoredJobReportsView {
    // The orders window selects the orders of LoadedOffersDoc.
    std::function<void()> SelectLoadedOrders;
    // One selected job is done (also after its error).
    std::function<void()> JobDone;
    CutJobStage Stage;
};

// Runs the reports of cut jobs stored in the cutting database (CUTS) again:
// batch by batch it restores every job of the batch (a job without a batch
// alone) into the report data
// (job documents as "History_" files, snapshots as cache files, GMGS and
// the profile list), then, for each selected job, makes the job's orders
// and batch the selected ones and runs the ticked reports, or the standard
// set when none is ticked, in the report mode.
class StoredCutJobReports {
public:
    StoredCutJobReports(TDM &DM, StoredJobReportsView View);

    // JobIDs: CUTS.ID of the selected jobs; ReportIDs: the ticked reports in
    // menu order (none: the standard set). An error of a job ends the run
    // after that job's closing steps.
    void Run(const QList<int> &JobIDs, const QList<int> &ReportIDs);

private:
    struct JobKey {
        int PID = 0;
        int SN = 0;
        int ID = 0;
        QString Name;
    };
    QList<JobKey> SortedJobs(const QList<int> &JobIDs);
    // Jobs optimised from an orders page are stored under batch 0 with
    // serial numbers that restart each day: each is restored alone.
    static bool Unbatched(const JobKey &Job);
    // The jobs of First's batch, or First alone when it has none.
    void RestoreBatch(const JobKey &First);
    void RestoreJob(const StoredCutJob &Job);
    void RunJob(const JobKey &Job, const QList<int> &ReportIDs);
    void SelectJobOrders();
    void ReopenBatch(int PartID);

    TDM &FDM;
    StoredJobReportsView FView;
    CutJobReports FReports;
};

// The batch list of one batch ID (bound as :id) over the five batch tables,
// with the fields the batch data set writes.
QString StoredJobBatchSql(const QStringList &FieldNames);
