/*
 * Works out what meets one profile piece along its length and expands it into machining
 * operations. Run settles which end is P1, files the result in CalcElements, then makes one pass
 * for the right side and, for an oriented piece, one for the left and one for both. A pass
 * rebuilds FPoints from the two ends, adds the crossings, looks for sashes between neighbouring
 * points, turns all this into variables and hands them to GetMatList. Orientation has to be
 * settled before the passes, since direction, distances and the sense of left and right are all
 * taken from P1 to P2.
 */
#include "calc/stages/hinge_sides.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "calc/product/calc_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/product/product_constrs.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double PointTolerance = 0.01;

// Accepts 1 to 14 except 3 and 7. Zero and negative codes fail, so FindSideSashes passes the
// absolute value.
bool IsSashCode(int Code)
{
    return Code == 1 || Code == 2 || Code == 4 || Code == 5 || Code == 6 || (Code >= 8 && Code <= 14);
}

bool IsSlidingCode(int Code)
{
    return Code == 5 || Code == 6 || (Code >= 11 && Code <= 14);
}

bool OneOf(int Code, std::initializer_list<int> Codes)
{
    return std::find(Codes.begin(), Codes.end(), Code) != Codes.end();
}

// One place on the piece, together with the stretch from it to the next point. SashCodeR and
// SashCodeL describe that stretch, so the last point keeps -1 in both.
struct SidePoint {
    double X = 0;
    double Y = 0;
    int Shtulp = 0;
    // Number of crossing lines that end here; a line running straight through adds none.
    int QC = 0;
    // Stays -1 when no sash was found on that side or its sash code is negative; 0 means a contour
    // is there but its code is not a sash code.
    int SashCodeR = -1;
    int SashCodeL = -1;
};

class HingeSides {
public:
    explicit HingeSides(const HingeSidePiece &Piece)
        : P(Piece)
    {
    }
    void Run();

private:
    // One side object of the piece: crossings, sashes along it, operations.
    void CalcShtulpAndSashSideLines(const QString &ObjectName, bool Left, bool Right);
    void FindCrossings(bool Left, bool Right);
    void FindSideSashes(bool Left, bool Right);
    void AddSashSide(int NOS, int EdgeDirection);
    QStringList PieceVariables() const;
    void AddPointVariables(QStringList &Vars, bool Left, bool Right);
    void ExpandOperations(const QString &ObjectName, const QStringList &Vars);
    bool OnPiece(double X, double Y) const
    {
        return std::fabs(PointLineDistance(X, Y, P.X1, P.Y1, P.X2, P.Y2)) <= PointTolerance &&
               ProjectionInSegment(X, Y, P.X1, P.Y1, P.X2, P.Y2);
    }
    PlaneBox Box() const { return PlaneBox::OfSegment(P.X1, P.Y1, P.X2, P.Y2); }
    double FromP1(double X, double Y) const { return std::hypot(X - P.X1, Y - P.Y1); }
    int Direction() const { return SegmentDirection(P.X1, P.Y1, P.X2, P.Y2, 0); }
    void Swap()
    {
        std::swap(P.X1, P.X2);
        std::swap(P.Y1, P.Y2);
    }

    HingeSidePiece P;
    std::vector<SidePoint> FPoints;
    // Each pass resets it, so Run sees the outcome of the last one, which takes both sides.
    bool FConflict = false;
};

