/*
 * Connects the stored-job report runner to the session's globals: without DM it returns before
 * JobDone can be called, without ViewOffersF only the order selection is skipped.
 */
#include "shell/stored_cut_job_session.h"

#include "data/dm/dm_f.h"
#include "offers/ui/view_offers_f.h"
#include "production/stored_cut_job_reports.h"

void RunStoredCutJobReports(const QList<int> &JobIDs, const QList<int> &ReportIDs,
                            const std::function<void()> &JobDone)
{
    if (!DM)
        return;
    StoredJobReportsView view;
    view.SelectLoadedOrders = [] {
        if (ViewOffersF)
            ViewOffersF->SelectLoadedOffers();
    };
    view.JobDone = JobDone;
    StoredCutJobReports(*DM, view).Run(JobIDs, ReportIDs);
}
