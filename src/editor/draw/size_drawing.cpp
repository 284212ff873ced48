/*
 * Draws one dimension: extension lines, arrows and a centred label, with the label red when the
 * selection touches one of its ends. DrawSize works in screen pixels, appends a record to the
 * level's Sizes and hands that record to PrintSizeRec, so the label is painted purely from stored
 * values. The selection is projected to the screen with the rounding DrawSizeChains uses, which
 * lets the two be compared. Pen, fill and font are set on the surface before the text is measured,
 * since the label's width fixes both the gap in the line and the anchor.
 */
#include "editor/draw/size_drawing.h"

#include "editor/draw/zk_colors.h"
#include "editor/draw/zk_surface.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QLineF>
#include <QScopeGuard>

#include <cmath>
#include <vector>

namespace {

constexpr double ArrowLength = 10;
constexpr double ArrowSpread = M_PI / 20;

const ModelName Sizes("Sizes");
const ModelName FontSizes("FontSizes");
const ModelName XMT("XMT");
const ModelName YMT("YMT");
const ModelName FA("FA");
const ModelName TEXT("TEXT");

// The selection's points on the screen, products rounded first.
std::vector<QPointF> SelectionPoints(const TZkImage &Image)
{
    std::vector<QPointF> model;
    const TXMLItem *level = Image.LevelItem(Image.Level());
    const int type = Image.SelectType();
    const int index = Image.SelectIndex();
    const auto add = [&](const TXMLItem *item, const ModelName &X, const ModelName &Y) {
        model.emplace_back(Num(item, X), Num(item, Y));
    };
    // Type 1 gives one vertex, type 2 the edge from that vertex to the next, wrapping round: index
    // 3 of 4 gives vertices 3 and 0. A stale index yields no points.
    if (type == 1 || type == 2) {
        const TXMLItem *conturs = FindItem(level, mn::Conturs);
        const int c = Image.SelectContur();
        if (conturs && c >= 0 && c < conturs->Count()) {
            const TXMLItem *contur = conturs->SubItems(c);
            const int n = contur->Count();
            if (index >= 0 && index < n) {
                add(contur->SubItems(index), mn::X, mn::Y);
                if (type == 2)
                    add(contur->SubItems((index + 1) % n), mn::X, mn::Y);
            }
        }
    } else if (type == 5) {
        const TXMLItem *lines = FindItem(level, mn::Lines);
        if (lines && index >= 0 && index < lines->Count()) {
            add(lines->SubItems(index), mn::X1, mn::Y1);
            add(lines->SubItems(index), mn::X2, mn::Y2);
        }
    }
    std::vector<QPointF> screen;
    // The offset is added after rounding: X 1001 at scale 0.25 with DeltaX 40 gives 250 + 40 =
    // 290.
    for (const QPointF &p : model)
        screen.emplace_back(std::nearbyint(p.x() * Image.CurrMST) + Image.DeltaX,
                            Image.DeltaY - std::nearbyint(p.y() * Image.CurrMST));
    return screen;
}

// Only the coordinate along the size is compared, because the size stands at the picture's side
// and not at the selected point. A slanted size is never highlighted.
bool Highlighted(const TZkImage &Image, double x1, double y1, double x2, double y2)
{
    const bool horizontal = SameCoord(y1, y2);
    const bool vertical = SameCoord(x1, x2);
    for (const QPointF &p : SelectionPoints(Image)) {
        if (horizontal && (SameCoord(p.x(), x1) || SameCoord(p.x(), x2)))
            return true;
        if (vertical && (SameCoord(p.y(), y1) || SameCoord(p.y(), y2)))
            return true;
    }
    return false;
}

// The point Length from From towards To; From itself when they coincide.
QPointF Towards(QPointF From, QPointF To, double Length)
{
    const QLineF line(From, To);
    if (line.length() == 0)
        return From;
    return From + (To - From) * (Length / line.length());
}

// Two strokes from Tip, ArrowSpread either side of the direction to Back.
void Arrow(ZkSurface &Surface, QPointF Tip, QPointF Back)
{
    const double angle = std::atan2(Back.y() - Tip.y(), Back.x() - Tip.x());
    for (const double turn : {ArrowSpread, -ArrowSpread}) {
        const QPointF end(Tip.x() + ArrowLength * std::cos(angle + turn),
                          Tip.y() + ArrowLength * std::sin(angle + turn));
        Surface.DrawLineR(Tip.x(), Tip.y(), end.x(), end.y(), 0);
    }
}

} // namespace