void HingeSides::Run()
{
    CalcState &state = Calc();
    if (!state.OperationElements.contains(P.ElementName)) {
        state.OperationElements << P.ElementName;
        state.MachiningElementMarks << QString();
        state.OperationsXML.Root()->NamedItem(P.ElementName)->Clear();
    }
    if (P.Skip)
        return;
    // After the two tests Y1 is not less than Y2, and X1 is not greater than X2 where the Ys are
    // equal. The Y rule wins: (0, 0) to (100, 50) passes the first test and is turned by the
    // second to start at (100, 50).
    if (P.Orient) {
        if (P.X1 > P.X2)
            Swap();
        if (P.Y1 < P.Y2)
            Swap();
    }
    bool rev = false;
    bool armSide = false;
    const CalcSettings &settings = state.Environment().Settings();
    if (P.Orient && P.OrientContours) {
        int with = 0, against = 0;
        const int piece = Direction();
        for (const int i : ProductContours().ContoursNear(P.OrientContours, Box())) {
            if (!IsSashCode(P.SashCodes->NamedItem(QLatin1Char('S') + QString::number(i))->AsInteger()))
                continue;
            const ConturPoints contur = ProductContours().Points(P.OrientContours->SubItems(i));
            for (size_t k = 0; k < contur.size(); ++k) {
                const ConturVertex &a = contur[k], &b = contur[(k + 1) % contur.size()];
                double mx = 0, my = 0;
                GetArcMidPoint(a.X, a.Y, b.X, b.Y, a.R, mx, my);
                if (!OnPiece(mx, my))
                    continue;
                if (SegmentDirection(a.X, a.Y, b.X, b.Y, a.R) == piece)
                    ++with;
                else
                    ++against;
            }
        }
        // The counts are taken before any turn below, so ArmSideP refers to the direction set
        // above; a tie gives false.
        armSide = against > with;
        // Mode 1 turns the piece when more sash edges run against it than with it, mode 2 when
        // fewer do; with equal counts, or none, it stays.
        const int mode = settings.Integer(1300);
        if ((mode == 1 && against > with) || (mode == 2 && against < with)) {
            Swap();
            rev = !rev;
        }
    }
    // rev keeps these two settings from undoing a turn already made by the mode above.
    if (P.Orient && FloatsNear(P.Y1, P.Y2) && settings.Flag(1301) && !rev) {
        Swap();
        rev = true;
    }
    if (P.Orient && FloatsNear(P.X1, P.X2) && settings.Flag(1302) && !rev) {
        Swap();
        rev = true;
    }
    ElementRegistry &registry = state.CalcElements;
    const int j = registry.Names.indexOf(P.ElementName);
    // Written after the last possible turn, because Direction reads the ends as they now stand. An
    // element that is not in the registry is passed over.
    if (j >= 0) {
        registry.Directions[j] = QString::number(Direction());
        registry.Rev[j] = rev ? QStringLiteral("1") : QStringLiteral("0");
        registry.ArmSideP[j] = armSide ? QStringLiteral("1") : QStringLiteral("0");
    }
    // The passes below append to this node, so it is emptied here once; a second run for the
    // element then replaces its operations.
    state.OperationsXML.Root()->NamedItem(P.ElementName)->Clear();

    CalcShtulpAndSashSideLines(P.ObjectPrefix + QStringLiteral("_ОЦ_Право"), false, true);
    if (P.Orient) {
        CalcShtulpAndSashSideLines(P.ObjectPrefix + QStringLiteral("_ОЦ_Лево"), true, false);
        CalcShtulpAndSashSideLines(P.ObjectPrefix + QStringLiteral("_ОЦ_ЛевоПраво"), true, true);
        if (FConflict) {
            const QString text = TranslateText(QStringLiteral("{Невозможно установить две створки петлями на один импост}!"));
            if (!AccessGranted(8))
                throw EMathError(text);
            AddCalcWarning(text);
        }
    }
    // The ends are two of the points, so 3 means one crossing place: it splits the piece unless a
    // shtulp line is there. Two or more places split it in any case.
    const size_t count = FPoints.size();
    if (j >= 0 && (count > 3 || (count == 3 && FPoints[1].Shtulp == 0)))
        registry.SplitByImpost[size_t(j)] = 1;
}

