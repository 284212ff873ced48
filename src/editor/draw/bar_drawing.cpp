/*
 * Draws one bar of the model, or one vertex marker, on a drawing surface. A bar's corners go
 * through the image's transform to whole pixels, form one closed polygon with the arc points
 * spliced in, and the joint lines of its tenons are then drawn on top. The surface's pen and fill
 * outlive a call, so the code here switches them for a special case and sets them back before
 * going on. A marker is first compared with the image's selection, which decides its colour and
 * size.
 */
#include "editor/draw/bar_drawing.h"

#include "editor/draw/zk_colors.h"
#include "editor/draw/zk_surface.h"
#include "model/geometry/arc_points.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <cmath>
#include <optional>

namespace {

// Settled joint codes that hide one of a tenon's lines.
constexpr int Butt = 2;
constexpr int Through = 4;
constexpr int DottedPen = 2;
constexpr int SolidPen = 0;
constexpr double MarkerRadius = 2;
constexpr double SelectedMarkerRadius = 5;

const ModelName FColor("FColor");
const ModelName PColor("PColor");
const ModelName Record("Record");

// The number goes through a 64-bit integer because an opaque colour such as 0xFFFFFFFF does not
// fit a signed 32-bit one.
QRgb ConfigColor(const TZkImage &Image, const ModelName &Name)
{
    return QRgb(qint64(Num(Image.DConfig(), Name)));
}

// A corner in both systems: the arc calculation works from the model point, the polygon from the
// rounded screen point. R belongs to the side that starts at this corner, and 0 means a straight
// side.
struct Corner {
    QPointF Model;
    QPointF Screen;
    double R = 0;
};

// Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
QPointF WholePixels(QPointF P)
{
    return {std::nearbyint(P.x()), std::nearbyint(P.y())};
}

// Gives no value when the bar lacks the point, which is how DrawBar recognises an end without a
// tenon.
std::optional<QPointF> TenonPoint(const TZkImage &Image, const TXMLItem &Bar, const char *Name)
{
    const TXMLItem *point = FindItem(&Bar, ModelName(Name));
    if (!point)
        return std::nullopt;
    return WholePixels(ZkSurface::ToScreen(Image, Num(point, mn::X), Num(point, mn::Y)));
}

// Holds references to the surface and the image, so it must not outlive the DrawBar call that
// creates it.
class BarPainter {
public:
    BarPainter(ZkSurface &Surface, const TZkImage &Image)
        : FSurface(Surface)
        , FImage(Image)
    {
    }

    void SetHiddenLinePen()
    {
        FSurface.SetPenStyle(DottedPen);
        FSurface.SetPenColor(ConfigColor(FImage, PColor));
    }
    void SetSolidLinePen()
    {
        FSurface.SetPenStyle(SolidPen);
        FSurface.SetPenColor(DrawingBlack());
    }
    // A visible line relies on the solid pen being set already, so that pen is restored after each
    // line; otherwise one hidden line would leave the next one dotted.
    void JointLine(QPointF A, QPointF B, bool Hidden)
    {
        if (Hidden)
            SetHiddenLinePen();
        FSurface.DrawLineR(A.x(), A.y(), B.x(), B.y(), 0);
        SetSolidLinePen();
    }
    // The arc's inner points from A to B, on the screen.
    void AddArc(QList<QPointF> &Points, const Corner &A, const Corner &B) const
    {
        // The list's size as the index puts the arc after the points collected so far; the caller
        // then appends the end corner itself.
        InsertArcPointsF(Points, int(Points.size()), A.Model.x(), A.Model.y(), B.Model.x(),
                         B.Model.y(), A.R, FImage.CurrMST, FImage.CurrMST, FImage.DeltaX,
                         FImage.DeltaY);
    }

private:
    ZkSurface &FSurface;
    const TZkImage &FImage;
};

} // namespace

