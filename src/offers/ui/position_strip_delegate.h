#pragma once

#include <QCache>
#include <QImage>
#include <QStyledItemDelegate>

// Paints a position of the strip as its stored drawing with the position's
// number above it. Drawings are decoded once and kept by their bytes' hash,
// so scrolling the strip does not decode them again.
class PositionStripDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The fields of the model's data set that hold the number and the drawing.
    PositionStripDelegate(QString NumberField, QString DrawingField, QObject *Parent);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    // A position fills its cell of the strip's grid.
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

private:
    QVariant Value(const QModelIndex &Index, const QString &FieldName) const;
    const QImage *Drawing(const QModelIndex &Index) const;

    QString FNumberField;
    QString FDrawingField;
    mutable QCache<size_t, QImage> FDrawings;
};
