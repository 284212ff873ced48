#pragma once

#include "production/cut_job.h"
#include "production/job_profiles.h"
#include "production/profile_cut.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <vector>

class TDM;

// The options of the batch window the optimisation step works with.
struct CutJobStepOptions {
    bool PairCut = false;   // "Рез в два профиля"
    bool UseStock = false;  // "Использовать остатки": the stock's remnants are cut first and leave it
    bool MakeStock = false; // "Сформировать остатки": the usable offcuts go into the stock
    int OffcutStep = 100;   // "Шаг обрезков"
    int OptProfile = 0;     // "Профиль оптимизации"
    int Workshop = 0;
    int CellCount = 25;
    QString BatchName;
    int BatchID = 0; // the batch record, 0 when the orders window shows none
    QDate BatchDate;
};

// Columns of a job's profile table that the step fills.
enum JobProfileColumn {
    BarsColumn = 4,
    BarMetresColumn = 5,
    WastePercentColumn = 6,
    OffcutMetresColumn = 7,
    RemnantsUsedColumn = 8,
};

// The optimisation step of a production batch for one job after another:
// the checked profile rows cut from bars (and remnants), the job document
// into OptResultDoc() and the cache as "History_" + job, the job stored as a
// row of CUTS, and the stock moved as the options ask.
class CutJobStep {
public:
    CutJobStep(TDM &DM, CutJobStepOptions Options, OptimiserRun Run);

    // Cuts Job's checked rows of Profiles (its rows in the job's order),
    // filling their columns 4 to 8, stores the job and moves its stock. The
    // stored row's ID.
    int Run(const CutJob &Job, std::vector<JobProfileRow> &Profiles);
    // Some row's waste exceeded its planned waste.
    bool WasteOverPlan() const { return FWasteOverPlan; }

private:
    // What the step reads of a profile's goods record.
    struct ProfileGoods {
        RealWaste::Goods Cut;
        double PlannedWaste = 0;
        bool Coloured = false; // its stock keeps colours
        bool Shared = false;   // its remnants belong to every workshop
    };
    const ProfileGoods &Goods(int GoodsID);
    std::vector<RemnantBars> Remnants(int GoodsID, const ProfileGoods &Goods, const QString &Colour,
                                      const QString &Side);
    void WriteSettings(const CutJob &Job);
    void SaveHistory(const CutJob &Job);
    int Store(const CutJob &Job);
    void MoveStock(int StoredID);

    TDM &FDM;
    CutJobStepOptions FOptions;
    OptimiserRun FRun;
    QHash<int, ProfileGoods> FGoods;
    bool FWasteOverPlan = false;
};