void DrawBar(ZkSurface &Surface, const TZkImage &Image, const TXMLItem &Bar, int PW)
{
    if (!Surface.Current())
        return;
    const TXMLItem *points = FindItem(&Bar, mn::Points);
    // Four corners are needed for the outline; points after the fourth are not used.
    if (!points || points->Count() < 4)
        return;
    Corner q[4];
    for (int k = 0; k < 4; ++k) {
        const TXMLItem *p = points->SubItems(k);
        q[k].Model = QPointF(Num(p, mn::X), Num(p, mn::Y));
        q[k].Screen = WholePixels(ZkSurface::ToScreen(Image, q[k].Model.x(), q[k].Model.y()));
        q[k].R = Num(p, mn::R);
    }
    const TXMLItem *record = FindItem(&Bar, Record);
    const QRgb fill = ConfigColor(Image, FColor);
    const int configID = Int(&Bar, mn::ConfigID);
    BarPainter painter(Surface, Image);

    Surface.SetPenWidth(PW);
    Surface.SetPenColor(DrawingBlack());
    Surface.SetFillColor(fill);
    // The test for a positive id keeps bars with id 0 from turning black when MarkID is 0 as well.
    if (configID > 0 && configID == Int(Image.DConfig(), mn::MarkID))
        Surface.SetFillColor(DrawingBlack());
    // Comes after the mark test, so a skipped profile is red and hatched even when it is also the
    // marked one.
    if (record && Bool(record, mn::Skip)) {
        Surface.SetFillStyle(ZkBrush::bsDiagCross);
        Surface.SetFillColor(ZkRed);
    }
    // The outline runs through corners 0, 1, 2 and 3. The long sides 0 to 1 and 2 to 3 may be
    // arcs, while the ends 1 to 2 and 3 to 0 stay straight whatever radius their corners hold.
    QList<QPointF> polygon{q[0].Screen};
    if (q[0].R != 0)
        painter.AddArc(polygon, q[0], q[1]);
    polygon.append({q[1].Screen, q[2].Screen});
    if (q[2].R != 0)
        painter.AddArc(polygon, q[2], q[3]);
    polygon.append(q[3].Screen);
    Surface.DrawPolygon(polygon);

    Surface.SetFillColor(fill);
    Surface.SetFillStyle(ZkBrush::bsSolid);
    painter.SetSolidLinePen();

    const int t = Int(&Bar, mn::T1);
    const int u = Int(&Bar, mn::T2);
    const auto p4 = TenonPoint(Image, Bar, "P4");
    const auto p5 = TenonPoint(Image, Bar, "P5");
    // P5 is where the two joint lines at corner 3 meet. T1 hides at most one of them: 4 dots the
    // line from P4, 2 dots the line from corner 3, and other codes show both as solid.
    if (p4 && p5) {
        painter.JointLine(*p4, *p5, t == Through);
        painter.JointLine(q[3].Screen, *p5, t == Butt);
    }
    const auto p6 = TenonPoint(Image, Bar, "P6");
    const auto p7 = TenonPoint(Image, Bar, "P7");
    // The same at the other end, with corner 2, the points P6 and P7 and the code T2.
    if (p6 && p7) {
        painter.JointLine(*p6, *p7, u == Through);
        painter.JointLine(q[2].Screen, *p7, u == Butt);
    }
}

namespace {

// Whether the model point is one of the selection's points.
bool Selected(const TZkImage &Image, double X, double Y)
{
    // Exact comparison works for coordinates read from the same elements; a recalculated point
    // could miss by a rounding error. Another vertex at the same coordinates is highlighted too.
    const auto same = [&](const TXMLItem *item, const ModelName &XName, const ModelName &YName) {
        return item && Num(item, XName) == X && Num(item, YName) == Y;
    };
    const TXMLItem *level = Image.LevelItem(Image.Level());
    const int type = Image.SelectType();
    const int index = Image.SelectIndex();
    // Type 1 selects a contour's vertex and type 2 the edge that starts at it.
    if (type == 1 || type == 2) {
        const TXMLItem *conturs = FindItem(level, mn::Conturs);
        const int c = Image.SelectContur();
        if (!conturs || c < 0 || c >= conturs->Count())
            return false;
        const TXMLItem *contur = conturs->SubItems(c);
        const int n = contur->Count();
        if (index < 0 || index >= n)
            return false;
        // The remainder closes the contour: in one of 4 points, edge 3 ends at point 0.
        return same(contur->SubItems(index), mn::X, mn::Y)
               || (type == 2 && same(contur->SubItems((index + 1) % n), mn::X, mn::Y));
    }
    // Type 3 stands for the first end of a line, 4 for the second and 5 for both.
    if (type >= 3 && type <= 5) {
        const TXMLItem *lines = FindItem(level, mn::Lines);
        if (!lines || index < 0 || index >= lines->Count())
            return false;
        const TXMLItem *line = lines->SubItems(index);
        return ((type == 3 || type == 5) && same(line, mn::X1, mn::Y1))
               || ((type == 4 || type == 5) && same(line, mn::X2, mn::Y2));
    }
    return false;
}

} // namespace

void DrawVertex(ZkSurface &Surface, const TZkImage &Image, double X, double Y)
{
    if (!Surface.Current())
        return;
    const bool highlighted = Selected(Image, X, Y);
    // The fill colour stays as set here, and the outline takes whatever pen the caller has left on
    // the surface.
    Surface.SetFillColor(highlighted ? ZkRed : ZkWhite);
    const QPointF at = ZkSurface::ToScreen(Image, X, Y);
    Surface.DrawCircle(at.x(), at.y(), highlighted ? SelectedMarkerRadius : MarkerRadius);
}
