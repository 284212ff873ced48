/*
 * Draws the small picture of a construction's openings and finds the opening under a click on it.
 * RisovSost chooses one scale for the whole picture, stores it in OpeningTypesState and has an
 * OpeningPicture draw the marks first and the outlines over them. OpeningAtPixel places the region
 * vertices with that stored scale, so it answers for the picture drawn last and needs RisovSost to
 * have run before. The same state holds the selection flags that turn an opening red.
 * DrawOpeningTypeMark knows nothing of this state and can serve other drawings through its point
 * mapping.
 */
#include "designer/classic/opening_types.h"

#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_arcs.h"
#include "designer/classic/classic_drawing_context.h"
#include "model/line_model/line_model.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

constexpr int PictureInset = 5;
// Half the side of the mark square of a shaped opening, pixels.
constexpr double ShapedMarkHalf = 20;
const QColor Red(0xFF, 0, 0);

using MarkBox = LineBox;

bool In(int Code, std::initializer_list<int> Codes)
{
    return std::find(Codes.begin(), Codes.end(), Code) != Codes.end();
}

// Draws single regions with the scale copied from the state in the constructor, so
// OpeningPictureScale has to be set before the object is made.
class OpeningPicture {
public:
    OpeningPicture(const TLineModel &Model, OpeningTypesState &State, QPainter &Painter)
        : M(Model)
        , FState(State)
        , FPainter(Painter)
        , S(State.OpeningPictureScale)
    {
    }

    void DrawMarks(int Region);
    void DrawOutline(int Region);

private:
    // Drawing units to pixels: at a scale of 0.2 the point (500, 250) lands on (105, 55).
    // OpeningAtPixel repeats this formula and has to change together with it.
    QPoint P(double X, double Y) const
    {
        return {RoundPixel(X * S) + PictureInset, RoundPixel(Y * S) + PictureInset};
    }
    MarkBox Box(int Region) const;

    const TLineModel &M;
    OpeningTypesState &FState;
    QPainter &FPainter;
    double S;
};

// The box in drawing units that the mark is fitted into: the extent of the vertices, or a square
// of fixed pixel size round their mean point.
MarkBox OpeningPicture::Box(int Region) const
{
    const RegionVertices &v = M.Regions(Region);
    // The last vertex repeats the first to close the outline, so it is left out here; counted
    // twice it would pull the centre towards itself. An empty region gives 0 and skips the
    // division below.
    const int count = std::max(int(v.size()) - 1, 0);
    double cx = 0;
    double cy = 0;
    for (int k = 0; k < count; ++k) {
        cx += v[std::size_t(k)].X;
        cy += v[std::size_t(k)].Y;
    }
    if (count > 0) {
        cx /= count;
        cy /= count;
    }
    // A chord closed by an arc: the centre moves into the arc's bulge.
    if (count == 2)
        for (int k = 0; k < count; ++k) {
            const double r = v[std::size_t(k)].R;
            if (r == 0)
                continue;
            // The shift is 20/3 drawing units for each arc, its direction set by the sign of the
            // radius and the run of the edge: with R above 0 and X rising, sX is -1 and cy grows
            // by about 6.67; with X falling it shrinks by as much.
            const double sR = r >= 0 ? 1 : -1;
            const double sX = v[std::size_t(k + 1)].X - v[std::size_t(k)].X >= 0 ? -1 : 1;
            cy -= 20 * sR * sX / 3;
        }
    const int tip = Calc().Designer().ModelTip();
    if (tip != 0 && tip != 3 && !ModelFile().Marks(Region).U90) {
        // Dividing by the scale keeps the mark 40 pixels wide in a picture of any scale: at 0.2
        // the half side is 100 units, which P turns back into 20 pixels.
        const double half = ShapedMarkHalf / S;
        return {cx - half, cy - half, cx + half, cy + half};
    }
    MarkBox box;
    for (int k = 0; k < count; ++k) {
        const RegionVertex &p = v[std::size_t(k)];
        box.MinX = k == 0 ? p.X : std::min(box.MinX, p.X);
        box.MinY = k == 0 ? p.Y : std::min(box.MinY, p.Y);
        box.MaxX = k == 0 ? p.X : std::max(box.MaxX, p.X);
        box.MaxY = k == 0 ? p.Y : std::max(box.MaxY, p.Y);
    }
    return box;
}

void OpeningPicture::DrawMarks(int Region)
{
    FPainter.setPen(QPen(FState.Selected(Region) ? Red : QColor(Qt::black), 1, Qt::DotLine));
    // One line that carries the shtulp flag and names this region in noug is enough.
    bool shtulp = false;
    for (int i = 1; i <= M.LineCount(); ++i)
        shtulp = shtulp || (M.Lines(i).shtulp && M.Lines(i).noug == Region);
    const MarkBox b = Box(Region);
    DrawOpeningTypeMark(FPainter, M.SashCodeByNOS(Region), {b.MinX, b.MinY, b.MaxX, b.MaxY}, shtulp,
                        [this](double X, double Y) { return P(X, Y); });
}

void OpeningPicture::DrawOutline(int Region)
{
    FPainter.setPen(QPen(FState.Selected(Region) ? Red : QColor(Qt::black), 2, Qt::SolidLine));
    const RegionVertices &v = M.Regions(Region);
    // Edge k runs from vertex k to k + 1 and takes its radius from vertex k; the repeated last
    // vertex closes the outline without an extra line.
    for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        const RegionVertex &a = v[k];
        const RegionVertex &b = v[k + 1];
        if (a.R != 0)
            DrawElipse(FPainter, a.X * S + PictureInset, a.Y * S + PictureInset, b.X * S + PictureInset,
                       b.Y * S + PictureInset, a.R * S);
        else
            FPainter.drawLine(P(a.X, a.Y), P(b.X, b.Y));
    }
}

} // namespace

