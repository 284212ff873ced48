/*
 * Lays a classic contour into an auxiliary graphic model and stores what that model computes as
 * named items of a document. The calls build on each other: a reset, the vertices on levels 0 and
 * 1, the inner contour read from level 2, then the bars drawn from that same level. The model and
 * the document are function statics and carry the state between calls, so a new contour needs a
 * new reset. Y and the sign of the radius are turned over when vertices go in and turned back when
 * the inner contour comes out.
 */
#include "designer/classic/classic_contour.h"

#include "designer/classic/classic_drawing_context.h"
#include "editor/draw/zk_canvas.h"
#include "editor/draw/zk_draw_view.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/geometry/arc_points.h"
#include "model/geometry/contur_geometry.h"
#include "model/line_model/line_model.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QList>
#include <QPointF>

#include <numbers>
#include <vector>

namespace {

// The editor's drawing half without a canvas: nothing to align or ask.
class ContourView final : public ZkDrawView {
public:
    void MakeAlign(TZkImage & /*Image*/) override {}
    void EditLineProperties(TZkImage & /*Image*/, bool /*ShowF*/) override {}
    void EditBarProperties(TZkImage & /*Image*/) override {}
};

const ModelName VertexKey("Item");
const ModelName KeyW("W");
const ModelName KeyW2("W2");
const ModelName KeyW20("W20");
const ModelName KeyMark("Mark");
const ModelName KeyTContur("TContur");
const ModelName KeyLowerX("x");
const ModelName KeyLowerY("y");
const ModelName KeyLowerR("r");
const ModelName KeyLowerA("a");

// Joint codes the bars may take at a corner: all of them.
constexpr int AnyJoint = 15;
constexpr double JointWidth = 20;

// Makes an empty contour when the level has none, so callers can add to it or loop over it without
// a check.
TXMLItem *FirstContur(int Level)
{
    TXMLItem *conturs = Item(ContourImage().LevelItem(Level), mn::Conturs);
    return conturs->SubItemCount() > 0 ? conturs->SubItems(0) : conturs->New(VertexKey.Name);
}

// Without a model the height is 0 and the Y flip becomes a plain change of sign.
double HeightOf(const ClassicDrawingContext &Context)
{
    return Context.Model ? Context.Model->YG() : 0;
}

LinePoint PointOf(const TXMLItem *Vertex)
{
    return {Num(Vertex, KeyLowerX), Num(Vertex, KeyLowerY)};
}

} // namespace

TECXMLParser &ContourDoc()
{
    static TECXMLParser document;
    return document;
}

TXMLItem *ContourItem(const QString &Name)
{
    return ContourDoc().Root()->NamedItem(Name);
}

TZkImage &ContourImage()
{
    // The view is declared before the image, so it is built first and destroyed last; the image
    // holds a pointer to it.
    struct ContourModel {
        ContourView View;
        TZkImage Image;
        ContourModel() { Image.SetView(&View); }
    };
    static ContourModel model;
    return model.Image;
}

void ResetContourImage()
{
    TZkImage &image = ContourImage();
    image.Root()->Clear();
    image.ClearDesigner();
    image.SetLevel(0);
    for (int level : {0, 1})
        Item(image.LevelItem(level), mn::Conturs)->New(VertexKey.Name);
}

void AddContourVertex(const ClassicDrawingContext &Context, bool Mark, double X, double Y, double R, int ConfigID,
                      double W, double WR)
{
    const double unitK = Context.UnitK();
    TXMLItem *vertex = FirstContur(0)->New(VertexKey.Name);
    SetNum(vertex, mn::X, X * unitK);
    // With a height of 1500, Y 20 and UnitK 10 the vertex gets 1500 - 200 = 1300. Mirroring Y also
    // reverses the sense of arcs, hence the negated radius.
    SetNum(vertex, mn::Y, HeightOf(Context) - Y * unitK);
    SetNum(vertex, mn::R, -R * unitK);
    SetInt(vertex, mn::ConfigID, ConfigID);

    // The record is found by its number, so vertices with the same ConfigID share one and the last
    // call sets its values.
    TXMLItem *record = ContourImage().PParams()->NamedItem(QStringLiteral("C") + QString::number(ConfigID));
    SetInt(record, mn::TT, AnyJoint);
    SetNum(record, KeyW, W);
    SetNum(record, mn::WR, WR);
    SetNum(record, KeyW20, JointWidth);
    SetBool(record, KeyMark, Mark);
    // Copied after all fields are set, so level 1 gets the complete vertex.
    AppendCopy(FirstContur(1), vertex);
}

