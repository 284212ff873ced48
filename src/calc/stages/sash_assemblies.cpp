/*
 * Builds the sash table from the product model. Each contour whose code is a sash code gets the
 * next SashRecord with its sizes, edge extremes, shape class, configuration data and final sash
 * code. Records are appended at SashCount, so levels 2 and 4 share one table and are told apart by
 * the sign of NOS. After each level the shtulp pairs are worked out again over the whole table,
 * because a new record may share its line with an earlier one. The remaining functions check the
 * shtulp layout of the model and read a pane's formula.
 */
#include "calc/stages/sash_assemblies.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/product/contour_cache.h"
#include "calc/product/calc_variables.h"
#include "calc/matlist/form4.h"
#include "calc/product/product_constrs.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Per-contour values of a level are stored under S plus the zero-based contour index, so the first
// contour's value is S0.
TXMLItem *Keyed(int Level, const QString &Name, int Index)
{
    return ProductLevelItem(Level, Name)->NamedItem(QLatin1Char('S') + QString::number(Index));
}

[[noreturn]] void RefuseShtulp()
{
    throw EMathError(TranslateText(QStringLiteral("{Штульп не может быть расчитан в данной конфигурации}!")));
}

bool IsSashCode(int Code)
{
    switch (Code) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        return true;
    default:
        return false;
    }
}

int OpeningKind(int Code)
{
    // Mirrored codes share a kind: 1 with 2, 9 with 10. The kind is the units digit of
    // OpeningType, so it has to stay below 10.
    switch (Code) {
    case 1: case 2: return 1;
    case 8: return 2;
    case 9: case 10: return 3;
    case 4: return 4;
    default: return 5;
    }
}

int MirroredCode(int Code)
{
    // Only the pairs 1/2 and 9/10 swap; every other code is its own mirror, so applying this twice
    // gives the first code back.
    switch (Code) {
    case 1: return 2;
    case 2: return 1;
    case 9: return 10;
    case 10: return 9;
    default: return Code;
    }
}

double Rounded(double Value)
{
    // In the default rounding mode a half goes to the even neighbour: 1400.5 gives 1400 and 1401.5
    // gives 1402.
    return std::nearbyint(Value);
}

void BoundsSize(const TXMLItem *Contur, double &H, double &W)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetConturBounds(Contur, x1, y1, x2, y2, false);
    H = Rounded(y2 - y1);
    W = Rounded(x2 - x1);
}

// Edge lengths of one class, ascending; equal lengths keep the edge order.
using EdgeClass = std::vector<std::pair<double, int>>;

