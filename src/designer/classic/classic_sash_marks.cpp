/*
 * Draws onto the canvas how a sash opens and where its hinges and handle sit. SashMarks::Draw goes
 * through the openings, sets the outline boxes and the glass centre for one of them, and calls the
 * methods that draw the mark and the fittings, which read these shared fields. The sash code
 * chooses the wedges, the arrows and the hinged side. Positions are held in drawing units, so
 * millimetre sizes are divided by UnitK, and they become pixels only when drawn. The canvas pen is
 * shared as well, which makes the order of some calls matter.
 */
#include "calc/state/calc_state.h"
#include "designer/classic/classic_contour.h"
#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/classic_picture.h"
#include "editor/draw/zk_canvas.h"
#include "foundation/xml/xml_item.h"
#include "calc/model_file/model_file_globals.h"
#include "model/geometry/contur_geometry.h"
#include "model/line_model/line_model.h"

#include <QPointF>

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr int SolidPen = 0;
constexpr int DotPen = 2;
constexpr int DashDotPen = 3;
// Fittings, millimetres.
constexpr double HingeWidth = 15;
constexpr double HingeLength = 60;
constexpr double HingeInset = 10;
constexpr double HandleHalfWidth = 10;
constexpr double HandleHalfLength = 50;
// Half the side of the mark box of an opening that is no rectangle, pixels.
constexpr double SmallMarkHalf = 10;

bool HasMarks(int Code)
{
    return Code == 1 || Code == 2 || Code == 4 || Code == 5 || Code == 6 || (Code >= 8 && Code <= 14);
}

bool In(int Code, std::initializer_list<int> Codes)
{
    for (int c : Codes)
        if (c == Code)
            return true;
    return false;
}

// Held in drawing units with Y growing downwards, so MinY is the top edge.
struct Box {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
};

class SashMarks {
public:
    explicit SashMarks(ClassicPicture &Picture)
        : P(Picture)
        , C(Picture.Canvas)
        , M(Picture.Model)
    {
    }

    void Draw();

private:
    Box ContourBox(const QString &Name, int Opening) const;
    QPointF Pixel(double X, double Y) const;
    void Line(double X1, double Y1, double X2, double Y2);
    void Wedge(double X1, double Y1, double X2, double Y2, double X3, double Y3);
    void Rectangle(QPointF A, QPointF B);
    void DrawOpeningMark(int Opening, int Code, const Box &Glass, double yS);
    void DrawArrow(const Box &Glass, double yS, bool HeadLeft, bool HeadRight);
    void DrawSideFittings(int Code, bool Shtulp);
    void DrawEndFittings(int Code);
    bool WideWedges(int Opening) const;

    ClassicPicture &P;
    ZkCanvas &C;
    const TLineModel &M;
    Box FOuter;
    Box FProfile;
    double Fcx = 0;
    double Fcy = 0;
    double Fh = 0;
};

Box SashMarks::ContourBox(const QString &Name, int Opening) const
{
    Box box;
    GetConturBounds(ContourItem(Name + QString::number(Opening)), box.MinX, box.MinY, box.MaxX, box.MaxY, false);
    const double k = P.UnitK;
    return {box.MinX / k, box.MinY / k, box.MaxX / k, box.MaxY / k};
}

QPointF SashMarks::Pixel(double X, double Y) const
{
    return {double(P.Context.PixelX(X)), double(P.Context.PixelY(Y))};
}

void SashMarks::Line(double X1, double Y1, double X2, double Y2)
{
    C.Line(Pixel(X1, Y1), Pixel(X2, Y2));
}

void SashMarks::Wedge(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    // The second point is the tip. The side between the first and the third stays open and is the
    // hinged one: code 1 has its tip on the right and its hinges on the left.
    Line(X1, Y1, X2, Y2);
    Line(X2, Y2, X3, Y3);
}

void SashMarks::Rectangle(QPointF A, QPointF B)
{
    // Leaves a solid pen and a white fill behind, so a caller that wants dots or dashes afterwards
    // has to set them again. Pen colour and width are the caller's.
    C.SetPenStyle(SolidPen);
    C.SetFillColor(White);
    C.SetFillStyle(ZkBrush::bsSolid);
    C.Polygon({A, QPointF(B.x(), A.y()), B, QPointF(A.x(), B.y())});
}

// A sash around a pane whose glass text asks for it gets bold wedges.
bool SashMarks::WideWedges(int Opening) const
{
    const CalcState &calc = Calc();
    for (int j = 1; j <= M.CConturS(); ++j)
        if (M.FindEnclosingOpening(j) == Opening && calc.PaneCaptions[j].contains(QLatin1Char('p')))
            return true;
    return false;
}

