// Bar lengths and end angles of the line bars of a level.

#include "model/zk_image.h"

#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"

#include <cmath>
#include <vector>

namespace {

// 90.1 degrees: the angle recorded where an end has no clean cut.
constexpr double NoCleanCut = 1.5725416560468910;
// A sine below this cannot carry a joint allowance.
constexpr double MinAllowanceSine = 1e-6;

struct Point {
    double X = 0;
    double Y = 0;
};

double Distance(const Point &a, const Point &b)
{
    return SegmentLength(a.X, a.Y, b.X, b.Y, 0);
}

// How far the corners of one side reach beyond the axis end, measured along
// the reference line from End towards Toward.
double Overhang(const std::vector<Point> &Corners, const Point &End, const Point &Toward)
{
    // A corner whose foot falls short of End adds nothing: with End 100 from Toward, a foot at 103
    // gives 3 and one at 98 is ignored. The largest value wins, and a side without corners gives
    // 0.
    double overhang = 0;
    const double reach = Distance(End, Toward);
    for (const Point &corner : Corners) {
        Point foot;
        PerpendicularFoot(corner.X, corner.Y, End.X, End.Y, Toward.X, Toward.Y, foot.X, foot.Y);
        if (Distance(foot, Toward) > reach)
            overhang = std::max(overhang, Distance(foot, End));
    }
    return overhang;
}

// Measures, in radians, the axis walked From to At against the edge through the two corners of
// that end. With any other number of corners there is no single edge to measure, so the angle
// stays NoCleanCut.
double CutAngle(const std::vector<Point> &Corners, const Point &From, const Point &At, int VType)
{
    double angle = NoCleanCut;
    if (Corners.size() == 2)
        angle = M_PI - TurnAngle(From.X, From.Y, At.X, At.Y, Corners[0].X, Corners[0].Y, Corners[1].X,
                                 Corners[1].Y);
    // With VType above 9, a cut within 0.01 radian (about 0.57 degrees) of square is recorded as
    // NoCleanCut too.
    if (std::abs(angle - M_PI / 2) <= 0.01 && VType > 9)
        angle = NoCleanCut;
    // Folds by half turns, because an edge has the same slope read either way: 270 degrees becomes
    // 90, while exactly 180 stays.
    while (angle > M_PI)
        angle -= M_PI;
    return angle;
}

} // namespace

// Appends one Item to LResult for each contour whose text is the index of a line, so a line
// without such a contour gives no result and one with two gives two.
void TZkImage::CalcLines(const TXMLItem *Lines, const TXMLItem *LConturs, TXMLItem *LResult)
{
    for (int i = 0; i < Lines->Count(); ++i) {
        const TXMLItem *line = Lines->SubItems(i);
        for (int p = 0; p < LConturs->Count(); ++p) {
            const TXMLItem *polygon = LConturs->SubItems(p);
            if (polygon->Text().isEmpty() || polygon->AsInteger() != i)
                continue;
            const TXMLItem *record = GetConfigRecord(line);
            TXMLItem *result = LResult->New(QStringLiteral("Item"));
            MergeValues(result, line);
            MergeValues(result, record);

            const double r = Num(line, mn::R);
            Point s0{Num(line, mn::X1), Num(line, mn::Y1)};
            Point e0{Num(line, mn::X2), Num(line, mn::Y2)};
            // MType 1 puts the end at the stored MType point instead of the line's own. s0 and e0
            // keep the raw ends, which serve below as direction references.
            Point s = Int(line, mn::MType1) == 1 ? Point{Num(line, mn::MType1X), Num(line, mn::MType1Y)}
                                                 : s0;
            Point e = Int(line, mn::MType2) == 1 ? Point{Num(line, mn::MType2X), Num(line, mn::MType2Y)}
                                                 : e0;
            // Ends run from left to right, or by rising Y where X is the same. The raw ends swap
            // along, so that s0 stays the partner of s.
            if (s.X > e.X || (SameCoord(s.X, e.X) && s.Y > e.Y)) {
                std::swap(s, e);
                std::swap(s0, e0);
            }
            if (r != 0) {
                double cx = 0;
                double cy = 0;
                // On an arc the chord gives the wrong direction at the ends, so e0 and s0 are
                // replaced by points 100 along the tangents at s and e; overhangs and cut angles
                // then refer to the tangent.
                GetArcCenter(s.X, s.Y, e.X, e.Y, -r, cx, cy);
                PolarPoint(cx, cy, s.X, s.Y, 100, -M_PI / 2, 0, 0, false, e0.X, e0.Y);
                PolarPoint(cx, cy, e.X, e.Y, 100, M_PI / 2, 0, 0, false, s0.X, s0.Y);
            }

            std::vector<Point> startSide;
            std::vector<Point> endSide;
            for (int c = 0; c < polygon->Count(); ++c) {
                // A corner belongs to the end it is nearer to; at equal distance it goes to
                // endSide.
                const Point corner{Num(polygon->SubItems(c), mn::X), Num(polygon->SubItems(c), mn::Y)};
                (Distance(corner, e) > Distance(corner, s) ? startSide : endSide).push_back(corner);
            }
            const double overhangStart = Overhang(startSide, s, e0);
            const double overhangEnd = Overhang(endSide, e, s0);
            const double a1 = CutAngle(startSide, e0, s, Int(line, mn::V1Type));
            const double a2 = CutAngle(endSide, s0, e, Int(line, mn::V2Type));

            const double allowance = Num(record, mn::PTW);
            double length = SegmentLength(s.X, s.Y, e.X, e.Y, r) + overhangStart + overhangEnd;
            for (const double angle : {a1, a2}) {
                // A slanted cut uses up more length for the same allowance: with PTW 6, a 90
                // degree cut adds 6 and a 30 degree cut adds 12.
                const double sine = std::abs(std::sin(angle));
                if (sine >= MinAllowanceSine)
                    length += allowance / sine;
                else if (allowance != 0)
                    AddWarning(QStringLiteral("{Припуск на соединение не добавлен: угол реза близок к 0}")
                               + QStringLiteral(" (%1)").arg(i + 1));
            }

            SetNum(result, mn::A1, a1 * 180 / M_PI);
            SetNum(result, mn::A2, a2 * 180 / M_PI);
            SetNum(result, mn::L, length);
            SetTxt(result, mn::ConfigID, Txt(line, mn::ConfigID));
            SetInt(result, ModelName("Index"), i);
            SetInt(result, ModelName("KU1"), int(startSide.size()));
            SetInt(result, ModelName("KU2"), int(endSide.size()));
            TXMLItem *points = Item(result, mn::Points);
            // The copied contour still carries its own name and, as text, the line index used for
            // matching, so both are replaced.
            points->CopyFrom(polygon);
            points->SetName(QStringLiteral("Points"));
            points->SetText(QString());
            SetTxt(result, mn::NOR, Txt(line, mn::NOR));
        }
    }
}
