/*
 * Offers the commands on cut jobs: run reports, delete, and move remnants in or out of stock.
 * SelectedJobs supplies the rows, from the grid of the dictionary window around the panel or else
 * from the current record of CUTS. Deleting and moving go through CutJobs, while reports go to a
 * hook the session sets, with their IDs taken from the ticked menu items. Commands run through
 * ConnectCommand, so what they throw is handled there.
 */
#include "offers/ui/cuts_panel.h"

#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/keyboard_state.h"
#include "offers/cut_jobs.h"
#include "offers/ui/command_action.h"
#include "offers/ui/view_offers_f.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "foundation/ui/v_db_grid.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

namespace {

QAction *MakeAction(QWidget *Owner, const char *Name, const char *Caption)
{
    auto *action = new QAction(QString::fromUtf8(Caption), Owner);
    action->setObjectName(QLatin1String(Name));
    Owner->addAction(action);
    return action;
}

QToolButton *ActionButton(QAction *Action, QWidget *Parent)
{
    auto *button = new QToolButton(Parent);
    // The button is named after its action, so CutsDeleteA gives CutsDeleteAButton.
    button->setObjectName(Action->objectName() + QStringLiteral("Button"));
    button->setDefaultAction(Action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace

CutJobsPanel::CutJobsPanel(QWidget *Parent)
    : QWidget(Parent)
    , CutsRunReportsA(MakeAction(this, "CutsRunReportsA", "{Сформировать отчеты}"))
    , CutsDeleteA(MakeAction(this, "CutsDeleteA", "{Удалить}"))
    , CustStoreA(MakeAction(this, "CustStoreA", "{Положить новые на склад}"))
    , CutsGetA(MakeAction(this, "CutsGetA", "{Взять использованные со склада}"))
    , CutCancelA(MakeAction(this, "CutCancelA", "{Отменить остатки}"))
    , GroupBoxRemnants(new QGroupBox(QStringLiteral("{Остатки}"), this))
    , ProgressBarOpt(new QProgressBar(this))
    , PopupMenuReports(new QMenu(this))
{
    setObjectName(QStringLiteral("PanelCuts"));
    GroupBoxRemnants->setObjectName(QStringLiteral("GroupBoxRemnants"));
    ProgressBarOpt->setObjectName(QStringLiteral("ProgressBarOpt"));
    ProgressBarOpt->setTextVisible(false);
    ProgressBarOpt->setMaximumHeight(12);
    PopupMenuReports->setObjectName(QStringLiteral("PopupMenuReports"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 4, 0, 0);
    auto *row = new QHBoxLayout;
    auto *jobs = new QVBoxLayout;
    QToolButton *reports = ActionButton(CutsRunReportsA, this);
    // the reports to run are ticked in the button's menu
    reports->setMenu(PopupMenuReports);
    // A click on the button runs the reports, and its arrow opens the menu with the ticks.
    reports->setPopupMode(QToolButton::MenuButtonPopup);
    jobs->addWidget(reports);
    jobs->addWidget(ActionButton(CutsDeleteA, this));
    jobs->addStretch(1);
    row->addLayout(jobs);
    auto *remnants = new QVBoxLayout(GroupBoxRemnants);
    for (QAction *action : {CustStoreA, CutsGetA, CutCancelA})
        remnants->addWidget(ActionButton(action, GroupBoxRemnants));
    row->addWidget(GroupBoxRemnants, 1);
    root->addLayout(row);
    root->addWidget(ProgressBarOpt);

    CutsRunReportsA->setEnabled(bool(OffersHooks().RunCutJobReports));
    ConnectCommand(CutsRunReportsA, this, [this] { CutsRunReportsAExecute(); });
    ConnectCommand(CutsDeleteA, this, [this] { CutsDeleteAExecute(); });
    ConnectCommand(CustStoreA, this, [this] { CustStoreAExecute(); });
    ConnectCommand(CutsGetA, this, [this] { CutsGetAExecute(); });
    ConnectCommand(CutCancelA, this, [this] { CutCancelAExecute(); });
    connect(PopupMenuReports, &QMenu::aboutToShow, this, &CutJobsPanel::PopupMenuReportsPopup);
    TranslateForm(this);
}

// Uses the marked rows when the panel sits in a TDictFrm window. With none marked, or in another
// window, the current job stands in, provided CUTS is open and not empty; otherwise the list is
// empty.
QList<Bookmark> CutJobsPanel::SelectedJobs() const
{
    QList<Bookmark> rows;
    if (const auto *picker = qobject_cast<const TDictFrm *>(window()))
        rows = picker->DBGrid1->SelectedRows();
    if (rows.isEmpty() && DM && DM->CUTS->Active() && !DM->CUTS->IsEmpty())
        rows << DM->CUTS->GetBookmark();
    return rows;
}

void CutJobsPanel::showEvent(QShowEvent *Event)
{
    // the session fills the slot after the panel was made
    CutsRunReportsA->setEnabled(bool(OffersHooks().RunCutJobReports));
    QWidget::showEvent(Event);
}

// Gathers job and report IDs first, then locks the window, runs the hook and unlocks on success
// and failure alike.
void CutJobsPanel::CutsRunReportsAExecute()
{
    const auto &run = OffersHooks().RunCutJobReports;
    if (!DM || !run)
        return;
    // Read at the start, since the key may be released long before the reports are done.
    const bool shift = IsShiftDown();
    QList<int> jobs;
    DataSet &cuts = *DM->CUTS;
    for (const Bookmark row : SelectedJobs()) {
        // The ID is read from the current record, so CUTS itself is moved to the job's row.
        cuts.GotoBookmark(row);
        jobs << cuts.FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    QList<int> reports;
    for (const QAction *item : PopupMenuReports->actions())
        if (item->isChecked())
            reports << item->data().toInt();
    // The upper bound is at least 1, because a QProgressBar with the range 0 to 0 shows a busy
    // indicator instead of an empty bar.
    ProgressBarOpt->setRange(0, std::max(1, int(jobs.size())));
    ProgressBarOpt->setValue(0);
    // When the panel is itself the top window there is no form around it to lock, and disabling
    // the panel is enough.
    QWidget *picker = window() == this ? nullptr : window();
    if (picker)
        LockFormControls(picker);
    setEnabled(false);
    // Shared by both ways out. Holding Shift at the start skips the refilter of the offers.
    const auto close = [this, picker, shift] {
        if (picker)
            UnlockFormControls(picker);
        setEnabled(true);
        if (!shift && ViewOffersF)
            ViewOffersF->ApplyFilterAExecute();
    };
    try {
        run(jobs, reports, [this] { ProgressBarOpt->setValue(ProgressBarOpt->value() + 1); });
    } catch (...) {
        close();
        // Passed on after the unlocking, so a message about it appears over a usable window.
        throw;
    }
    close();
}

void CutJobsPanel::CutsDeleteAExecute()
{
    if (!DM)
        return;
    // The rows are fixed before the question is asked, and with none there is no question.
    const QList<Bookmark> rows = SelectedJobs();
    if (rows.isEmpty()
        || MessageDlg(TranslateText(QStringLiteral("{Подтвердите удаление выделенных оптимизаций}")),
                      TMsgDlgType::mtConfirmation, mbOK | mbCancel)
               != mrOk)
        return;
    CutJobs(*DM).DeleteJobs(rows);
}

// The first number is for remnants the jobs produced, the second for those they used: 1 puts into
// stock, -1 takes out, 0 leaves alone. Storing is (1, 0) and taking is (0, -1), so cancelling with
// (-1, 1) reverses both.
void CutJobsPanel::MoveRemnants(int ProducedDir, int UsedDir)
{
    if (DM)
        CutJobs(*DM).MoveCutJobRemnants(SelectedJobs(), ProducedDir, UsedDir);
}

void CutJobsPanel::CustStoreAExecute()
{
    MoveRemnants(1, 0);
}

void CutJobsPanel::CutsGetAExecute()
{
    MoveRemnants(0, -1);
}

void CutJobsPanel::CutCancelAExecute()
{
    MoveRemnants(-1, 1);
}

void CutJobsPanel::PopupMenuReportsPopup()
{
    // Filled at the first opening and then kept, so the ticks survive from one opening to the
    // next. If there were no entries, the next opening asks again.
    if (!DM || !PopupMenuReports->isEmpty())
        return;
    for (const CutReportEntry &entry : CutJobs(*DM).ReportEntries()) {
        QAction *item = PopupMenuReports->addAction(entry.Caption);
        // CutsRunReportsAExecute reads this ID back from the ticked items.
        item->setData(entry.ID);
        item->setCheckable(true);
    }
}
