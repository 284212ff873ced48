#pragma once

#include "production/cut_input.h"
#include "production/cut_runner.h"
#include "production/cut_runner_view.h"
#include "production/cut_settings.h"
#include "production/real_waste.h"

#include <QString>

#include <functional>
#include <vector>

class TGenModel;

// Pieces of one length of a profile row.
struct ProfilePieces {
    int Length = 0;
    int Qty = 0;
};

// Remnants of one length in the stock of the row's profile and colour.
struct RemnantBars {
    int Length = 0;
    int Qty = 0;
};

// What cutting one profile row of a cut job asks.
struct ProfileCutRequest {
    QString Material; // the row's profile, for the optimiser's input
    RealWaste::Goods Goods;
    std::vector<ProfilePieces> Pieces;
    std::vector<RemnantBars> Remnants; // cut before new bars
    bool PairCut = false;              // two profiles cut at once: half the pieces, each bar twice
    int OffcutStep = 1;                // offcuts count in whole multiples of it
};

// One way of cutting bars: Qty bars of Length, each giving Pieces and the
// usable offcuts RecLength1 and RecLength2 (0 for none).
struct BarPattern {
    int Qty = 0;
    int Length = 0;
    bool FromStock = false;
    int RecLength1 = 0;
    int RecLength2 = 0;
    std::vector<int> Pieces;
};

struct ProfileCutResult {
    std::vector<BarPattern> Bars;
    int PiecesLeft = 0; // pieces no bar took

    int BarCount() const;
    int StockBarCount() const;
    double BarMetres() const;
    double OffcutMetres() const;
};

// The part of an offcut the stock takes: rounded down to a multiple of Step;
// one shorter than Step is waste.
int UsableOffcut(int Length, int Step);

// The optimiser's input of a request: remnants first as remnant sheets, then
// new bars of OptL (and OptL1), the pieces as parts of width 1.
CutInput ProfileCutInput(const ProfileCutRequest &Request);
// The bar patterns of a finished model of that input.
ProfileCutResult ReadProfileCut(const TGenModel &Model, const ProfileCutRequest &Request);

// Runs an optimiser input with the settings to its end; the best finished
// model, nullptr when none finished.
using OptimiserRun = std::function<const TGenModel *(const CutInput &Input, const CutSettings &Settings)>;

// Cuts a profile row; a request the optimiser could not finish leaves every
// piece uncut.
ProfileCutResult CutProfile(const ProfileCutRequest &Request, const OptimiserRun &Run);

// The optimiser's 27 models run without a window, the event loop served
// while they search. Its last model lives until the next run.
class SilentOptimiser {
public:
    const TGenModel *Run(const CutInput &Input, const CutSettings &Settings);

private:
    SilentCutRunnerView FView;
    TCutRunner FRunner{FView};
};
