// Offset lines: the two sides of every bar, clipped at what they meet.

#include "model/zk_image.h"

#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"

#include <cmath>
#include <vector>

namespace {

struct Segment {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    double R = 0;
    int T = 0;
    QString VConfigID;
};

// The nearest crossing on one side of the moved line's middle.
struct Crossing {
    bool Found = false;
    double X = 0;
    double Y = 0;
    double Distance = 0;
    int Index = 0;
    int T = 0;
    double R = 0;
};

// Lists the items of Lines as segments, kept beside the tree while one
// GetLines runs so that the clip loops do not re-read the tree.
class OffsetLineBuilder {
public:
    explicit OffsetLineBuilder(TXMLItem *lines)
        : FLines(lines)
    {
        for (int i = 0; i < lines->Count(); ++i) {
            const TXMLItem *item = lines->SubItems(i);
            FSegments.push_back({Num(item, mn::X1), Num(item, mn::Y1), Num(item, mn::X2),
                                 Num(item, mn::Y2), Num(item, mn::R), Int(item, mn::T),
                                 Txt(item, mn::VConfigID)});
        }
    }

    void AddConturEdges(const TXMLItem *Conturs)
    {
        for (int c = 0; c < Conturs->Count(); ++c) {
            const TXMLItem *contur = Conturs->SubItems(c);
            const int n = contur->Count();
            for (int v = 0; v < n; ++v) {
                const TXMLItem *a = contur->SubItems(v);
                const TXMLItem *b = contur->SubItems((v + 1) % n);
                TXMLItem *item = FLines->New(QStringLiteral("Item"));
                Segment s{Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), Num(a, mn::R), 0,
                          Txt(a, mn::VConfigID)};
                SetNum(item, mn::X1, s.X1);
                SetNum(item, mn::Y1, s.Y1);
                SetNum(item, mn::X2, s.X2);
                SetNum(item, mn::Y2, s.Y2);
                SetNum(item, mn::R, s.R);
                SetInt(item, mn::T, 0);
                SetInt(item, mn::INDEX, v);
                SetInt(item, mn::CINDEX, c);
                SetTxt(item, mn::VConfigID, s.VConfigID);
                SetTxt(item, mn::NOR, Txt(a, mn::NOR));
                FSegments.push_back(s);
            }
        }
    }

    // Clips the moved line (S, E, R') at the nearest crossings on each side of
    // its middle and appends it; with Upd the source line takes the clip.
    bool AddOffsetLine(TXMLItem *Source, int SourceIndex, double SX, double SY, double EX, double EY,
                       double R, bool Upd)
    {
        Crossing start;
        Crossing end;
        const double cx = (SX + EX) / 2;
        const double cy = (SY + EY) / 2;
        double dx = 0;
        double dy = 0;
        PolarPoint(SX, SY, cx, cy, 10, M_PI / 2, cx, cy, true, dx, dy);
        const auto keep = [&](int k, const Segment &item, double x, double y) {
            Crossing &side = PointSideOfLine(cx, cy, dx, dy, x, y) >= 0 ? start : end;
            const double distance = SegmentLength(cx, cy, x, y, 0);
            if (!side.Found || distance < side.Distance)
                side = {true, x, y, distance, k, item.T, item.R};
        };
        for (int k = 0; k < int(FSegments.size()); ++k) {
            const Segment &item = FSegments[std::size_t(k)];
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!SegmentsIntersection(SX, SY, EX, EY, R, item.X1, item.Y1, item.X2, item.Y2, item.R,
                                      false, true, x1, y1, x2, y2))
                continue;
            keep(k, item, x1, y1);
            keep(k, item, x2, y2);
        }
        if (!start.Found || !end.Found)
            return false;
        for (const Segment &item : FSegments) {
            if (!SameCoord(item.R, R))
                continue;
            const bool forward = SameCoord(item.X1, start.X) && SameCoord(item.Y1, start.Y)
                                 && SameCoord(item.X2, end.X) && SameCoord(item.Y2, end.Y);
            const bool backward = SameCoord(item.X1, end.X) && SameCoord(item.Y1, end.Y)
                                  && SameCoord(item.X2, start.X) && SameCoord(item.Y2, start.Y);
            if (forward || backward)
                return false;
        }
        TXMLItem *item = FLines->New(QStringLiteral("Item"));
        SetNum(item, mn::X1, start.X);
        SetNum(item, mn::Y1, start.Y);
        SetNum(item, mn::X2, end.X);
        SetNum(item, mn::Y2, end.Y);
        SetNum(item, mn::R, R);
        SetInt(item, mn::T, 1);
        SetInt(item, mn::INDEX, SourceIndex);
        SetInt(item, mn::V1, start.Index);
        SetInt(item, mn::T1, start.T);
        SetInt(item, mn::V2, end.Index);
        SetInt(item, mn::T2, end.T);
        const QString configId = Txt(Source, mn::ConfigID);
        SetTxt(item, mn::VConfigID, configId);
        SetTxt(item, mn::NOR, Txt(Source, mn::NOR));
        FSegments.push_back({start.X, start.Y, end.X, end.Y, R, 1, configId});
        if (Upd) {
            const Segment &s1 = FSegments[std::size_t(start.Index)];
            const Segment &s2 = FSegments[std::size_t(end.Index)];
            SetNum(Source, mn::X1, start.X);
            SetNum(Source, mn::Y1, start.Y);
            SetNum(Source, mn::X2, end.X);
            SetNum(Source, mn::Y2, end.Y);
            SetInt(Source, mn::V1, start.Index);
            SetTxt(Source, mn::V1Config, s1.VConfigID);
            SetInt(Source, mn::V1Type, SegmentDirection(s1.X1, s1.Y1, s1.X2, s1.Y2, s1.R));
            SetInt(Source, mn::T1, start.T);
            SetNum(Source, mn::LR1, start.R);
            SetInt(Source, mn::V2, end.Index);
            SetTxt(Source, mn::V2Config, s2.VConfigID);
            SetInt(Source, mn::V2Type, SegmentDirection(s2.X1, s2.Y1, s2.X2, s2.Y2, s2.R));
            SetInt(Source, mn::T2, end.T);
            SetNum(Source, mn::LR2, end.R);
        }
        SetInt(FLines->SubItems(start.Index), mn::EC, 1);
        SetInt(FLines->SubItems(end.Index), mn::EC, 1);
        return true;
    }

    void RemoveLast()
    {
        FLines->Delete(FLines->Count() - 1);
        FSegments.pop_back();
    }

