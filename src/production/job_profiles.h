#pragma once

#include "reports/custom_functions.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class CuttingWorkspace;

// A profile item of a cut job as its row in the batch window shows it, with
// its row of the job's profile table: column 1 metres needed, column 2 bars,
// column 3 metres of those bars; the other columns are the optimisation's.
struct JobProfileRow {
    int Item = 0; // the job's profile item, from 2 (0 and 1: glass units, labels)
    QString Caption;
    bool Checked = true;
    double Metres = 0;
    int Bars = 0; // 0 when the bar length or the goods is unknown
    std::array<double, 10> Table{};
};

// The profile items of job Job in the cutting workspace. Waste gives the
// planned waste in percent of a goods ID.
std::vector<JobProfileRow> JobProfileRows(const CuttingWorkspace &Workspace, int Job,
                                          const std::function<double(int GoodsID)> &Waste);

// The profile requirement tables of the batch's jobs that report scripts
// read: row = job, column 3 on = profile item 2 on, line = bar.
class BatchProfileRequirements : public ProfileRequirementTables {
public:
    explicit BatchProfileRequirements(const CuttingWorkspace &Workspace) : FWorkspace(Workspace) {}
    int ColumnCount(int Row) const override;
    int LineCount(int Row, int Column) const override;
    QString Cell(int Row, int Column, int Line, int Cell) const override;

private:
    const CuttingWorkspace &FWorkspace;
};