void SashMarks::DrawArrow(const Box &Glass, double yS, bool HeadLeft, bool HeadRight)
{
    // The heads scale with the glass: at a width of 500 each stroke of a head runs 100 inwards and
    // 50 up or down.
    const double w = Glass.MaxX - Glass.MinX;
    // A white band under the dotted strokes keeps them readable on the glass.
    for (const bool band : {true, false}) {
        C.SetPenStyle(band ? SolidPen : DotPen);
        C.SetPenColor(band ? White : P.Params.OutlineColor.rgba());
        C.SetPenWidth(band ? 3 : 1);
        Line(Glass.MinX, yS, Glass.MaxX, yS);
        if (HeadLeft) {
            Line(Glass.MinX, yS, Glass.MinX + w / 5, yS - w / 10);
            Line(Glass.MinX, yS, Glass.MinX + w / 5, yS + w / 10);
        }
        if (HeadRight) {
            Line(Glass.MaxX, yS, Glass.MaxX - w / 5, yS - w / 10);
            Line(Glass.MaxX, yS, Glass.MaxX - w / 5, yS + w / 10);
        }
    }
}

void SashMarks::DrawOpeningMark(int Opening, int Code, const Box &Glass, double yS)
{
    C.SetPenStyle(DotPen);
    C.SetPenColor(P.Params.OutlineColor.rgba());
    C.SetPenWidth(WideWedges(Opening) ? 2 : 1);
    const double cx = (Glass.MinX + Glass.MaxX) / 2;
    const double cy = (Glass.MinY + Glass.MaxY) / 2;
    // A code may match several branches: 9 gets the side wedge and the one with its tip at the
    // top, 14 the latter and an arrow to the right.
    if (In(Code, {1, 9}))
        Wedge(Glass.MinX, Glass.MaxY, Glass.MaxX, cy, Glass.MinX, Glass.MinY);
    if (In(Code, {2, 10}))
        Wedge(Glass.MaxX, Glass.MinY, Glass.MinX, cy, Glass.MaxX, Glass.MaxY);
    if (In(Code, {8, 9, 10, 13, 14}))
        Wedge(Glass.MinX, Glass.MaxY, cx, Glass.MinY, Glass.MaxX, Glass.MaxY);
    if (Code == 4)
        Wedge(Glass.MinX, Glass.MinY, cx, Glass.MaxY, Glass.MaxX, Glass.MinY);
    // Arrows come after the wedges because DrawArrow sets its own pen width and would undo the
    // bold one. Code 5 calls it twice on the same line, which gives one shaft with two heads.
    if (In(Code, {5, 11, 13}))
        DrawArrow(Glass, yS, true, false);
    if (In(Code, {5, 12, 14}))
        DrawArrow(Glass, yS, false, true);
    // The hinge rectangles set no width of their own and rely on finding 1 here.
    C.SetPenWidth(1);
}

void SashMarks::DrawSideFittings(int Code, bool Shtulp)
{
    const double k = P.UnitK;
    const bool left = In(Code, {1, 9, 11, 13});
    const bool right = In(Code, {2, 10, 12, 14});
    if (!left && !right)
        return;
    C.SetPenColor(P.Params.OutlineColor.rgba());
    // On a sash 1400 mm high the hinges cover 10 to 70 mm and 1330 to 1390 mm from the top.
    const double topFrom = FOuter.MinY + HingeInset / k;
    const double topTo = topFrom + HingeLength / k;
    const double bottomFrom = FOuter.MaxY - HingeInset / k;
    const double bottomTo = bottomFrom - HingeLength / k;
    // The hinges sit just outside the sash outline: 1 pixel off its left
    // side, 2 pixels off its right side.
    const double x1 = left ? Pixel(FOuter.MinX - HingeWidth / k, 0).x() - 1 : Pixel(FOuter.MaxX + HingeWidth / k, 0).x() + 2;
    const double x2 = left ? Pixel(FOuter.MinX, 0).x() - 1 : Pixel(FOuter.MaxX, 0).x() + 2;
    Rectangle({x1, Pixel(0, topFrom).y()}, {x2, Pixel(0, topTo).y()});
    Rectangle({x1, Pixel(0, bottomFrom).y()}, {x2, Pixel(0, bottomTo).y()});

    // The handle goes on the side away from the hinges, midway between the two outlines: with
    // right edges at 640 and 700 it is centred on 670.
    const double hx = left ? (FProfile.MaxX + FOuter.MaxX) / 2 : (FProfile.MinX + FOuter.MinX) / 2;
    if (!Shtulp) {
        Rectangle(Pixel(hx - HandleHalfWidth / k, Fcy - HandleHalfLength / k),
                  Pixel(hx + HandleHalfWidth / k, Fcy + HandleHalfLength / k));
        return;
    }
    C.SetPenStyle(DashDotPen);
    C.SetPenWidth(1);
    // In place of the handle two lines a pixel apart run over the middle half of the glass height,
    // 600 long for a height of 1200.
    const QPointF from = Pixel(hx, Fcy - Fh / 4);
    const QPointF to = Pixel(hx, Fcy + Fh / 4);
    C.Line(from, to);
    C.Line(from - QPointF(1, 0), to - QPointF(1, 0));
}