void DrawOpeningTypeMark(QPainter &Painter, int Code, const LineBox &Box, bool Shtulp,
                         const std::function<QPoint(double X, double Y)> &P)
{
    // The tests below are not exclusive, so a combined type is built from several strokes: 9 gets
    // the wedge of 1 and the one of 8, and 5 gets both arrows.
    const auto polyline = [&](std::initializer_list<QPoint> Points) { Painter.drawPolyline(QPolygon(Points)); };
    const LineBox &b = Box;
    const double midX = (b.MinX + b.MaxX) / 2;
    const double midY = (b.MinY + b.MaxY) / 2;
    const double w = b.MaxX - b.MinX;
    // A third of the box's height above its bottom.
    const double yS = b.MinY + 2 * (b.MaxY - b.MinY) / 3;
    if (Code == 16) {
        // The cross is measured in pixels after the mapping, so it stays 20 by 20 whatever the
        // size of the box.
        const QPoint c = P(midX, midY);
        polyline({c + QPoint(-10, -10), c + QPoint(10, 10)});
        polyline({c + QPoint(-10, 10), c + QPoint(10, -10)});
    }
    if (In(Code, {1, 9})) {
        polyline({P(b.MinX, b.MinY), P(b.MaxX, midY), P(b.MinX, b.MaxY)});
        if (Shtulp)
            polyline({P(b.MaxX, b.MinY) + QPoint(-10, 10), P(b.MaxX, b.MaxY) + QPoint(-10, -10)});
    }
    if (In(Code, {5, 11, 13})) {
        polyline({P(b.MinX, yS), P(b.MaxX, yS)});
        // The head is sized by the box's width alone: with w = 100 it reaches 20 units inwards and
        // 10 units up and down from the tip.
        polyline({P(b.MinX + w / 5, yS - w / 10), P(b.MinX, yS), P(b.MinX + w / 5, yS + w / 10)});
    }
    if (In(Code, {5, 12, 14})) {
        polyline({P(b.MinX, yS), P(b.MaxX, yS)});
        polyline({P(b.MaxX - w / 5, yS - w / 10), P(b.MaxX, yS), P(b.MaxX - w / 5, yS + w / 10)});
    }
    if (In(Code, {2, 10})) {
        polyline({P(b.MaxX, b.MinY), P(b.MinX, midY), P(b.MaxX, b.MaxY)});
        if (Shtulp)
            polyline({P(b.MinX, b.MinY) + QPoint(10, 10), P(b.MinX, b.MaxY) + QPoint(10, -10)});
    }
    if (In(Code, {8, 9, 10, 13, 14}))
        polyline({P(b.MinX, b.MaxY), P(midX, b.MinY), P(b.MaxX, b.MaxY)});
    if (Code == 4)
        polyline({P(b.MinX, b.MinY), P(midX, b.MaxY), P(b.MaxX, b.MinY)});
}

bool OpeningTypesState::Selected(int Opening) const
{
    return Opening >= 0 && Opening <= MaxOpening && OpeningSelected[std::size_t(Opening)] != 0;
}

void OpeningTypesState::SetSelected(int Opening, bool On)
{
    // Numbers outside 0..MaxOpening are ignored here and read as not selected by Selected.
    if (Opening >= 0 && Opening <= MaxOpening)
        OpeningSelected[std::size_t(Opening)] = On ? 1 : 0;
}

void OpeningTypesState::ClearVidil(const TLineModel &Model)
{
    for (int i = 1; i <= Model.CConturS(); ++i)
        SetSelected(i, false);
}

OpeningTypesState &OpeningTypes()
{
    static OpeningTypesState state;
    return state;
}

void RisovSost(const TLineModel &Model, OpeningTypesState &State, QImage &Image, int Ugols)
{
    // The contours numbered CConturR to 0 set the scale. The larger of their right and lower ends
    // must fit the picture's width less both insets: 210 pixels leave 200, and an extent of 1000
    // gives a scale of 0.2.
    double extent = 0;
    for (int n = Model.CConturR(); n <= 0; ++n)
        if (const std::optional<LineBox> box = Model.GetRegionBounds(n))
            extent = std::max({extent, box->MaxX / Model.DrawScale(), box->MaxY / Model.DrawScale()});
    Image.fill(Qt::white);
    const double room = Image.width() - 2 * PictureInset;
    if (extent <= 0 || room <= 0) {
        // A scale of 0 also tells OpeningAtPixel that there is nothing to hit.
        State.OpeningPictureScale = 0;
        return;
    }
    State.OpeningPictureScale = room / extent;

    QPainter painter(&Image);
    OpeningPicture picture(Model, State, painter);
    for (int i = 1; i <= Ugols; ++i)
        picture.DrawMarks(i);
    for (int i = 1; i <= Ugols; ++i)
        picture.DrawOutline(i);
    // Neighbours share edges, so the selected outlines are drawn once more; otherwise a later
    // black outline would cover the red one.
    for (int i = 1; i <= Ugols; ++i)
        if (State.Selected(i))
            picture.DrawOutline(i);
}

int OpeningAtPixel(const TLineModel &Model, const OpeningTypesState &State, QPoint Pixel)
{
    const double s = State.OpeningPictureScale;
    if (s <= 0)
        return 0;
    int found = 0;
    for (int n = 1; n <= Model.CContur(); ++n) {
        QPolygon outline;
        for (const RegionVertex &v : Model.Regions(n))
            outline << QPoint(RoundPixel(v.X * s) + PictureInset, RoundPixel(v.Y * s) + PictureInset);
        if (outline.containsPoint(Pixel, Qt::WindingFill))
            found = n;
    }
    return found;
}