void TakeExtremes(EdgeClass &Edges, double &Min, double &Max, double *MinDir, double *MaxDir)
{
    std::stable_sort(Edges.begin(), Edges.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // -1 means "no such edge". A single edge sets only Min, leaving Max at -1 and *MaxDir as it
    // was. In a rectangle 1400 high both vertical edges are 1400, and the stable sort then makes
    // the first one in contour order the minimum and the second the maximum, which decides their
    // directions.
    Min = Max = -1;
    if (!Edges.empty()) {
        Min = Edges.front().first;
        if (MinDir)
            *MinDir = Edges.front().second;
    }
    if (Edges.size() >= 2) {
        Max = Edges.back().first;
        if (MaxDir)
            *MaxDir = Edges.back().second;
    }
}

void SetEdgeClasses(SashRecord &s, const ConturPoints &Outer)
{
    EdgeClass vertical, horizontal, slanted;
    const size_t n = Outer.size();
    for (size_t k = 0; k < n; ++k) {
        // The modulo closes the contour: the last vertex pairs with the first. The radius of an
        // edge is held by its starting vertex.
        const ConturVertex &a = Outer[k], &b = Outer[(k + 1) % n];
        const int direction = SegmentDirection(a.X, a.Y, b.X, b.Y, a.R);
        const double length = SegmentLength(a.X, a.Y, b.X, b.Y, a.R);
        // Directions 1 and 3 are the two vertical senses, 2 and 4 the horizontal ones, 0 is
        // slanted; an edge with any other value enters no class.
        if (direction == 1 || direction == 3)
            vertical.emplace_back(length, direction);
        else if (direction == 2 || direction == 4)
            horizontal.emplace_back(length, direction);
        else if (direction == 0)
            slanted.emplace_back(length, direction);
    }
    TakeExtremes(vertical, s.VMin, s.VMax, &s.VMinDir, &s.VMaxDir);
    TakeExtremes(horizontal, s.HMin, s.HMax, nullptr, nullptr);
    TakeExtremes(slanted, s.SMin, s.SMax, nullptr, nullptr);
}

// 0 rectangle; 10 other straight shapes; 20 when the last arc is a half
// circle, 30 another arc; 40 when every edge is an arc. Radius takes |R| of
// each arc met.
int ShapeClass(const TXMLItem *Outer, const ConturPoints &Points, double &Radius)
{
    Radius = 0;
    if (IsConturRectangle(Outer))
        return 0;
    int shape = 10;
    bool straight = false;
    const size_t n = Points.size();
    for (size_t k = 0; k < n; ++k) {
        const ConturVertex &a = Points[k], &b = Points[(k + 1) % n];
        if (a.R == 0) {
            straight = true;
            continue;
        }
        // Overwritten by each arc, so Radius and the shape both end up describing the last arc of
        // the contour.
        Radius = std::fabs(a.R);
        const double halfChord = std::hypot(b.X - a.X, b.Y - a.Y) / 2;
        // A half circle has its chord as diameter: a chord of 1000 with radius 500 gives 20, with
        // radius 700 it gives 30.
        shape = std::fabs(halfChord - Radius) <= 1e-5 ? 20 : 30;
    }
    // With no straight edge at all the class is 40 whatever the arcs were; the empty contour is
    // excepted and keeps 10.
    return straight || n == 0 ? shape : 40;
}

bool TSashConstruction()
{
    const CalcState &state = Calc();
    const int at = FindGlobalExact(state, QStringLiteral("ТСТВОРКА"));
    return at >= 0 && state.GlobalVarValues.at(at) == QStringLiteral("1");
}

void FillSash(SashRecord &s, int Level, int Index, int Code)
{
    CalcState &state = Calc();
    TXMLItem *contur = ProductLevelItem(Level, QStringLiteral("Conturs"))->SubItems(Index);
    TXMLItem *outer = ProductLevelItem(Level, QStringLiteral("FSashConturs"))->SubItems(Index);
    TXMLItem *shtulp = Keyed(Level, QStringLiteral("Shtulp"), Index);
    s.Shtulp = shtulp->AsInteger();
    s.Partner = 0;
    // The shtulp line of this contour; LinkShtulpSashes pairs records whose LI values are equal.
    s.LI = shtulp->NamedItem(QStringLiteral("LI"))->AsInteger();
    s.Weight = 0;
    // From the extremes, so that negative coordinates give their true box.
    constexpr double far = std::numeric_limits<double>::max();
    s.X1 = s.Y1 = far;
    s.X2 = s.Y2 = -far;
    for (const ConturVertex &v : ReadContur(contur)) {
        s.X1 = std::min(s.X1, v.X);
        s.X2 = std::max(s.X2, v.X);
        s.Y1 = std::min(s.Y1, v.Y);
        s.Y2 = std::max(s.Y2, v.Y);
    }
    s.InSash = Level == 4;
    s.HasImpost = false;
    TXMLItem *lines = ProductLevelItem(Level, QStringLiteral("Lines"));
    // One line whose midpoint lies in the contour is enough, so the search stops there.
    for (int k = 0; k < lines->SubItemCount() && !s.HasImpost; ++k)
        s.HasImpost = ProductContours().LineMidIn(lines->SubItems(k), contur);
    BoundsSize(contur, s.H, s.W);

    TXMLItem *record = Calc().Product().GetConfigRecord(contur->SubItems(0));
    if (!record)
        throw EDatabaseError(QStringLiteral("{Нет записи конфигурации створки} %s"), {QString::number(s.NOS)});
    Form4().GetORName(record->NamedItem(QStringLiteral("OR2"))->AsInteger(),
                      QStringLiteral("СтворкаВСборе_") + record->NamedItem(QStringLiteral("NAME"))->Text(),
                      s.AssemblyObject, QString());
    BoundsSize(outer, s.FH, s.FW);
    // Uses state.SashCount as the sash number, so the caller must have counted this sash already.
    OrderContourSegments(state.SashCount, -1, outer, Level == 2 ? QStringLiteral("LI_1") : QStringLiteral("LI_3"),
                         ProductLevelItem(Level - 1, QStringLiteral("Lines")));

    s.Level = Level;
    // Nor is zero-based in the model while NOR counts from 1; calls to SetProductParams subtract
    // the 1 again.
    s.NOR = contur->SubItems(0)->NamedItem(QStringLiteral("Nor"))->AsInteger() + 1;
    s.SashCode = Code;
    SetProductParams(s.NOR - 1);
    // The mirrored code has to be settled here, before it goes to the line model and into
    // OpeningType below.
    if (TSashConstruction() && !record->NamedItem(QStringLiteral("TSASH"))->AsBoolean())
        s.SashCode = MirroredCode(s.SashCode);
    s.ConfigID = record->NamedItem(QStringLiteral("ID"))->AsInteger();
    s.ArcEdges = CountArcEdges(contur);
    s.NonRightAngles = CountNonRightAngles(contur);
    state.LineModel.SetSashCodeByNOS(s.NOS, s.SashCode);
    // Placed after SetProductParams so that the FT set here is the one left in force for an inner
    // sash.
    if (Level == 4)
        SetInnerSashFT();

    const ConturPoints points = ReadContur(outer);
    SetEdgeClasses(s, points);
    // Kind in the units, shape in the tens: code 9 on a rectangle gives 3 + 0 = 3, and with a
    // half-circle top 3 + 20 = 23.
    s.OpeningType = OpeningKind(s.SashCode) + ShapeClass(outer, points, s.Radius);
}

} // namespace

