/*
 * Pairs arched pieces with the straight pieces that meet them at about a right angle, and records
 * each pairing as attributes on both pieces. A first pass clears old marks, so the second builds
 * them from nothing. There each arc finds its two contour neighbours, claims those that qualify
 * and may give them up again over the total length. The Merged flag on a claimed neighbour keeps a
 * later arc from claiming it too.
 */
#include "calc/stages/arc_joins.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"

#include <algorithm>
#include <cmath>

namespace {

const ModelName Merged("Merged");
const ModelName MergedA("MergedA");
const ModelName MergedB("MergedB");
const ModelName MergedAL("MergedAL");
const ModelName MergedBL("MergedBL");
const ModelName MergedAA("MergedAA");
const ModelName MergedBA("MergedBA");
const ModelName CI("CI");

bool JoinsAtRightAngle(double Angle, double Tolerance)
{
    // A tolerance of 0 or less turns joining off, even for an exact 90. A tolerance of 5 accepts
    // 85 to 95.
    return Tolerance > 0 && std::abs(90 - Angle) <= Tolerance;
}

bool Joinable(const TXMLItem *Piece, double Angle, double Tolerance)
{
    return !Bool(Piece, Merged) && Num(Piece, mn::R) == 0 && JoinsAtRightAngle(Angle, Tolerance);
}

void Unjoin(TXMLItem *Piece)
{
    SetInt(Piece, Merged, 0);
    SetInt(Piece, MergedA, 0);
    SetInt(Piece, MergedB, 0);
}

} // namespace

int NeighbourInContour(const TXMLItem *List, int Index, int Step)
{
    const int n = List->Count();
    const int contour = Int(List->SubItems(Index), CI);
    for (int k = 1; k < n; ++k) {
        // In C++ -1 % 4 is -1, so n is added before the second remainder: Index 0, Step -1 and n =
        // 4 give 3.
        const int j = ((Index + Step * k) % n + n) % n;
        if (Int(List->SubItems(j), CI) == contour)
            return j;
    }
    return Index;
}

void MarkArcJoins(TXMLItem *List, int Level)
{
    CalcEnvironment &environment = Calc().Environment();
    const TXMLItem *global = environment.GlobalConfigDoc().Root();
    const double tolerance = Num(global, QStringLiteral("ArcMergeAngle"));
    const int maxArc = environment.Settings().Integer(5);
    const double longest = std::max(Num(global, QStringLiteral("ArcMaxLL")), double(maxArc));

    for (int i = 0; i < List->Count(); ++i) {
        TXMLItem *piece = List->SubItems(i);
        for (const ModelName *name : {&Merged, &MergedB, &MergedA, &MergedBL, &MergedBA, &MergedAL, &MergedAA})
            piece->Delete(name->Name);
    }
    for (int i = 0; i < List->Count(); ++i) {
        TXMLItem *arc = List->SubItems(i);
        if (Num(arc, mn::R) == 0)
            continue;
        const int before = NeighbourInContour(List, i, -1);
        const int after = NeighbourInContour(List, i, 1);
        if (before == i || after == i)
            continue;
        TXMLItem *b = List->SubItems(before);
        TXMLItem *a = List->SubItems(after);
        // In a contour of two pieces b and a are the same piece; the Merged set here then stops a
        // second join at its other end.
        if (Joinable(b, Num(b, mn::A2), tolerance)) {
            SetInt(b, Merged, 1);
            SetInt(b, MergedB, 1);
            SetInt(arc, MergedB, 1);
            SetNum(arc, MergedBL, Num(b, mn::L));
            SetNum(arc, MergedBA, Num(b, mn::A1));
        }
        if (Joinable(a, Num(a, mn::A1), tolerance)) {
            SetInt(a, Merged, 1);
            SetInt(a, MergedA, 1);
            SetInt(arc, MergedA, 1);
            SetNum(arc, MergedAL, Num(a, mn::L));
            SetNum(arc, MergedAA, Num(a, mn::A2));
        }
        const double length = Num(arc, mn::L);
        // An arc that reaches maxArc by itself keeps its joins whatever the total.
        if ((Level != 1 && Level != 2 && Level != 4) || length >= maxArc)
            continue;
        // A side that was not joined adds nothing. With 300 before, an arc of 1200 and nothing
        // after, the total is 1500 and a limit of 1400 undoes the join.
        const double bent = Int(arc, MergedB) * Num(arc, MergedBL) + length + Int(arc, MergedA) * Num(arc, MergedAL);
        if (bent <= longest)
            continue;
        // A positive length shows that this arc made the join, so marks that another arc left on
        // the neighbour stay.
        if (Num(arc, MergedBL) > 0)
            Unjoin(b);
        if (Num(arc, MergedAL) > 0)
            Unjoin(a);
        SetInt(arc, MergedB, 0);
        SetInt(arc, MergedA, 0);
    }
}