private:
    TXMLItem *FLines;
    std::vector<Segment> FSegments;
};

} // namespace

void TZkImage::GetLines(const TXMLItem *Conturs, TXMLItem *GLines, TXMLItem *Lines, const QString &SN,
                        bool UL)
{
    OffsetLineBuilder builder(Lines);
    if (Conturs)
        builder.AddConturEdges(Conturs);
    if (!GLines)
        return;
    for (int l = 0; l < GLines->Count(); ++l) {
        TXMLItem *line = GLines->SubItems(l);
        const double xn = Num(line, mn::XN), yn = Num(line, mn::YN);
        const double xk = Num(line, mn::XK), yk = Num(line, mn::YK);
        const double r = Num(line, mn::R);
        double mx = 0;
        double my = 0;
        GetArcMidPoint(xn, yn, xk, yk, r, mx, my);
        if (Conturs && FindConturAtPoint(Conturs, mx, my) < 0)
            continue;
        if (UL && builder.AddOffsetLine(line, l, xn, yn, xk, yk, r, true))
            builder.RemoveLast();

        const TXMLItem *record = GetConfigRecord(line);
        const int alType = Int(line, mn::AlType);
        const int alMode = Int(line, mn::AlMode);
        const int alPos = Int(line, mn::AlPos);
        const double width = Num(record, SN);
        const bool roundWidth = FRoundLineW && alType == 0 && width > 1;

        double w = roundWidth ? std::floor(width) : width;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, nr = 0, mx2 = 0, my2 = 0;
        OffsetSegment(xn, yn, xk, yk, r, w, x1, y1, x2, y2, nr);
        GetArcMidPoint(x1, y1, x2, y2, nr, mx2, my2);
        if (w == 0 || !CheckAlignPointOFLine(mx2, my2, mx, my, alType, alMode, alPos))
            builder.AddOffsetLine(line, l, x1, y1, x2, y2, nr, false);
        if (width == 0)
            continue;
        w = roundWidth ? std::ceil(width) : width;
        OffsetSegment(xn, yn, xk, yk, r, -w, x1, y1, x2, y2, nr);
        GetArcMidPoint(x1, y1, x2, y2, nr, mx2, my2);
        if (!CheckAlignPointOFLine(mx2, my2, mx, my, alType, alMode, alPos))
            builder.AddOffsetLine(line, l, x1, y1, x2, y2, nr, false);
    }
}
