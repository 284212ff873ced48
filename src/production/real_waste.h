#pragma once

#include "production/cut_input.h"
#include "production/cut_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataSet;
struct MaterialList;
class TCutRunner;
class TGenModel;

// The real profile waste of orders: the rows of recprofiles (one per profile
// and colour), the optimiser input of a row, and the waste figures of its
// result. Lengths of the rows are in metres, of the pieces in millimetres.
namespace RealWaste {

// What cutting a profile reads of its goods record.
struct Goods {
    int OptL = 0;  // bar length
    int OptL1 = 0; // a second bar length; 0: none
    int OptCW = 0; // saw width; below 0 counts as 0
    int OptX = 0;  // trim at the start of a bar
};

// Marks the material rows of the offcut additions among Additions (KID −1)
// as taken (extr 1): they are the waste the order pays for, no pieces to cut
// or to count as profiles again. A row belongs to the addition whose place
// in Additions, from 1, is its nok.
void MarkOffcutAdditionRows(DataSet &Additions, MaterialList &List);

// Gives recprofiles its fields (FullName calculated) and opens it empty.
void DefineRecProfiles(DataSet &recprofiles);

// Adds the bars of construction CID among profiles to the rows of their
// profile and colour, appending a row, checked, with the base waste
// percentage BaseWaste(GID) for a pair not seen yet.
void CollectOrderProfiles(DataSet &profiles, int CID, DataSet &recprofiles,
                          const std::function<double(int GID)> &BaseWaste);

// The optimiser input of the current recprofiles row: a bar of OptL (and one
// of OptL1) as sheets of width 1, each bar of the row's profile and colour in
// profiles as a part of width 1. A goods without a bar length raises
// Exception naming the row's profile.
CutInput RowCutInput(DataSet &recprofiles, DataSet &profiles, const Goods &goods);
CutSettings RowCutSettings(const Goods &goods);

// A finished model's result compared with its input.
struct CutCheck {
    std::vector<int> SheetsUsed;  // per sheet row of the input
    std::vector<int> PiecesCut;   // per part row of the input
    std::vector<int> PiecesLeft;  // requested - cut, per part row
    QStringList UnknownSheets;    // "X x Y" of result sheets not in the sheet list
};
CutCheck CheckCutResult(const TGenModel &model, const CutInput &input);

// Σ bar length × zqty over the result sheets, in metres.
double UsedBarLength(const TGenModel &model);
// The mean of the gauges' position / maximum × 100, each rounded to even.
int ProgressMean(const std::vector<std::pair<int, int>> &gauges);
// RealQtyTotal, RealRecPercent, RealRecQty and QtyToOffer of the current row
// (in edit mode) from the used bar length in metres.
void SetRealWaste(DataSet &recprofiles, double realQtyTotal);

// What the wait for a row's run reads and does besides sleeping.
struct RowRunHooks {
    std::function<int()> Progress;         // the progress figure shown while waiting
    std::function<void()> WhileWaiting;    // after each wait (Shift and Alt)
    std::function<bool()> CheckResult;     // the result check of the finished run
};

// Waits for the run of the current recprofiles row (in edit mode), 100 ms at
// a time, serving the event loop. A complete result sets the waste figures
// and gives true; otherwise RealQtyTotal is cleared.
bool WaitForRow(TCutRunner &runner, DataSet &recprofiles, const RowRunHooks &hooks);

// One row's run with the unit settings already set; the window makes a
// hidden cutting window for it and runs RunRow there.
using RowRunner = std::function<bool(const CutInput &input)>;

// The optimisation of every row in order: unchecked rows are deleted; each
// other row is cut with the settings of its goods (GoodsOf(GID)) in edit mode
// and posted. A row whose goods cannot be cut is refused with a message and
// the others go on. True when every run gave a complete result.
bool OptimiseRows(DataSet &recprofiles, DataSet &profiles, const std::function<Goods(int GID)> &GoodsOf,
                  const RowRunner &run);

} // namespace RealWaste