void SetInnerSashFT()
{
    TXMLItem *types = Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("ConstrTypes"));
    // Without any construction type FT is set to 0 rather than left at its previous value.
    Form4().SetGlobalParam(QStringLiteral("FT"),
                           types->SubItemCount() == 0 ? 0 : types->SubItems(0)->NamedItem(QStringLiteral("FT"))->AsFloat());
}

void CheckShtulpConfig()
{
    TXMLItem *lines = ProductLevelItem(1, QStringLiteral("Lines"));
    for (int i = 0; i < lines->SubItemCount(); ++i) {
        TXMLItem *line = lines->SubItems(i);
        const int type = line->NamedItem(QStringLiteral("LType"))->AsInteger();
        if ((type == 1 || type == 2 || type == 11 || type == 12) &&
            line->NamedItem(QStringLiteral("CCount"))->AsInteger() != 2)
            RefuseShtulp();
    }
    const int sashes = ProductLevelItem(2, QStringLiteral("Conturs"))->SubItemCount();
    for (int i = 0; i < sashes; ++i)
        if (Keyed(2, QStringLiteral("Shtulp"), i)->AsInteger() >= 3)
            RefuseShtulp();
}

void CalcSashAssemblies(int Level)
{
    CalcState &state = Calc();
    TXMLItem *conturs = ProductLevelItem(Level, QStringLiteral("Conturs"));
    for (int i = 0; i < conturs->SubItemCount(); ++i) {
        SashRecord &s = state.SashTable[state.SashCount + 1];
        // Positive numbers for level 2, negative for level 4: the third inner contour is -3. The
        // two levels therefore never share a NOS.
        s.NOS = Level == 4 ? -(i + 1) : i + 1;
        // 16 stands for a contour that is not a sash; FillSash replaces it for the real ones. A
        // contour skipped below leaves SashCount alone, so the next contour reuses this record.
        state.LineModel.SetSashCodeByNOS(s.NOS, 16);
        const int code = Keyed(Level, QStringLiteral("SashCodes"), i)->AsInteger();
        if (!IsSashCode(code))
            continue;
        ++state.SashCount;
        FillSash(s, Level, i, code);
    }
    LinkShtulpSashes();
}

void LinkShtulpSashes()
{
    CalcState &state = Calc();
    // Pairs from an earlier call are dropped first, since the function runs once per level over
    // the full table.
    for (int a = 1; a <= state.SashCount; ++a)
        state.SashTable[a].Partner = 0;
    for (int a = 1; a <= state.SashCount; ++a)
        for (int b = a + 1; b <= state.SashCount; ++b) {
            SashRecord &sa = state.SashTable[a], &sb = state.SashTable[b];
            // Both sashes must have a shtulp value other than 0. Were three to share one LI, the
            // later match would overwrite the earlier Partner.
            if (sa.Shtulp != 0 && sb.Shtulp != 0 && sa.LI == sb.LI) {
                sa.Partner = b;
                sb.Partner = a;
            }
        }
    // The map starts as identity, so a sash without a partner maps to itself, negative numbers
    // included.
    for (int k = -CalcState::MaxSash; k <= CalcState::MaxSash; ++k)
        state.ShtulpPartnerMap[k] = k;
    for (int a = 1; a <= state.SashCount; ++a) {
        const SashRecord &s = state.SashTable[a];
        if (s.Shtulp != 1)
            continue;
        // Only the sash with value 1 is redirected; its partner still maps to itself. A value-1
        // sash that found no partner maps to 0.
        state.ShtulpPartnerMap[a] = s.Partner;
        if (s.SashCode != 1 && s.SashCode != 2 && s.SashCode != 11 && s.SashCode != 12)
            RefuseShtulp();
    }
}

int GetPaneGlassThickness(int Index)
{
    const CalcState &state = Calc();
    if (Index < 0 || Index > state.PaneCount)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: CalcPanes %s"), {QString::number(Index)});
    // Even positions of the split are sheets, odd ones the gaps between them. Characters other
    // than digits are passed over, and an empty name gives 0.
    const QStringList parts = state.CalcPanes[Index].name.split(QLatin1Char('-'));
    int total = 0;
    for (int k = 0; k < parts.size(); k += 2)
        for (const QChar c : parts.at(k))
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                total += c.unicode() - '0';
    return total;
}