void BuildInnerContour(const ClassicDrawingContext &Context, const QString &Name, double Offset, double Width)
{
    TZkImage &image = ContourImage();
    TXMLItem *records = image.PParams();
    for (int i = 0; i < records->SubItemCount(); ++i) {
        TXMLItem *record = records->SubItems(i);
        // The sum goes into W2 and W stays as laid. Another call with a different Offset therefore
        // starts from W again: 40 with 15 gives 55, then with 10 gives 50.
        SetNum(record, KeyW2, Num(record, KeyW) + Offset);
    }
    TXMLItem *target = ContourItem(Name);
    EmptyItem(target);
    // The update starts from level 0, where the contour was laid; its result is then read on level
    // 2.
    image.SetLevel(0);
    image.UpdateDrawing(true);
    image.SetLevel(2);

    const double height = HeightOf(Context);
    const TXMLItem *inner = FirstContur(2);
    for (int i = 0; i < inner->SubItemCount(); ++i) {
        const TXMLItem *v = CyclicSubItem(inner, i);
        TXMLItem *out = target->New(VertexKey.Name);
        SetNum(out, KeyLowerX, Num(v, mn::X));
        SetNum(out, KeyLowerY, height - Num(v, mn::Y));
        SetNum(out, KeyLowerR, -Num(v, mn::R));
    }

    // The joints below work in drawing units, the contour is in millimetres.
    const double width = Width * Context.UnitK();
    const TLineModel *model = Context.Model;
    const int count = target->SubItemCount();
    // Works out the corner value from the directions in which the edges meet. The neighbours wrap
    // round, so the first vertex uses the last one. Only the corner value is written, so later
    // vertices still read unchanged points and radii.
    for (int i = 0; i < count; ++i) {
        TXMLItem *vertex = target->SubItems(i);
        LinePoint p0 = PointOf(CyclicSubItem(target, i - 1));
        const LinePoint p1 = PointOf(vertex);
        LinePoint p2 = PointOf(CyclicSubItem(target, i + 1));
        const double ri = Num(vertex, KeyLowerR);
        const double rp = Num(CyclicSubItem(target, i - 1), KeyLowerR);
        constexpr double Pi = std::numbers::pi;
        // ri belongs to the outgoing edge and rp to the incoming one. Two arcs replace both
        // neighbour points, a single arc replaces the one on its own side and needs the model, and
        // two straight edges keep both.
        if (ri != 0 && rp != 0)
            p2 = PointAtAngle(ArcCenter(p1, p2, ri), p1, -ri, Pi / 2);
        if (ri != 0 && rp == 0 && model)
            p2 = model->CalcArcJointPoint(p0, p1, p2, ri, width, width).Point;
        if (rp != 0 && ri != 0)
            p0 = PointAtAngle(ArcCenter(p0, p1, rp), p1, -rp, -Pi / 2);
        if (rp != 0 && ri == 0 && model)
            p0 = model->CalcArcJointPointRev(p0, p1, p2, rp, width, width).Point;
        // LineAngle is in degrees, the result in radians. An angle of 0 gives half of pi, 90 gives
        // three quarters of pi and -90 a quarter.
        SetNum(vertex, KeyLowerA, (LineAngle(p0, p1, p1, p2) * Pi / 180 + Pi) / 2);
    }
}

// Needs the level 2 contour that BuildInnerContour leaves. The scratch item is shared by all
// calls, so it is emptied along with the result.
void BuildContourBars(const QString &Name, const QString &WidthKey)
{
    TXMLItem *result = ContourItem(Name);
    TXMLItem *scratch = ContourItem(KeyTContur.Name);
    EmptyItem(result);
    EmptyItem(scratch);
    TXMLItem *contur = FirstContur(2);
    // Numbers the edges from 1 in contour order, replacing the ConfigID they had.
    for (int i = 0; i < contur->SubItemCount(); ++i)
        SetInt(contur->SubItems(i), mn::ConfigID, i + 1);
    ContourImage().DrawContur(false, 0, contur, scratch, WidthKey, QString(), result, nullptr, 1);
}

void DrawPiecePolygon(const ClassicDrawingContext &Context, ZkCanvas &Canvas, const TXMLItem &Points, bool FromEditor,
                      int YFactor)
{
    const ModelName &keyX = FromEditor ? mn::X : KeyLowerX;
    const ModelName &keyY = FromEditor ? mn::Y : KeyLowerY;
    const ModelName &keyR = FromEditor ? mn::R : KeyLowerR;
    const int count = Points.SubItemCount();
    if (count == 0)
        return;
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const TXMLItem *v = Points.SubItems(i);
        points << QPointF(float(Num(v, keyX)), float(Num(v, keyY)));
    }
    // From the end, so that the places of the vertices still to come hold.
    for (int i = count - 1; i >= 0; --i) {
        const double r = Num(Points.SubItems(i), keyR);
        if (r == 0)
            continue;
        const QPointF a = points[i];
        // The last edge closes to the first vertex. That one is still at place 0, since points are
        // inserted at place 1 or later.
        const QPointF b = i + 1 < count ? points[i + 1] : points[0];
        InsertArcPointsF(points, i + 1, a.x(), a.y(), b.x(), b.y(), r, YFactor, 1, 0, 0);
    }
    const double unitK = Context.UnitK();
    const double zoom = Context.State.DrawZoom;
    const double height = HeightOf(Context);
    QList<QPointF> pixels;
    pixels.reserve(points.size());
    for (const QPointF &p : points) {
        // Bar points have Y up and are flipped; document contours already run down. With height
        // 1500, y 1300, UnitK 10, zoom 3 and origin 5 a bar point lands at 200 / 10 * 3 + 5 = 65.
        const double y = FromEditor ? height - p.y() : p.y();
        pixels << QPointF(RoundPixel(p.x() / unitK * zoom + Context.State.DrawOriginX),
                          RoundPixel(y / unitK * zoom + Context.State.DrawOriginY));
    }
    Canvas.Polygon(pixels);
}
