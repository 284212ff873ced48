#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class DBGrid;

// The band row over a grid's titles: each band's caption spans the columns
// of its fields that show, following their widths, order and the scrolling.
// A band none of whose columns shows is not drawn.
class GridBands : public QWidget {
public:
    struct Band {
        QString Caption;
        QStringList Fields;
    };

    GridBands(DBGrid &Grid, std::vector<Band> Bands, QWidget *Parent);

    // The band's span in this widget's coordinates (empty when none of its columns shows).
    QRect BandRect(int Band) const;
    const std::vector<Band> &Bands() const { return FBands; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    DBGrid &FGrid;
    std::vector<Band> FBands;
};
