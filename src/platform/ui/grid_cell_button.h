#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DBGrid;
class QWidget;

// A button at the right end of one column's cell in the grid's current row,
// the cell's own picker (named the field's name + "Button"): a click runs
// Click. It moves with the current row and shows only while the column does.
class GridCellButton : public QObject {
public:
    GridCellButton(DBGrid &Grid, const QString &FieldName, std::function<void()> Click);

private:
    void Place();

    DBGrid &FGrid;
    QString FFieldName;
    std::function<void()> FClick;
    QPointer<QWidget> FHolder;
};
