/*
 * Draws a sash's opening symbol over its contour in two passes, a wide one in the background
 * colour and then a thin black one. DrawSash filters the request, FindSides reduces the contour to
 * four boxes, and SashSymbol turns the opening code into lines between those boxes. Both passes
 * share the same boxes and flags and differ just in the pen, which is state on the surface, so
 * each pass sets it first and puts it back afterwards.
 */
#include "editor/draw/sash_drawing.h"

#include "editor/draw/zk_colors.h"
#include "editor/draw/zk_surface.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

constexpr int SolidPen = 0;
constexpr int DashDotPen = 3;
constexpr int WidePen = 3;

// Edge directions of a clockwise contour and the sides they make.
constexpr int Up = 1;
constexpr int Right = 2;
constexpr int Down = 3;
constexpr int Left = 4;

struct Box {
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
};

struct Side {
    // Stays all zero until Found is set, so it must not be used as a position before that.
    Box B;
    bool Found = false;
};

// The boxes of the left, top, right and bottom sides.
struct Sides {
    Box L, T, R, B;
};

Sides FindSides(const TXMLItem &Contur)
{
    Box all;
    GetConturBounds(&Contur, all.XMin, all.YMin, all.XMax, all.YMax, false);
    Side left, top, right, bottom;
    const int n = Contur.Count();
    for (int i = 0; i < n; ++i) {
        const TXMLItem *a = Contur.SubItems(i);
        // The modulo joins the last point back to the first, so the closing edge is classified
        // too.
        const TXMLItem *b = Contur.SubItems((i + 1) % n);
        const double x1 = Num(a, mn::X), y1 = Num(a, mn::Y);
        const double x2 = Num(b, mn::X), y2 = Num(b, mn::Y);
        Side *side = nullptr;
        switch (SegmentDirection(x1, y1, x2, y2, Num(a, mn::R))) {
        case Up:
            side = &left;
            break;
        case Right:
            side = &top;
            break;
        case Down:
            side = &right;
            break;
        case Left:
            side = &bottom;
            break;
        default:
            break;
        }
        // When several edges run in the same direction, the last one in contour order wins. Edges
        // with no matching direction leave all four sides as they were.
        if (side)
            *side = {{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, true};
    }
    const auto clipY = [](Box &box, const Side &by) {
        if (by.Found) {
            box.YMin = std::max(box.YMin, by.B.YMin);
            box.YMax = std::min(box.YMax, by.B.YMax);
        }
    };
    Sides s{left.B, top.B, right.B, bottom.B};
    // A missing side is replaced by the contour's bounds, cut to the height of the opposite side
    // if there is one. With bounds 0 to 1000 high and a right side from 200 to 900, the left box
    // also spans 200 to 900.
    if (!left.Found) {
        s.L = all;
        clipY(s.L, right);
    }
    if (!right.Found) {
        s.R = all;
        clipY(s.R, left);
    }
    if (!top.Found) {
        s.T = {all.XMin, all.YMax, all.XMax, all.YMax};
        // The bottom is still a zero box if it was not found, and clipping to it would pull XMax
        // down to 0 or below, hence the check.
        if (bottom.Found) {
            s.T.XMin = std::max(s.T.XMin, s.B.XMin);
            s.T.XMax = std::min(s.T.XMax, s.B.XMax);
        }
        s.T.YMax = std::min({s.T.YMax, s.L.YMax, s.R.YMax});
    }
    if (!bottom.Found) {
        s.B = {all.XMin, all.YMin, all.XMax, all.YMin};
        // No Found check is needed here: left, right and top are real or already replaced by now,
        // so this block has to come last.
        s.B.XMin = std::max(s.B.XMin, s.T.XMin);
        s.B.XMax = std::min(s.B.XMax, s.T.XMax);
        s.B.YMin = std::max({s.B.YMin, s.L.YMin, s.R.YMin});
    }
    return s;
}

bool IsSashCode(int Code)
{
    // Each code accepted here has at least one branch in SashSymbol::Draw. A new code has to be
    // added in both places, or it is either rejected or draws nothing.
    return Code == 1 || Code == 2 || Code == 4 || Code == 5 || Code == 6 || (Code >= 8 && Code <= 14);
}

// One pass of the symbol in the current pen.
class SashSymbol {
public:
    SashSymbol(ZkSurface &Surface, const TZkImage &Image, const Sides &S)
        : FSurface(Surface)
        , FImage(Image)
        , FS(S)
    {
    }

    void Draw(int Code, bool Invert, bool Shtulp)
    {
        // The branches are not exclusive, so combined codes add up: 9 draws the bottom wedge and a
        // side wedge, 13 the bottom wedge and an arrow, 5 both arrows on one line.
        const Box &L = FS.L, &T = FS.T, &R = FS.R, &B = FS.B;
        const double w = T.XMax - T.XMin;
        // A third of the way up the right side: from 0 to 1500 gives 500. With a width of 600 the
        // arrow barbs below reach 120 along and 60 up and down.
        const double y = R.YMin + (R.YMax - R.YMin) / 3;
        if (Code == 8 || Code == 9 || Code == 10 || Code == 13 || Code == 14)
            Wedge(B.XMin, B.YMin, (T.XMin + T.XMax) / 2, T.YMax, B.XMax, B.YMin);
        if (Code == 4)
            Wedge(T.XMin, T.YMax, (B.XMin + B.XMax) / 2, B.YMin, T.XMax, T.YMax);
        // Invert swaps the two hinge sides and nothing else; the arrow codes ignore it.
        const bool hingeLeft = Code == 1 || Code == 9;
        const bool hingeRight = Code == 2 || Code == 10;
        if ((hingeLeft && !Invert) || (hingeRight && Invert)) {
            Wedge(L.XMin, L.YMax, R.XMax, (R.YMin + R.YMax) / 2, L.XMin, L.YMin);
            // The double line goes on the side where the wedge has its apex, opposite its open
            // end.
            if (Shtulp)
                RightShtulp();
        }
        if ((hingeRight && !Invert) || (hingeLeft && Invert)) {
            Wedge(R.XMax, R.YMax, L.XMin, (L.YMin + L.YMax) / 2, R.XMax, R.YMin);
            if (Shtulp)
                LeftShtulp();
        }
        if (Code == 5 || Code == 11 || Code == 13) {
            Line(L.XMin, y, R.XMax, y);
            Line(L.XMin + w / 5, y + w / 10, L.XMin, y);
            Line(L.XMin + w / 5, y - w / 10, L.XMin, y);
            if (Shtulp)
                RightShtulp();
        }
        if (Code == 5 || Code == 12 || Code == 14) {
            Line(L.XMin, y, R.XMax, y);
            Line(R.XMax - w / 5, y + w / 10, R.XMax, y);
            Line(R.XMax - w / 5, y - w / 10, R.XMax, y);
            if (Shtulp)
                LeftShtulp();
        }
        if (Code == 6)
            Line(L.XMin + w / 5, y, R.XMax - w / 5, y);
    }

private:
    void Line(double x1, double y1, double x2, double y2, int PenWidth = 0)
    {
        FSurface.DrawLine(FImage, x1, y1, x2, y2, PenWidth);
    }
    void Wedge(double x1, double y1, double xa, double ya, double x2, double y2)
    {
        Line(x1, y1, xa, ya);
        Line(xa, ya, x2, y2);
    }
    // Two dash-dot lines at pixel distances inside a side, whatever the zoom.
    void DoubleLine(double X1, double X2, const Box &Side)
    {
        // Dividing by the scale turns pixels into model units: at 0.5, 5 pixels become 10 units.
        // CurrMST must not be zero.
        const double s = FImage.CurrMST;
        FSurface.SetPenStyle(DashDotPen);
        // Later branches of Draw rely on a solid pen, so the style is restored on leaving.
        const auto solid = qScopeGuard([this] { FSurface.SetPenStyle(SolidPen); });
        for (const double x : {X1, X2})
            Line(x, Side.YMin + 5 / s, x, Side.YMax - 5 / s, 1);
    }
    void RightShtulp() { DoubleLine(FS.R.XMax - 4 / FImage.CurrMST, FS.R.XMax - 5 / FImage.CurrMST, FS.R); }
    void LeftShtulp() { DoubleLine(FS.L.XMax + 6 / FImage.CurrMST, FS.L.XMax + 5 / FImage.CurrMST, FS.L); }

    ZkSurface &FSurface;
    const TZkImage &FImage;
    // Held by reference, so the boxes must outlive the symbol.
    const Sides &FS;
};

} // namespace