void HingeSides::FindCrossings(bool Left, bool Right)
{
    if (!P.CrossLines)
        return;
    ContourCache &cache = ProductContours();
    const std::shared_ptr<const CrossLines> lines = cache.LinesOf(P.CrossLines);
    for (const int at : cache.LinesNear(P.CrossLines, Box())) {
        const CrossLine &line = (*lines)[size_t(at)];
        if (line.T != 1)
            continue;
        const double x1 = line.X1, y1 = line.Y1, x2 = line.X2, y2 = line.Y2;
        double ix = 0, iy = 0, jx = 0, jy = 0;
        if (!SegmentsIntersection(P.X1, P.Y1, P.X2, P.Y2, 0, x1, y1, x2, y2, 0, true, true, ix, iy, jx, jy))
            continue;
        // The line's side is judged by its middle. A one-sided pass drops a line whose middle
        // gives 0, so a line reaching evenly to both sides shows up in the pass for both.
        const double side = PointSideOfLine(P.X1, P.Y1, P.X2, P.Y2, (x1 + x2) / 2, (y1 + y2) / 2);
        if ((!Left && Right && side >= 0) || (Left && !Right && side <= 0))
            continue;
        SidePoint point;
        point.X = ix;
        point.Y = iy;
        const int index = line.Index;
        if (P.ModelLines && index >= 0 && index < P.ModelLines->SubItemCount())
            point.Shtulp = P.ModelLines->SubItems(index)->NamedItem(QStringLiteral("LType"))->AsInteger() != 0;
        // The line itself is counted when it ends here: an impost butting against the piece gives
        // 1, and another meeting it at the same point from the far side gives 2.
        for (const int near : cache.LinesNear(P.CrossLines, {ix, iy, ix, iy})) {
            const CrossLine &other = (*lines)[size_t(near)];
            if (std::hypot(other.X1 - ix, other.Y1 - iy) <= PointTolerance ||
                std::hypot(other.X2 - ix, other.Y2 - iy) <= PointTolerance)
                ++point.QC;
        }
        FPoints.insert(FPoints.end() - 1, point);
    }
    // Points of equal coordinates and QC texts become the first of them.
    const auto text = [](const SidePoint &p) { return std::tuple{VariableNumber(p.X), VariableNumber(p.Y), p.QC}; };
    for (size_t a = 0; a < FPoints.size(); ++a)
        for (size_t b = a + 1; b < FPoints.size();) {
            if (text(FPoints[a]) == text(FPoints[b])) {
                FPoints[a].Shtulp += FPoints[b].Shtulp;
                FPoints.erase(FPoints.begin() + std::ptrdiff_t(b));
            } else {
                ++b;
            }
        }
    // Order from P1 makes neighbours in FPoints the ends of one stretch, which FindSideSashes and
    // AddPointVariables depend on.
    std::stable_sort(FPoints.begin(), FPoints.end(),
                     [this](const SidePoint &a, const SidePoint &b) { return FromP1(a.X, a.Y) < FromP1(b.X, b.Y); });
}

void HingeSides::FindSideSashes(bool Left, bool Right)
{
    if (!P.SideContours)
        return;
    for (size_t k = 0; k + 1 < FPoints.size(); ++k) {
        SidePoint &from = FPoints[k];
        const SidePoint &to = FPoints[k + 1];
        from.SashCodeR = from.SashCodeL = -1;
        const double mx = (from.X + to.X) / 2, my = (from.Y + to.Y) / 2;
        const int stretch = SegmentDirection(from.X, from.Y, to.X, to.Y, 0);
        // Only a contour whose outline may pass the middle can take it.
        for (const int o : ProductContours().ContoursNear(P.SideContours, {mx, my, mx, my})) {
            const TXMLItem *side = P.SideContours->SubItems(o);
            TXMLItem *key = P.SashCodes->NamedItem(QLatin1Char('S') + QString::number(o));
            if (!key->NamedItem(QStringLiteral("Pres"))->AsBoolean())
                continue;
            const ConturPoints contur = ProductContours().Points(side);
            for (size_t e = 0; e < contur.size(); ++e) {
                const ConturVertex &a = contur[e], &b = contur[(e + 1) % contur.size()];
                const bool contains = a.R == 0 ? std::fabs(PointLineDistance(mx, my, a.X, a.Y, b.X, b.Y)) <= PointTolerance &&
                                                     ProjectionInSegment(mx, my, a.X, a.Y, b.X, b.Y)
                                               : PointOnArc(mx, my, a.X, a.Y, b.X, b.Y, a.R);
                if (!contains)
                    continue;
                int code = key->AsInteger();
                // A code outside the sash codes becomes 0, while a negative sash code stays
                // negative: it leaves SashCodeR and SashCodeL alone but may still be recorded as a
                // sash side.
                if (!IsSashCode(std::abs(code)))
                    code = 0;
                const int edge = SegmentDirection(a.X, a.Y, b.X, b.Y, a.R);
                // An edge running the same way as the piece belongs to a sash on its right, one
                // running against it to a sash on its left.
                const bool same = edge == stretch;
                if (code >= 0)
                    (same ? from.SashCodeR : from.SashCodeL) = code;
                const int n = key->NamedItem(QStringLiteral("NOS"))->AsInteger();
                if (n > 0 && code != 0 && ((same && Right) || (!same && Left)))
                    AddSashSide(n, edge);
            }
        }
    }
}

