/*
 * Paints a small preview of a template code: frame, rows, cells, dividing lines and opening
 * symbols. The template is scaled so that its longer side fills the smaller side of the area less
 * the margins, and the rows are then painted from the top down.
 */
#include "editor/core/template_sketch.h"

#include "editor/core/model_templates.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Margin = 50;

int Nearest(double Value)
{
    return int(std::nearbyint(Value));
}

void Cross(QPainter &Painter, int X, int Y)
{
    Painter.drawLine(X - 5, Y - 5, X + 5, Y + 5);
    Painter.drawLine(X - 5, Y + 5, X + 5, Y - 5);
}

void Polyline(QPainter &Painter, QPoint A, QPoint B, QPoint C)
{
    const QPoint points[] = {A, B, C};
    Painter.drawPolyline(points, 3);
}

// The opening symbol of a sash code inside a cell.
void OpeningSymbol(QPainter &Painter, int Code, int X1, int X2, int YTop, int YBottom)
{
    const int xMid = (X1 + X2) / 2;
    const int yMid = (YTop + YBottom) / 2;
    const auto is = [Code](std::initializer_list<int> Codes) {
        return std::find(Codes.begin(), Codes.end(), Code) != Codes.end();
    };
    // The groups overlap on purpose of drawing: code 9 gets both a side triangle and one pointing
    // up, code 1 only the side one. A code in no group, such as 16, draws nothing.
    if (is({1, 9, 11, 13}))
        Polyline(Painter, {X1, YTop}, {X2, yMid}, {X1, YBottom});
    if (is({2, 10, 12, 14}))
        Polyline(Painter, {X2, YTop}, {X1, yMid}, {X2, YBottom});
    if (is({8, 9, 10, 13, 14}))
        Polyline(Painter, {X1, YBottom}, {xMid, YTop}, {X2, YBottom});
    if (Code == 4)
        Polyline(Painter, {X1, YTop}, {xMid, YBottom}, {X2, YTop});
}

} // namespace

QImage DrawModelTemplate(QSize Area, const QString &Code)
{
    ModelTemplate data;
    // A code that does not parse gives a null image.
    if (!ModelTemplateToData(Code, data))
        return {};
    double H = 0;
    for (int row = 0; row < data.Rows; ++row)
        H += TemplateRowHeights[std::size_t(row)];
    const double W = double(data.MaxCells) * TemplateCellWidth;
    // An area of 500 x 400 leaves s = 300. A template twice as high as wide then becomes 150 x 300
    // in an image of 250 x 400. Areas too small for the margins give 0, not a negative size.
    const int s = std::max(0, std::min(Area.width(), Area.height()) - 2 * Margin);
    const int w = W > H ? s : Nearest(s * W / H);
    const int h = W > H ? Nearest(s * H / W) : s;

    QImage image(w + 2 * Margin, h + 2 * Margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen solid(Qt::black, 2);
    const QPen thin(Qt::black, 1);
    const QPen dotted(Qt::black, 1, Qt::DotLine);
    painter.setPen(solid);
    painter.drawRect(Margin, Margin, w, h);

    double acc = 0;
    for (int k = 1; k <= data.Rows; ++k) {
        // Both edges come from the running sum, not from rounded row heights, so neighbouring rows
        // share the same pixel and the last one ends on the frame.
        const int yTop = Nearest(acc / H * h) + Margin;
        // The heights are stored from the bottom row up, while k counts from the top.
        acc += TemplateRowHeights[std::size_t(data.Rows - k)];
        const int yBottom = Nearest(acc / H * h) + Margin;
        painter.setPen(solid);
        painter.drawLine(Margin, yBottom, w + Margin, yBottom);

        const int n = data.RowCells[std::size_t(k)];
        for (int t = 1; t <= n; ++t) {
            const int p = data.RowStart[std::size_t(k)] + t;
            const int code = data.Codes[std::size_t(p)];
            const bool impost = data.Flags[std::size_t(p)];
            const int x1 = Nearest(double(w) / n * (t - 1)) + Margin;
            const int x2 = Nearest(double(w) / n * t) + Margin;
            // Two thirds down is one third up from the row's lower edge, where GenerateTemplate
            // puts the dividing line. A row from 50 to 150 gives 50 + 33 * 2 = 116.
            const int yImpost = yTop + (yBottom - yTop) / 3 * 2;
            painter.setPen(solid);
            painter.drawLine(x2, yTop, x2, yBottom);
            if (impost)
                painter.drawLine(x1, yImpost, x2, yImpost);
            painter.setPen(thin);
            const int xMid = (x1 + x2) / 2;
            // A divided fixed cell has two panes, so each gets its own cross.
            if (code == 16 && impost) {
                Cross(painter, xMid, (yTop + yImpost) / 2);
                Cross(painter, xMid, (yImpost + yBottom) / 2);
            } else if (code == 16) {
                Cross(painter, xMid, (yTop + yBottom) / 2);
            }
            painter.setPen(dotted);
            OpeningSymbol(painter, code, x1, x2, yTop, yBottom);
        }
    }
    return image;
}