void DrawSash(ZkSurface &Surface, const TZkImage &Image, const TXMLItem &SContur, int SCode,
              int Shtulp, bool DrawS1, bool /*DrawS2*/)
{
    // Fewer than two points make no edge to build sides from.
    if (!Surface.Current() || !IsSashCode(SCode) || !DrawS1 || SContur.Count() < 2)
        return;
    const Sides sides = FindSides(SContur);
    const TXMLItem *config = Image.DConfig();
    const bool invert = Bool(config, ModelName("SashInvert"));
    // Goes through a 64-bit integer because a colour with its alpha byte set exceeds the signed
    // 32-bit range.
    const QRgb background = QRgb(qint64(Num(config, ModelName("BColor"))));
    SashSymbol symbol(Surface, Image, sides);
    // The order matters: the background pass must come first or it would cover the black lines.
    // Widths 3 and 1 leave about one pixel of background on either side of each line.
    for (const auto &[width, color] : {std::pair{WidePen, background}, std::pair{1, DrawingBlack()}}) {
        const auto thin = qScopeGuard([&] {
            Surface.SetPenWidth(1);
            Surface.SetPenStyle(SolidPen);
            Surface.SetPenColor(DrawingBlack());
        });
        Surface.SetPenWidth(width);
        Surface.SetPenStyle(SolidPen);
        Surface.SetPenColor(color);
        symbol.Draw(SCode, invert, Shtulp == 1);
    }
}
