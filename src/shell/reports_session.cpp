/*
 * Ties the report form to the session. The slot's factory creates and destroys the form together
 * with the hooks that serve it, while the report task and two main window commands are registered
 * once and test ReportsF at each call, since they can be called with no form there. A standard
 * report started through RunStandardReport is also marked on the form's host while it runs.
 */
#include "shell/reports_session.h"

#include "calc/state/calc_state.h"
#include "designer/designer_window.h"
#include "offers/exchange/offers_report_host.h"
#include "reports/current_documents.h"
#include "reports/report_start.h"
#include "reports/ui/reports_f.h"
#include "shell/designer_forms_session.h"
#include "shell/main_f.h"
#include "shell/work_session.h"

void RunStandardReport(int NO)
{
    if (!ReportsF)
        return;
    // A missing template raises here, before the mark is set, so the mark is left as it was.
    ReportsF->Host().RequireTemplate(NO);
    // The destructor takes the mark back to -1 on a normal return and on an exception alike, and
    // tests ReportsF again in case the form went away during the report.
    struct Unmark {
        ~Unmark()
        {
            if (ReportsF)
                ReportsF->Host().SetCurrentStandardReport(-1);
        }
    } unmark;
    ReportsF->Host().SetCurrentStandardReport(NO);
    ReportsF->ExecuteStandartReport(NO, true);
}

void RegisterReportsForm(WorkSession &Session)
{
    Session.SetFactory(SessionSlot::ReportsF, {[] {
                                                   SetOffersReport(new TReportsF);
                                                   ReportStartHooks().EditMode = [] {
                                                       // The designer is looked up at each call; a null one
                                                       // or one of another class makes the cast give
                                                       // nullptr, which counts as not editing.
                                                       const auto *designer =
                                                           dynamic_cast<const DesignerWindow *>(SessionDesigner());
                                                       return designer && designer->OrderEditMode;
                                                   };
                                                   Calc().Hooks.LoadCurrSpisokInCU = CurrentDocuments::LoadCurrSpisokInCU;
                                               },
                                               [] {
                                                   // The hooks and the offers' report are cleared
                                                   // before the form is deleted, so none of them is
                                                   // left set without it.
                                                   ReportStartHooks().EditMode = nullptr;
                                                   Calc().Hooks.LoadCurrSpisokInCU = nullptr;
                                                   SetOffersReport(nullptr);
                                                   delete ReportsF;
                                               },
                                               {}});
    Session.RunReport = [](int Report) {
        if (ReportsF)
            ReportsF->ExecuteStandartReport(Report, true);
    };
    MainCommandHooks()[QStringLiteral("DesignReportA")] = [] {
        if (ReportsF)
            ReportsF->DesignReportAExecute();
    };
    MainCommandHooks()[QStringLiteral("EditReportA")] = [] {
        if (ReportsF)
            ReportsF->EditReportAExecute();
    };
}