// Records the part of the piece that a sash covers. Every vertex is dropped square onto the
// piece's line; the foot nearest P1 gives the near point and the one nearest P2 the far point. The
// pass for both sides meets sashes that earlier passes recorded, hence the check for an existing
// entry.
void HingeSides::AddSashSide(int NOS, int EdgeDirection)
{
    CalcState &state = Calc();
    if (state.HasSashSide(P.ElementName, NOS))
        return;
    const ConturPoints sash = ProductContours().Points(ProductLevelItem(2, QStringLiteral("Conturs"))->SubItems(NOS - 1));
    const double full = FromP1(P.X2, P.Y2);
    LinePoint start{P.X2, P.Y2}, end{P.X1, P.Y1};
    double toStart = full, toEnd = full;
    for (const ConturVertex &v : sash) {
        double fx = 0, fy = 0;
        PerpendicularFoot(v.X, v.Y, P.X1, P.Y1, P.X2, P.Y2, fx, fy);
        if (FromP1(fx, fy) < toStart) {
            toStart = FromP1(fx, fy);
            start = {fx, fy};
        }
        const double fromP2 = std::hypot(fx - P.X2, fy - P.Y2);
        if (fromP2 < toEnd) {
            toEnd = fromP2;
            end = {fx, fy};
        }
    }
    SashSideRecord &entry = state.AppendSashSide(P.ElementName, NOS);
    // A distance has no sign, so the side of P1 is found from the scalar product: on a piece of
    // 1000 with a sash from -20 to 600, NearDistance becomes -20 and FarDistance 600.
    const bool inside = (start.X - P.X1) * (P.X2 - P.X1) + (start.Y - P.Y1) * (P.Y2 - P.Y1) >= 0 &&
                        FromP1(start.X, start.Y) <= full + PointTolerance;
    entry.NearDistance = entry.NearDistance2 = inside ? toStart : -toStart;
    entry.FarDistance = entry.FarDistance2 = FromP1(end.X, end.Y);
    entry.NearPoint = start;
    entry.FarPoint = end;
    entry.Direction = EdgeDirection;
}

QStringList HingeSides::PieceVariables() const
{
    // Offset of a slanted cut across the width: 45 degrees at width 70 gives 70, a square cut
    // gives 0.
    const auto offset = [this](double Angle) {
        const double a = Angle * M_PI / 180;
        return std::fabs(std::cos(a) / std::sin(a) * P.Width);
    };
    QStringList vars{VariableLine(QStringLiteral("ДЛИНА"), VariableNumber(P.Length)),
                     VariableLine(QStringLiteral("T"), QString::number(Direction())),
                     VariableLine(QStringLiteral("OR_ID"), QString::number(P.ObjectID)),
                     VariableLine(QStringLiteral("ПРОФИЛЬВРАМЕ"), P.SashNumber == 0 ? QStringLiteral("1") : QStringLiteral("0")),
                     VariableLine(QStringLiteral("ОТСТУПСТ1"), VariableNumber(offset(P.Angle1))),
                     VariableLine(QStringLiteral("ОТСТУПСТ2"), VariableNumber(offset(P.Angle2)))};
    TXMLItem *params = Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("AUParams"))
                           ->NamedItem(QString::number(P.ArticleID));
    for (int i = 0; i < params->SubItemCount(); ++i) {
        TXMLItem *param = params->SubItems(i);
        if (param->NamedItem(QStringLiteral("Scope"))->AsInteger() == 0)
            vars << VariableLine(param->NamedItem(QStringLiteral("NAME"))->Text().toUpper(),
                                 param->NamedItem(QStringLiteral("Value"))->Text());
    }
    return vars;
}