// Tilting sashes of rectangular openings: hinges on one horizontal side, the
// handle across the middle of the other.
void SashMarks::DrawEndFittings(int Code)
{
    if (Code != 8 && Code != 4)
        return;
    // Code 8 has its hinges below the sash and the handle at the top, code 4 the reverse. The
    // handle lies flat here, so its half length is applied along X.
    const double k = P.UnitK;
    C.SetPenColor(P.Params.OutlineColor.rgba());
    const double a1 = FOuter.MinX + HingeInset / k;
    const double a2 = a1 + HingeLength / k;
    const double b2 = FOuter.MaxX - HingeInset / k;
    const double b1 = b2 - HingeLength / k;
    double rowFrom = 0;
    double rowTo = 0;
    double handleY = 0;
    if (Code == 8) {
        rowFrom = Pixel(0, FOuter.MaxY).y() + 2;
        rowTo = Pixel(0, FOuter.MaxY + HingeWidth / k).y() + 2;
        handleY = (FOuter.MinY + FProfile.MinY) / 2;
    } else {
        rowFrom = Pixel(0, FOuter.MinY).y() - 1;
        rowTo = Pixel(0, FOuter.MinY - HingeWidth / k).y() - 1;
        handleY = (FOuter.MaxY + FProfile.MaxY) / 2;
    }
    Rectangle({Pixel(a1, 0).x(), rowFrom}, {Pixel(a2, 0).x(), rowTo});
    Rectangle({Pixel(b1, 0).x(), rowFrom}, {Pixel(b2, 0).x(), rowTo});
    Rectangle(Pixel(Fcx - HandleHalfLength / k, handleY - HandleHalfWidth / k),
              Pixel(Fcx + HandleHalfLength / k, handleY + HandleHalfWidth / k));
}

void SashMarks::Draw()
{
    const int filter = P.Context.State.RegionFilter;
    for (int n = 1; n <= M.CContur(); ++n) {
        const int code = M.SashCodeByNOS(n);
        // A filter of 0 lets all openings through, any other value just the opening with that
        // number.
        if ((filter != 0 && filter != n) || !HasMarks(code))
            continue;
        // Set anew for each opening before a drawing method runs, since the fittings are placed by
        // these fields alone.
        FOuter = ContourBox(QStringLiteral("SashS_"), n);
        FProfile = ContourBox(QStringLiteral("SashSCC_"), n);
        Box glass = ContourBox(QStringLiteral("SashSC_"), n);
        Fcx = (glass.MinX + glass.MaxX) / 2;
        Fcy = (glass.MinY + glass.MaxY) / 2;
        Fh = glass.MaxY - glass.MinY;
        // A third of the glass height above its bottom, inside the glass
        // wherever the sash lies.
        const double yS = glass.MinY + 2 * (glass.MaxY - glass.MinY) / 3;
        bool shtulp = false;
        for (int i = 1; i <= M.LineCount(); ++i)
            shtulp = shtulp || (M.Lines(i).shtulp && M.Lines(i).noug == n);

        // DrawEndFittings is not called in this branch, because it places its hinges along the
        // level top or bottom of the bounding box.
        if (!ModelFile().Marks(n).U90) {
            DrawSideFittings(code, shtulp);
            // The mark shrinks to a square about the centre of the glass box. Dividing by the zoom
            // keeps its size on the screen: at zoom 2 the half side is 5 units, which is 10
            // pixels.
            const double half = SmallMarkHalf / P.Context.State.DrawZoom;
            glass = {Fcx - half, Fcy - half, Fcx + half, Fcy + half};
            DrawOpeningMark(n, code, glass, yS);
            continue;
        }
        DrawOpeningMark(n, code, glass, yS);
        DrawSideFittings(code, shtulp);
        DrawEndFittings(code);
    }
}

} // namespace

void DrawSashMarks(ClassicPicture &Picture)
{
    SashMarks(Picture).Draw();
}
