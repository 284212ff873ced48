/*
 * Cuts one profile row by handing it to the sheet optimiser as a one-dimensional problem, with
 * bars as sheets of width 1. CutProfile turns the request into a CutInput, passes it to the given
 * run function and reads the resulting model back as bar patterns. For pair cuts the quantities
 * are halved on the way in and doubled on the way out, so ProfileCutInput and ReadProfileCut must
 * change together. SilentOptimiser::Run has the signature CutProfile expects of its run function
 * and blocks until the search ends.
 */
#include "production/profile_cut.h"

#include "production/gen_model.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

int ProfileCutResult::BarCount() const
{
    int count = 0;
    for (const BarPattern &bar : Bars)
        count += bar.Qty;
    return count;
}

int ProfileCutResult::StockBarCount() const
{
    int count = 0;
    for (const BarPattern &bar : Bars)
        count += bar.FromStock ? bar.Qty : 0;
    return count;
}

double ProfileCutResult::BarMetres() const
{
    double length = 0;
    // A pattern stands for Qty equal bars: 3 of 6500 add 19.5 metres.
    for (const BarPattern &bar : Bars)
        length += double(bar.Length) * bar.Qty;
    return length / 1000;
}

double ProfileCutResult::OffcutMetres() const
{
    double length = 0;
    for (const BarPattern &bar : Bars)
        length += double(bar.RecLength1 + bar.RecLength2) * bar.Qty;
    return length / 1000;
}

int UsableOffcut(int Length, int Step)
{
    // A step below 1 counts as 1, which also avoids dividing by zero. With step 500, 2370 gives
    // 2000 and 499 gives 0; a negative length gives 0 too.
    const int step = std::max(Step, 1);
    return Length < step ? 0 : Length / step * step;
}

namespace {

// Pair cuts take half the pieces (rounded up) and half the remnants (rounded
// down): every bar is cut twice.
int PairCutShare(int Qty, bool PairCut, bool Up)
{
    if (!PairCut)
        return Qty;
    // Of 5 pieces 3 are cut in pairs, so none is missing; of 5 remnants 2 pairs can be used, as
    // the odd one has no partner.
    return Up ? (Qty + 1) / 2 : Qty / 2;
}

struct CutPlacedPiece {
    int Start = 0;
    int Length = 0;
};

// The two longest free stretches of a bar after its trim, each less a saw
// cut, as usable offcuts.
std::pair<int, int> CutBarOffcuts(int BarLength, std::vector<CutPlacedPiece> Placed, const ProfileCutRequest &Request)
{
    // The sweep below measures gaps between neighbours, so it needs the pieces in order of their
    // start.
    std::sort(Placed.begin(), Placed.end(), [](const CutPlacedPiece &A, const CutPlacedPiece &B) { return A.Start < B.Start; });
    const int saw = std::max(0, Request.Goods.OptCW);
    std::vector<int> stretches;
    int free = std::max(0, Request.Goods.OptX);
    for (const CutPlacedPiece &piece : Placed) {
        // Can be negative, which UsableOffcut turns into 0. Bar 6500, trim 20, saw 5, pieces of
        // 2000 at 20 and 1500 at 2025: the stretches are -5, 0 and 2970, so step 100 gives offcuts
        // 2900 and 0.
        stretches.push_back(piece.Start - free - saw);
        // The maximum keeps the free position from moving back when a piece ends before an earlier
        // one does.
        free = std::max(free, piece.Start + piece.Length);
    }
    stretches.push_back(BarLength - free - saw);
    std::sort(stretches.begin(), stretches.end(), std::greater<>());
    // A bar without pieces has one stretch; the padding makes the second index valid.
    stretches.resize(std::max<std::size_t>(stretches.size(), 2), 0);
    return {UsableOffcut(stretches[0], Request.OffcutStep), UsableOffcut(stretches[1], Request.OffcutStep)};
}

} // namespace

