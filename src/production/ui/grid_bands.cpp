/*
 * Draws a row of captions above a table's column titles, each stretched over the columns of its
 * fields. The constructor ties header and scroll bar signals to a repaint, and paintEvent asks
 * BandRect for each band's span anew, so no geometry is stored that could go stale. The grid is
 * held by reference and has to outlive the painting.
 */
#include "production/ui/grid_bands.h"

#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

#include <QHeaderView>
#include <limits>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

GridBands::GridBands(DBGrid &Grid, std::vector<Band> Bands, QWidget *Parent)
    : QWidget(Parent)
    , FGrid(Grid)
    , FBands(std::move(Bands))
{
    setObjectName(QStringLiteral("GridBands"));
    setFixedHeight(fontMetrics().height() + 8);
    QHeaderView *titles = FGrid.View()->horizontalHeader();
    const auto repaint = qOverload<>(&QWidget::update);
    connect(titles, &QHeaderView::sectionResized, this, repaint);
    connect(titles, &QHeaderView::sectionMoved, this, repaint);
    connect(titles, &QHeaderView::geometriesChanged, this, repaint);
    connect(FGrid.View()->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QRect GridBands::BandRect(int Band) const
{
    const QHeaderView *titles = FGrid.View()->horizontalHeader();
    const QWidget *columns = titles->viewport();
    // The header's viewport and this widget need not be parent and child, so both are mapped to
    // the common window. With the viewport at x 30 and this widget at x 10, origin is 20.
    const int origin = columns->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    // Reversed extremes: if no field yields a shown column, left stays above right and the band
    // comes out empty before any subtraction.
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    for (const QString &field : FBands[size_t(Band)].Fields) {
        const int column = FGrid.Model()->ColumnOf(field);
        if (column < 0 || titles->isSectionHidden(column))
            continue;
        const int at = titles->sectionViewportPosition(column);
        left = std::min(left, at);
        right = std::max(right, at + titles->sectionSize(column));
    }
    if (left >= right)
        return {};
    // Clipped to the titles' viewport, as the titles themselves are.
    const QRect band(origin + left, 0, right - left, height());
    return band.intersected(QRect(origin, 0, columns->width(), height()));
}

void GridBands::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (size_t i = 0; i < FBands.size(); ++i) {
        const QRect band = BandRect(int(i));
        if (band.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = band;
        option.text = FBands[i].Caption;
        option.textAlignment = Qt::AlignCenter;
        option.orientation = Qt::Horizontal;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}
