/*
 * Draws a list of bars scaled to the largest value and turns mouse presses into bar indexes.
 * PlotRect() fixes the area of the bars, and painting and hit testing both divide its width into
 * equal slots, one per bar. Sizes are computed from the current widget size at each call, so a
 * resize needs no bookkeeping.
 */
#include "offers/ui/load_chart.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int LabelHeight = 56;
constexpr int ValueHeight = 18;
constexpr int Margin = 8;

} // namespace

TLoadChart::TLoadChart(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(160);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TLoadChart::SetBars(const QList<LoadBar> &Bars)
{
    FBars = Bars;
    update();
}

QRectF TLoadChart::PlotRect() const
{
    // A widget of 400 by 300 gives a plot 384 wide and 210 high, starting at (8, 26): 300 less 16
    // for margins, 18 for the value and 56 for the label.
    return QRectF(Margin, Margin + ValueHeight, width() - 2 * Margin, height() - 2 * Margin - ValueHeight - LabelHeight);
}

QRectF TLoadChart::BarRect(int Index, double Maximum) const
{
    const QRectF plot = PlotRect();
    // The lower bound of 1 avoids a division by zero for an empty list.
    const double slot = plot.width() / std::max<qsizetype>(1, FBars.size());
    const double value = FBars.at(Index).Value;
    // With all values at zero Maximum is 0, and the bars get no height instead of a division by
    // zero.
    const double height = Maximum > 0 ? plot.height() * value / Maximum : 0;
    // The bar takes the middle 70 percent of its slot: in a slot 100 wide it runs from 15 to 85.
    return QRectF(plot.left() + slot * Index + slot * 0.15, plot.bottom() - height, slot * 0.7, height);
}

// Only the horizontal position counts, so the gaps beside a bar, its label and the space above it
// belong to it as well.
int TLoadChart::BarAt(const QPoint &Point) const
{
    const QRectF plot = PlotRect();
    if (FBars.isEmpty() || Point.x() < plot.left() || Point.x() >= plot.right())
        return -1;
    const double slot = plot.width() / FBars.size();
    // The clamp keeps a rounding error at the right edge from giving an index past the last bar.
    return std::clamp(int((Point.x() - plot.left()) / slot), 0, int(FBars.size()) - 1);
}

void TLoadChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = PlotRect();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    double maximum = 0;
    for (const LoadBar &bar : FBars)
        maximum = std::max(maximum, bar.Value);
    const double slot = plot.width() / std::max<qsizetype>(1, FBars.size());
    for (int i = 0; i < FBars.size(); ++i) {
        const LoadBar &bar = FBars.at(i);
        const QRectF rect = BarRect(i, maximum);
        painter.setPen(bar.Color.darker(140));
        painter.setBrush(bar.Color);
        painter.drawRect(rect);
        painter.setPen(palette().color(QPalette::Text));
        if (bar.Value > 0)
            painter.drawText(QRectF(rect.left() - slot * 0.15, rect.top() - ValueHeight, slot, ValueHeight),
                             Qt::AlignCenter, QString::number(bar.Value));
        // The day's label runs upwards under its bar.
        painter.save();
        // The origin moves to the middle of the slot, 4 pixels below the axis, before the turn.
        // After it x points upwards, so the rectangle from -52 to 0 hangs below the axis and right
        // alignment puts the end of the text next to it.
        painter.translate(plot.left() + slot * (i + 0.5), plot.bottom() + 4);
        painter.rotate(-90);
        painter.drawText(QRectF(-LabelHeight + 4, -slot / 2, LabelHeight - 4, slot), Qt::AlignVCenter | Qt::AlignRight,
                         bar.Label);
        painter.restore();
    }
}

void TLoadChart::mousePressEvent(QMouseEvent *event)
{
    const int index = BarAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0)
        Q_EMIT BarClicked(index);
    QWidget::mousePressEvent(event);
}