TXMLItem *DrawSize(ZkSurface &Surface, TZkImage &Image, double x1, double y1, double x2, double y2,
                   double l, double d, const QString &DSC, bool DrawArraws, int FS)
{
    if (!Surface.Current())
        return nullptr;
    // Runs on every later return, so a red label does not colour text drawn afterwards.
    const auto blackFont = qScopeGuard([&] { Surface.SetFontColor(DrawingBlack()); });
    Surface.SetPenWidth(1);
    Surface.SetPenColor(DrawingBlack());
    Surface.SetFillColor(ZkWhite);
    Surface.SetFontColor(DrawingBlack());
    if (Highlighted(Image, x1, y1, x2, y2))
        Surface.SetFontColor(ZkRed);
    Surface.SetFontSize(FS != 0 ? FS : Int(Image.DConfig(), FontSizes));
    // + 0.0 turns a rounded -0 into 0.
    const QString text = DSC.isEmpty() ? QString::number(std::nearbyint(l) + 0.0, 'f', 0) : DSC;
    const double w = Surface.TextWidth(text);
    const double h = Surface.TextHeight(text);

    const QPointF p1(x1, y1);
    const QPointF p2(x2, y2);
    const double length = QLineF(p1, p2).length();
    // The shift is perpendicular to the segment: from (0,100) to (200,100) with d 20 it is
    // (0,-20), upwards on the screen. Coinciding ends keep a zero shift and avoid the division.
    QPointF shift;
    if (length > 0)
        shift = QPointF(y2 - y1, x1 - x2) * (d / length);
    const QPointF a1 = p1 + shift;
    const QPointF a2 = p2 + shift;
    const QPointF m = (a1 + a2) / 2;
    if (DrawArraws) {
        // The line stops half a label width either side of the middle. Towards does not clamp, so
        // a label wider than the size sends both strokes outwards past the arrow tips.
        const QPointF g1 = Towards(m, a1, w / 2);
        const QPointF g2 = Towards(m, a2, w / 2);
        Surface.DrawLineR(x1, y1, a1.x(), a1.y(), 0);
        Surface.DrawLineR(a1.x(), a1.y(), g1.x(), g1.y(), 0);
        Surface.DrawLineR(g2.x(), g2.y(), a2.x(), a2.y(), 0);
        Surface.DrawLineR(a2.x(), a2.y(), x2, y2, 0);
        Arrow(Surface, a2, a1);
        Arrow(Surface, a1, a2);
    }

    // The counter-clockwise direction of A1 -> A2, so that the label runs along its line.
    double a = 180 - TurnAngle(a1.x(), a1.y(), a2.x(), a2.y(), 0, 0, 1, 0) * 180 / M_PI;
    // An infinite angle would keep the loops below from ending. They bring the angle into (-90,
    // 90], so text is never upside down: 180 becomes 0 and -90 becomes 90.
    if (!std::isfinite(a))
        a = 0;
    while (a > 90)
        a -= 180;
    while (a <= -90)
        a += 180;
    const double radians = a * M_PI / 180;

    TXMLItem *rec = Item(Image.LevelItem(Image.Level()), Sizes)->New(QStringLiteral("Item"));
    SetNum(rec, mn::X, m.x());
    SetNum(rec, mn::Y, m.y());
    SetNum(rec, mn::L, l);
    // The anchor is the middle less half the rotated text box: at 0 degrees (-w/2, -h/2), at 90
    // degrees (-h/2, +w/2).
    SetNum(rec, XMT, m.x() - (w * std::cos(radians) + h * std::sin(radians)) / 2);
    SetNum(rec, YMT, m.y() - (-w * std::sin(radians) + h * std::cos(radians)) / 2);
    SetNum(rec, FA, a);
    SetTxt(rec, TEXT, text);
    PrintSizeRec(Surface, *rec);
    return rec;
}

// Font size and colour are not in the record, so the caller must set them on the surface first.
void PrintSizeRec(ZkSurface &Surface, const TXMLItem &Rec)
{
    Surface.DrawCenteredText(Num(&Rec, XMT), Num(&Rec, YMT), Num(&Rec, mn::X), Num(&Rec, mn::Y),
                             Num(&Rec, FA), Txt(&Rec, TEXT), false);
}
