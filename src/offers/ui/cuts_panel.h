#pragma once

#include "platform/dataset/data_set.h"

#include <QWidget>

class QAction;
class QGroupBox;
class QMenu;
class QProgressBar;

// The cut jobs' panel that the job list of the orders window ("{Оптимизации}")
// shows below its grid: deleting the selected jobs, moving their offcuts
// into and out of the remnant stock, and the report menu of their reports.
// The session's holder keeps it between the openings of the list.
class CutJobsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CutJobsPanel(QWidget *Parent = nullptr);

    QAction *CutsRunReportsA;
    QAction *CutsDeleteA;
    QAction *CustStoreA;
    QAction *CutsGetA;
    QAction *CutCancelA;
    QGroupBox *GroupBoxRemnants; // "{Остатки}"
    QProgressBar *ProgressBarOpt;
    QMenu *PopupMenuReports;

    // Runs the reports of the selected jobs again through the session's
    // slot; unless Shift is held, the orders window's filter comes back after.
    void CutsRunReportsAExecute();
    void CutsDeleteAExecute();
    void CustStoreAExecute();
    void CutsGetAExecute();
    void CutCancelAExecute();
    // Fills the report menu when it is empty (the orders window empties it
    // each time it opens the job list); each item keeps its tick.
    void PopupMenuReportsPopup();

    // The jobs selected in the list that hosts the panel (none selected: the
    // current one).
    QList<Bookmark> SelectedJobs() const;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void MoveRemnants(int ProducedDir, int UsedDir);
};
