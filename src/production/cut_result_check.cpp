/*
 * Checks a finished cutting result by counting the laid out pieces of each part and comparing them
 * with the requested quantities.
 */
#include "production/cut_result_check.h"


std::map<int, int> LaidOutPieces(const TGenModel &model)
{
    std::map<int, int> laidOut;
    for (int e = 1; e <= model.fcollists; ++e) {
        for (int k = 1; k <= model.GenCutsQty[e]; ++k) {
            // A part placed twice on a sheet with zqty 3 adds 3 twice, so 6.
            if (model.Tins[e][k])
                laidOut[model.Cuts[model.ListGenom[e][k].noi].fno] += model.zqty[e];
        }
    }
    return laidOut;
}

QStringList CutResultFaults(const TGenModel &model, const CutInput &input)
{
    std::map<int, int> laidOut = LaidOutPieces(model);
    QStringList faults;
    for (const CutPartRow &row : input.Parts) {
        const bool requested = row.ZQTY > 0 && row.X >= 1 && row.Y >= 1;
        const int expected = requested ? row.ZQTY : 0;
        // A part never laid out is missing from the map, and operator[] then supplies 0.
        if (laidOut[row.DrawNo] != expected)
            faults << QStringLiteral("row %1: %2 laid out, %3 requested").arg(row.DrawNo).arg(laidOut[row.DrawNo]).arg(expected);
    }
    if (model.LeftCuts != 0)
        faults << QStringLiteral("%1 pieces left").arg(model.LeftCuts);
    return faults;
}
