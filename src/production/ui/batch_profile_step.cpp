/*
 * Carries the batch window's settings and ticks into the cutting step and its results back to the
 * window. The options are read once, before the first job; then each job in turn has its ticks
 * copied to its profile rows, is run, gets its waste labels and has its reports made. Check boxes
 * and labels are found by names built from job and item numbers.
 */
#include "production/ui/batch_profile_step.h"

#include "data/dm/dm_f.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/text_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "production/cut_job_step.h"
#include "production/profile_optimisation.h"
#include "production/ui/add_to_man_f.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

namespace {

int BatchStepWorkshop(TDM &DM)
{
    return DM.IDTData->Active() ? DM.IDTData->FieldByName(QStringLiteral("ID2"))->AsInteger() : 0;
}

CutJobStepOptions BatchStepOptions(TAddToManf &Window, TDM &DM)
{
    CutJobStepOptions options;
    options.PairCut = Window.CheckBox3->isChecked();
    options.UseStock = Window.CheckBoxUseStock->isChecked();
    options.MakeStock = Window.CheckBoxMakeStock->isChecked();
    options.OffcutStep = Window.SpinEdit3->value();
    options.OptProfile = Window.OptProfSE->value();
    options.Workshop = BatchStepWorkshop(DM);
    options.CellCount = Window.SpinEdit1->value();
    options.BatchName = Window.Context().BatchName;
    options.BatchDate = Window.Context().BatchDate;
    // The batch ID is taken only from an open, non-empty list on the batches page; otherwise the
    // option keeps its default.
    if (Window.Context().OnBatchesPage && DM.parts->Active() && !DM.parts->IsEmpty())
        options.BatchID = DM.parts->FieldByName(QStringLiteral("ID"))->AsInteger();
    return options;
}

QString BatchStepSuffix(int Job, const JobProfileRow &Row)
{
    return TwoDigits(Job) + TwoDigits(Row.Item);
}

} // namespace

void RunBatchProfileStep(TAddToManf &Window)
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    TDM &dm = *DM;
    // Declared before step, whose callback holds it by reference, so it outlives the step.
    SilentOptimiser optimiser;
    CutJobStep step(dm, BatchStepOptions(Window, dm),
                    [&optimiser](const CutInput &Input, const CutSettings &Settings) {
                        return optimiser.Run(Input, Settings);
                    });
    for (const CutJob &job : Window.Jobs()) {
        std::vector<JobProfileRow> &rows = Window.JobProfiles(job.Number);
        // Ticks must reach the rows before step.Run reads them. A row without a check box keeps
        // its own Checked.
        for (JobProfileRow &row : rows)
            if (const auto *name = Window.findChild<QCheckBox *>(QStringLiteral("ProfName") + BatchStepSuffix(job.Number, row)))
                row.Checked = name->isChecked();
        step.Run(job, rows);
        // Read after the run, which fills the table; labels of unticked rows keep their text.
        for (const JobProfileRow &row : rows)
            if (auto *waste = Window.findChild<QLabel *>(QStringLiteral("ProfRec") + BatchStepSuffix(job.Number, row));
                waste && row.Checked)
                waste->setText(FormatFloat(QStringLiteral("0.0"), row.Table[WastePercentColumn]) + QStringLiteral(" %"));
        Window.SetCurrentJob(job.Number);
        if (!Window.CheckBoxDR->isChecked() && CutJobReportsHook())
            CutJobReportsHook()(job.Number);
    }
    // Only ever raised here, so an earlier true survives this run.
    Window.WasteOverPlanFlag = Window.WasteOverPlanFlag || step.WasteOverPlan();
}
