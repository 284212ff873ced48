/*
 * Adds up glazed area, heat flow through the panes and along their edges, then divides the total
 * area by the combined flow. PaneRows condenses the material rows of one pane; CalcPaneAreaTotals
 * sums the active panes and counts the remaining area as frame. Both results are zeroed first, so
 * leaving early keeps the resistance at 0.
 */
#include "calc/stages/pane_area_totals.h"

#include "calc/state/calc_state.h"

#include <algorithm>
#include <cmath>

namespace {

// The running smallest positive value; 0 means none yet.
double SmallerPositive(double current, double value)
{
    return current == 0 ? value : std::min(current, value);
}

struct PaneFigures {
    double R = 0;
    double S = 0; // films and other additions to R
    double K = 0;
    double L = 0;
    bool Shared = false; // a film share needs the number of constructions
};

PaneFigures PaneRows(const MaterialList &list, int pane, int constructions)
{
    PaneFigures f;
    for (int i = 0; i <= list.Last; ++i) {
        const matlist &row = list.Rows[size_t(i)];
        if (row.nop != pane)
            continue;
        // Positive values compete and the smallest wins, while negative ones are additions shared
        // among the constructions: quantity 4, rzn -0.05 and 2 constructions add 4 * 0.05 / 2 =
        // 0.1 to S.
        if (row.rzn > 0)
            f.R = SmallerPositive(f.R, row.rzn);
        else if (constructions != 0)
            f.S -= row.qty * row.rzn / constructions;
        else
            f.Shared = true;
        if (row.KGlass > 0)
            f.K = SmallerPositive(f.K, row.KGlass);
        else
            f.K -= row.KGlass;
        if (row.lzn > 0)
            f.L = SmallerPositive(f.L, row.lzn);
    }
    return f;
}

} // namespace

void CalcPaneAreaTotals()
{
    CalcState &state = Calc();
    state.ConstrRNPK = 0;
    state.ConstrKGlass = 0;
    const MaterialList &list = state.CalcSpisok;
    bool complete = true;
    double sumKA = 0;
    double sumAR = 0;
    double sumEdges = 0;
    double sumA = 0;
    for (int p = 1; p <= state.PaneCount; ++p) {
        if (!state.LineModel.PaneActive(p))
            continue;
        const TPaneSize &pane = state.CalcPanes[p];
        const double A = pane.w * pane.h / 1000 / 1000;
        // Each pane starts its K afresh: a pane's glass never takes a lower
        // value from the panes before it.
        const PaneFigures f = PaneRows(list, p, state.ProductQty);
        sumKA += f.K * A;
        if (f.Shared || f.R + f.S == 0)
            complete = false;
        else
            sumAR += A / (f.R + f.S);
        // The edge term is the perimeter in metres times L: 1000 by 1500 mm with 0.04 gives 2500 *
        // 0.04 * 2 / 1000 = 0.2.
        if (f.L == 0)
            complete = false;
        else
            sumEdges += (pane.w + pane.h) * f.L * 2 / 1000;
        sumA += A;
    }
    // Stored before the completeness test below, so it survives even when the resistance cannot be
    // worked out.
    state.ConstrKGlass = sumA > 0 ? sumKA / sumA : sumKA;

    const double opaque = state.TotalArea - sumA;
    double frameR = 0;
    for (int i = 0; i <= list.Last; ++i) {
        const matlist &row = list.Rows[size_t(i)];
        if (row.nop == 0 && row.rzn > 0)
            frameR = SmallerPositive(frameR, row.rzn);
    }
    if (!complete || frameR == 0)
        return;
    const double rnpk = (sumA + opaque) / (opaque / frameR + sumAR + sumEdges);
    // A zero denominator yields infinity or NaN, which is stored as 0.
    state.ConstrRNPK = std::isfinite(rnpk) ? rnpk : 0;
}
