/*
 * Copies the weld groups of the calculation state returned by Calc() into plain records. Job
 * selects nothing: it is stamped on the records, so the caller must pass the job whose portion the
 * state holds at that moment.
 */
#include "glazing_bar_record.h"

#include "calc/state/calc_records.h"
#include "calc/state/calc_state.h"

#include <cmath>

namespace {

GlazingBarRecord GlazingBarRecordOfWeldGroup(const ProfilePiece &Piece, int Job)
{
    // The drill arrays are assigned whole, so a size changed in one type alone stops the build
    // here.
    static_assert(GlazingBarRecord::Slots == ProfilePiece::DrillSlots);
    GlazingBarRecord record;
    record.ids = Piece.IDS;
    record.q = Piece.Q;
    record.SN = Job;
    // rounded as the calculation stores them
    record.HC = int(std::lround(Piece.OtherCutLength));
    // lround takes halves away from zero: 1250.5 becomes 1251.
    record.WC = int(std::lround(Piece.HorizontalCutLength));
    record.w = int(std::lround(Piece.W));
    record.h = int(std::lround(Piece.H));
    record.c = Piece.C;
    record.ct = Piece.CT;
    record.m = Piece.M;
    record.oid = Piece.OrderID;
    record.cid = Piece.ConstructionID;
    record.celno = Piece.CelNo;
    record.prof = Piece.Prof;
    record.yl = Piece.YL;
    record.yr = Piece.YR;
    record.xt = Piece.XT;
    record.xb = Piece.XB;
    return record;
}

} // namespace

std::vector<GlazingBarRecord> CalculatedGlazingBars(int Job)
{
    const CalcState &state = Calc();
    std::vector<GlazingBarRecord> records;
    // Groups count from 1, so element 0 is skipped. The size test guards the index: with count 7
    // and size 5, groups 1 to 4 are read.
    for (int k = 1; k <= state.ProfilePieceCount && k < int(state.ProfilePieces.size()); ++k)
        records.push_back(GlazingBarRecordOfWeldGroup(state.ProfilePieces[std::size_t(k)], Job));
    return records;
}
