#pragma once

#include "production/cut_job.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

class DataSet;

// A file one report of a cut job produced.
struct CutJobOutput {
    int NO = 0; // the report's number
    QString Caption;
    QString FileName;
    QString Printer;
};

// The standard reports of a cut job.
constexpr int FirstCutJobReport = 39;
constexpr int LastCutJobReport = 69;

// Shows a stage code in the progress form's caption ("Debug Info: " + Code).
using CutJobStage = std::function<void(const QString &Code)>;

// Runs the production reports of one cut job (the current job) through the
// report host against the job's snapshot files, and keeps the files each
// job's reports produced. The current cut-job document says the job's
// optimisation profile; the report list (Reports) says for which profiles
// a report runs and which run after the standard ones.
class CutJobReports {
public:
    explicit CutJobReports(DataSet &Reports);

    // The job whose reports run: 1 to MaxCutJobs, else a range error.
    void SetCurrentJob(int Job);
    int CurrentJob() const { return FCurrentJob; }

    // Report ReportNo unless its profile list leaves the job's profile out.
    // A failing report offers to run again (OK) or give up (Cancel); a
    // snapshot that does not load fails without running the report.
    void RunCutJobReports(const CutJobStage &Stage, int ReportNo);
    // Reports 39 to 69, then those marked to run after the optimisation
    // (outside 39..69), in the list's order.
    void RunCutJobsReports(const CutJobStage &Stage);

    // The files the reports of Job produced, in the order they came.
    const QList<CutJobOutput> &Outputs(int Job) const;
    void ClearOutputs(int Job);

private:
    struct ReportRow {
        int ID = 0;
        QString OptProfiles;
        bool AfterOpt = false;
    };
    QList<ReportRow> ReportRows() const;
    bool RunsForJobProfile(const QList<ReportRow> &Rows, int ReportNo) const;
    void RunReport(const QList<ReportRow> &Rows, const CutJobStage &Stage, int ReportNo, const QString &Prefix,
                   const QString &FirstStage);

    DataSet &FReports;
    int FCurrentJob = 0;
    std::array<QList<CutJobOutput>, MaxCutJobs> FOutputs;
};
