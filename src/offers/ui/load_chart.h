#pragma once

#include "offers/production_load.h"

#include <QWidget>

// The production load as a bar chart drawn with QPainter: one bar a day,
// its label below, its value above. A click on a bar reports its index.
class TLoadChart : public QWidget {
    Q_OBJECT
public:
    explicit TLoadChart(QWidget *parent = nullptr);

    void SetBars(const QList<LoadBar> &Bars);
    const QList<LoadBar> &Bars() const { return FBars; }
    // The bar under the point, -1 for none.
    int BarAt(const QPoint &Point) const;

Q_SIGNALS:
    void BarClicked(int Index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF PlotRect() const;
    QRectF BarRect(int Index, double Maximum) const;

    QList<LoadBar> FBars;
};
