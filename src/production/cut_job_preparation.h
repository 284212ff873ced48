#pragma once

#include "combination_names.h"
#include "cut_job.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// A construction of the selected orders, or a portion candidate of the work
// list: Q pieces still to place, the first of them piece QB (from 0).
struct WorkItem {
    int OrderID = 0;
    int ConstructionID = 0;
    int Q = 0;
    int QB = 0;
};

// The work list: the constructions in order, or with Antitender one piece a
// sub-item, first piece 0 of every construction, then piece 1, and so on.
std::vector<WorkItem> BuildWorkList(const std::vector<WorkItem> &Constructions, bool Antitender);

// The cells of the current job used so far, by cell letter R, S, I, Z, M.
struct CellCounters {
    int Frames = 0;
    int Sashes = 0;
    int Imposts = 0;
    int Shtulps = 0;
    int Nets = 0;
};

// What one piece of a construction takes, from its last calculation.
struct PieceCells {
    int FrameContours = 0; // frame cells it needs
    int Constructions = 0; // frames it adds when it counts as a product
    int Sashes = 0;
    int Imposts = 0;
    int Shtulps = 0;
    int Nets = 0;
    bool IsProduct = false;
};

// The most pieces out of Remaining whose frame contours and sashes still fit
// into the free cells; 0 when none does.
int FitPortion(int CellCount, const CellCounters &Used, const PieceCells &Piece, int Remaining);

// What the preparation knows of the construction it stands on.
struct ConstructionFacts {
    SplitValues Split;
    QString OrderNo;
    QString Position;
    bool HasMarkField = false; // the orders data set has ZRes3
    QString ZRes3;
};

// The options of one preparation, from the batch window.
struct PreparationOptions {
    int CellCount = 25;
    int FirstCut = 1;
    QString BatchName;
    bool OneJob = false;     // "Кроить одним заданием"
    bool Antitender = false; // "Антитендерная разбивка"
    bool SkipMarked = false;
    bool NoMarkWarning = false;
    int OptProfile = 0;
    SplitSwitches Split{};
    // The checked combinations; none checked counts as all.
    std::vector<SplitValues> Combinations;
};

// The calculation, the data module and the window, as the preparation uses them.
class PreparationWorld {
public:
    virtual ~PreparationWorld() = default;
    // "Debug Info: " + Stage in the caption, and the events served.
    virtual void Stage(const QString &Stage) = 0;
    // The order and construction located and the order's header loaded for
    // the calculation; false when either is gone.
    virtual bool Locate(int OrderID, int ConstructionID) = 0;
    virtual ConstructionFacts Facts() = 0;
    // Yes to the question about an order already marked.
    virtual bool ConfirmMarkedOrder(const QString &OrderNo) = 0;
    // The construction calculated (or restored) for Qty pieces and checked
    // for optimisation; the quantity the calculation then holds.
    virtual int Calculate(int Qty) = 0;
    // Calculated again for a portion of Qty pieces from piece FirstPiece.
    virtual void CalculatePortion(int Qty, int FirstPiece) = 0;
    // What one piece takes, from the last calculation.
    virtual PieceCells Cells() = 0;
    // The calculated portion's results collected into Job (panes, buffers,
    // fittings, lists, drawings, groups, profiles) with the counters as the
    // cell offsets of the next construction.
    virtual void PlacePortion(CutJob &Job, const JobEntry &Entry, const CellCounters &Counters) = 0;
    virtual void JobOpened(const CutJob &Job) = 0;
    virtual void JobChanged(const CutJob &Job) = 0;
    // The open job closed under JobName (Job nullptr before the first job:
    // the cell offsets are only reset).
    virtual void CloseJob(CutJob *Job, const QString &JobName) = 0;
};

// The cut-job preparation: the work list walked once per split group, each
// construction's pieces spread over jobs by the cell count.
class CutJobPreparation {
public:
    CutJobPreparation(PreparationWorld &World, PreparationOptions Options);

    // True when the preparation ran to its end; false when the user declined
    // a marked order (the open job is closed then). The errors of the world
    // and the refusals pass on, keeping the jobs made so far.
    bool Run(const std::vector<WorkItem> &Constructions);

    std::vector<CutJob> &Jobs() { return FJobs; }
    const std::vector<CutJob> &Jobs() const { return FJobs; }
    // The split keys in the order they first occur among the combinations.
    QStringList GroupKeys() const;
    bool IsCombinationSelected(const QString &FullName) const;

private:
    enum class MarkChoice { Place, Skip, Stop };
    MarkChoice CheckMarked(const WorkItem &Item, const ConstructionFacts &Facts);
    void PlacePieces(const WorkItem &Item, const ConstructionFacts &Facts, const QString &Key);
    void CloseOptGroup();
    void OpenJob(const QString &Key);

    PreparationWorld &FWorld;
    PreparationOptions FOptions;
    QStringList FCheckedFullNames;
    std::vector<CutJob> FJobs;
    CellCounters FCounters;
    QSet<int> FClearedOrders;
    bool FRepeatedPortion = false;
};