CutInput ProfileCutInput(const ProfileCutRequest &Request)
{
    CutInput input;
    const auto addSheet = [&input](int Length, int Qty, int Remnant) {
        // Dropped before an ID is given, so IDs stay consecutive. This removes a single remnant in
        // a pair cut, whose share is 0, and a bar length of 0.
        if (Length <= 0 || Qty <= 0)
            return;
        CutSheetRow sheet;
        sheet.ID = int(input.Sheets.size()) + 1;
        sheet.X = Length;
        sheet.Y = 1;
        sheet.ZQTY = Qty;
        sheet.Rec = Remnant;
        input.Sheets.push_back(sheet);
    };
    for (const RemnantBars &remnant : Request.Remnants)
        addSheet(remnant.Length, PairCutShare(remnant.Qty, Request.PairCut, false), 1);
    for (const int length : {Request.Goods.OptL, Request.Goods.OptL1})
        addSheet(length, 10000, 0);
    // Rows are not filtered here, so a part's number is its position in Request.Pieces plus 1.
    for (const ProfilePieces &pieces : Request.Pieces) {
        CutPartRow part;
        part.DrawNo = int(input.Parts.size()) + 1;
        part.ID = part.DrawNo;
        part.X = pieces.Length;
        part.Y = 1;
        part.ZQTY = PairCutShare(pieces.Qty, Request.PairCut, true);
        input.Parts.push_back(part);
    }
    input.Params.Open = true;
    input.Params.MAT = Request.Material;
    return input;
}

ProfileCutResult ReadProfileCut(const TGenModel &Model, const ProfileCutRequest &Request)
{
    ProfileCutResult result;
    // Undoes the halving: 5 pieces asked become 3 in the input and up to 6 in the result.
    const int copies = Request.PairCut ? 2 : 1;
    for (int e = 1; e <= Model.fcollists; ++e) {
        const TGenModel::Pane &sheet = Model.Panes[Model.PanesNo[e]];
        BarPattern bar;
        bar.Qty = Model.zqty[e] * copies;
        bar.Length = sheet.x;
        bar.FromStock = sheet.t == 1;
        std::vector<CutPlacedPiece> placed;
        // The cap keeps k within GenomeLength even if the model reports more cuts.
        for (int k = 1; k <= std::min(Model.GenCutsQty[e], TGenModel::GenomeLength); ++k) {
            if (!Model.Tins[e][k])
                continue;
            const TGenModel::Gen &gene = Model.ListGenom[e][k];
            const int length = Model.Cuts[gene.noi].x;
            bar.Pieces.push_back(length);
            placed.push_back({gene.xi, length});
        }
        // Patterns without bars or pieces are left out, so callers can rely on a positive Qty and
        // at least one piece.
        if (bar.Qty <= 0 || bar.Pieces.empty())
            continue;
        const auto offcuts = CutBarOffcuts(bar.Length, placed, Request);
        bar.RecLength1 = offcuts.first;
        bar.RecLength2 = offcuts.second;
        result.Bars.push_back(std::move(bar));
    }
    result.PiecesLeft = Model.LeftCuts * copies;
    return result;
}

ProfileCutResult CutProfile(const ProfileCutRequest &Request, const OptimiserRun &Run)
{
    ProfileCutResult none;
    // Prepared in advance as the result for a failed run, with the full quantity left; negative
    // quantities count as 0.
    for (const ProfilePieces &pieces : Request.Pieces)
        none.PiecesLeft += std::max(0, pieces.Qty);
    // Nothing to cut, so the optimiser is not started.
    if (none.PiecesLeft == 0)
        return none;
    const CutInput input = ProfileCutInput(Request);
    const TGenModel *model = Run(input, RealWaste::RowCutSettings(Request.Goods));
    // The model is read at once, because the pointer may hold just until the next run.
    return model ? ReadProfileCut(*model, Request) : none;
}

const TGenModel *SilentOptimiser::Run(const CutInput &Input, const CutSettings &Settings)
{
    // Start is not given the settings, so they must be in place in UnitCutSettings before it is
    // called.
    UnitCutSettings() = Settings;
    FRunner.Start(Input);
    // the models report through the main thread's event loop
    while (FRunner.Running()) {
        QEventLoop wait;
        // Ends each wait after about 5 ms, so Running is tested again even when no event arrives.
        // Other events of the application are handled here too, so state may change during the
        // call.
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // The model stays with the runner; the caller must not delete it.
    return FRunner.SelectedModel;
}