void HingeSides::AddPointVariables(QStringList &Vars, bool Left, bool Right)
{
    CalcState &state = Calc();
    const int piece = Direction();
    // The far end is left out. With two crossings FPoints has 4 entries, last is 2, and indexes 3
    // to 9 are written as zeros so that all ten sets exist.
    const int last = int(FPoints.size()) - 2;
    for (int idx = 0; idx <= 9; ++idx) {
        const QString n = QString::number(idx);
        if (idx > last) {
            for (const char *name : {"XI", "XIL", "XIP", "TI", "TIQ"})
                Vars << VariableLine(QLatin1String(name) + n, QStringLiteral("0"));
            continue;
        }
        const SidePoint &p = FPoints[size_t(idx)];
        const double distance = FromP1(p.X, p.Y);
        Vars << VariableLine(QStringLiteral("XI") + n, FormatFloat(QStringLiteral("0.#"), distance))
             << VariableLine(QStringLiteral("TI") + n, QString::number(p.Shtulp))
             << VariableLine(QStringLiteral("TIQ") + n, QString::number(p.QC))
             << VariableLine(QStringLiteral("XIL") + n, QString::number(p.SashCodeL))
             << VariableLine(QStringLiteral("XIP") + n, QString::number(p.SashCodeR));
        if (!IsSlidingCode(p.SashCodeR)) {
            const int l = p.SashCodeL, r = p.SashCodeR;
            // A right sash's edge runs with the piece and a left one's against it, so the pairs
            // name sashes that both have their hinges on this piece. At direction 1, code 2 on the
            // left and 1 on the right conflict.
            if ((piece == 1 && OneOf(l, {2, 10, 12, 14}) && OneOf(r, {1, 9, 11, 13})) ||
                (piece == 2 && l == 8 && r == 4) ||
                (piece == 3 && OneOf(r, {2, 10, 12, 14}) && OneOf(l, {1, 9, 11, 13})) ||
                (piece == 4 && r == 8 && l == 4))
                FConflict = true;
        }
        if (Left != Right && idx > 0) {
            // MinCrossingDistance is a running minimum in the shared state, not reset here. On a
            // piece of 1000 with crossings at 300 and 450 it falls to 300 and then to 150, the gap
            // between them.
            double nearest = std::min({state.MinCrossingDistance, std::hypot(p.X - P.X2, p.Y - P.Y2), distance});
            if (idx > 1)
                nearest = std::min(nearest, std::hypot(p.X - FPoints[size_t(idx - 1)].X, p.Y - FPoints[size_t(idx - 1)].Y));
            state.MinCrossingDistance = nearest;
        }
    }
}

void HingeSides::ExpandOperations(const QString &ObjectName, const QStringList &Vars)
{
    CalcState &state = Calc();
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
    QStringList params = Vars;
    state.ProductList.Reset();
    DMr->GetMatList(state.ProductList.Rows, state.ProductList.Last, ObjectName, params, state.ProductQty, 0, 0,
                    QStringLiteral("0"), QStringLiteral(" "), true, QString(), QString(), 0, 0, 0, 0, false, QString(),
                    -1);
    TXMLItem *operations = state.OperationsXML.Root()->NamedItem(P.ElementName);
    for (int r = 0; r <= state.ProductList.Last; ++r) {
        const matlist &row = state.ProductList.Rows[size_t(r)];
        if (row.qty <= 0)
            continue;
        TXMLItem *op = operations->New(QStringLiteral("Item"));
        op->NamedItem(QStringLiteral("ID"))->SetAsInteger(row.id);
        op->NamedItem(QStringLiteral("Name"))->SetText(row.prof);
        op->NamedItem(QStringLiteral("Articul"))->SetText(row.articul);
        op->NamedItem(QStringLiteral("MatGroup"))->SetText(row.matgroup);
        op->NamedItem(QStringLiteral("MatGroup1"))->SetText(row.matgroup1);
        double x = row.znach;
        // An edizm that starts with a star carries a number to take off: znach 120 with *20 gives
        // 100. Text that is no number counts as 0.
        if (row.edizm.startsWith(QLatin1Char('*')))
            x -= row.edizm.mid(1).trimmed().toDouble();
        op->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
    }
}

void HingeSides::CalcShtulpAndSashSideLines(const QString &ObjectName, bool Left, bool Right)
{
    FPoints = {SidePoint{P.X1, P.Y1}, SidePoint{P.X2, P.Y2}};
    FindCrossings(Left, Right);
    FindSideSashes(Left, Right);
    CalcState &state = Calc();
    state.ProductList.Reset();
    QStringList vars = PieceVariables();
    // The ends are set to P1 and P2 again, so XI0 is 0 whatever point the sort put first.
    FPoints.front().X = P.X1;
    FPoints.front().Y = P.Y1;
    FPoints.back().X = P.X2;
    FPoints.back().Y = P.Y2;
    FConflict = false;
    AddPointVariables(vars, Left, Right);
    if (P.SashNumber != 0)
        for (int s = 1; s <= state.SashCount; ++s) {
            if (state.SashTable[s].NOS != P.SashNumber)
                continue;
            // CalcRootVars[0] serves as a work buffer here and is overwritten; its lines go in
            // front of the piece's own.
            state.CalcRootVars[0].clear();
            AddSashVariables(0, s);
            for (const QString &line : state.CalcRootVars[0])
                vars.prepend(line);
        }
    ExpandOperations(ObjectName, vars);
}

} // namespace

void CheckHingeSides(const HingeSidePiece &Piece)
{
    // The run works on its own copy of Piece, so turning the ends does not reach the caller.
    HingeSides(Piece).Run();
}
