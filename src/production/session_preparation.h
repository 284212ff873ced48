#pragma once

#include "batch_contents.h"
#include "batch_material_groups.h"
#include "cut_job_preparation.h"

#include "offers/pane_lists.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class TDM;

// The preparation on the working session: the main data module's orders and
// constructions, the calculation, the report host's calculation buffer and
// the profile extraction of the orders window's layer.
class SessionPreparationWorld : public PreparationWorld {
public:
    SessionPreparationWorld(TDM &DM, const PreparationOptions &Options, bool ForceRecalc, const QDate &CalendarDate);
    ~SessionPreparationWorld() override;
    SessionPreparationWorld(const SessionPreparationWorld &) = delete;
    SessionPreparationWorld &operator=(const SessionPreparationWorld &) = delete;

    // What the window does for the preparation; an unset slot does nothing
    // (the marked-order question answers No).
    std::function<void(const QString &Stage)> OnStage;
    std::function<void()> LoadOrderHeader; // the orders window's LoadParFOf
    std::function<bool(const QString &OrderNo)> AskMarkedOrder;
    std::function<void(const CutJob &Job)> OnJobOpened;
    std::function<void(const CutJob &Job)> OnJobChanged;
    // The job whose data were saved, and the shared job name.
    std::function<void(const QString &JobName)> OnJobName;

    // The orders whose profiles the extraction took, each once.
    const QList<int> &ProcessedOrders() const { return FProcessedOrders; }
    // The material groups of every placed portion; while the world exists
    // the report host's IndexOfProfile searches their names.
    BatchMaterialGroups &MaterialGroups() { return FMaterialGroups; }

    void Stage(const QString &Stage) override;
    bool Locate(int OrderID, int ConstructionID) override;
    ConstructionFacts Facts() override;
    bool ConfirmMarkedOrder(const QString &OrderNo) override;
    int Calculate(int Qty) override;
    void CalculatePortion(int Qty, int FirstPiece) override;
    PieceCells Cells() override;
    void PlacePortion(CutJob &Job, const JobEntry &Entry, const CellCounters &Counters) override;
    void JobOpened(const CutJob &Job) override;
    void JobChanged(const CutJob &Job) override;
    void CloseJob(CutJob *Job, const QString &JobName) override;

private:
    // True when the stored results are restored instead of a recalculation.
    bool StoredResultsServe();
    void Recalculate(int Qty);
    // The pages of the drawing form that the user's setting names, for the
    // construction just recalculated; none without a form or a report host.
    void PrepareDrawingPages();
    // A failure of the calculation raised again naming the order and position.
    void NamingPosition(const std::function<void()> &Calculation);
    void CheckOptimisable();
    void SetCellOffsets(const CellCounters &Counters);

    TDM &FDM;
    SplitValueReader FSplitValues;
    PreparationOptions FOptions;
    bool FForceRecalc;
    QDate FCalendarDate;
    QList<int> FProcessedOrders;
    BatchMaterialGroups FMaterialGroups;
    QByteArray FDrawingPages; // of the last calculation
    int FOrderID = 0;
    int FConstructionID = 0;
};

// The shared glass-pane list kept around a recalculation, which would
// otherwise rebuild it (TAddToManf.StoreQP, RestoreQP).
class KeptPaneList {
public:
    KeptPaneList();
    ~KeptPaneList();
    KeptPaneList(const KeptPaneList &) = delete;
    KeptPaneList &operator=(const KeptPaneList &) = delete;

private:
    PaneList FPanes;
};
