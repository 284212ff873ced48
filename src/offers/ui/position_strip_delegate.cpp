/*
 * Draws a cell of the strip as a line with the number and, below it, the drawing scaled to fit,
 * framed when the cell is selected. Both values come through Value, which reads the data set
 * behind the model by field name instead of asking the model for roles. Decoded images stay in
 * FDrawings, which is mutable because painting is const. A missing field, record or picture just
 * leaves its part of the cell blank.
 */
#include "offers/ui/position_strip_delegate.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/graphic_support.h"
#include "platform/ui/data_set_model.h"

#include <QListView>
#include <QPainter>

namespace {

// Room for a few hundred strip pictures (cost in kilobytes).
constexpr int DrawingCacheKilobytes = 64 * 1024;

// Rounds down but never below 1, so small pictures still count towards the cache limit: 40000
// bytes cost 39, 400 bytes cost 1.
int Kilobytes(const QImage &Image)
{
    return std::max<int>(1, int(Image.sizeInBytes() / 1024));
}

} // namespace

PositionStripDelegate::PositionStripDelegate(QString NumberField, QString DrawingField, QObject *Parent)
    : QStyledItemDelegate(Parent), FNumberField(std::move(NumberField)), FDrawingField(std::move(DrawingField)),
      FDrawings(DrawingCacheKilobytes)
{
}

QVariant PositionStripDelegate::Value(const QModelIndex &Index, const QString &FieldName) const
{
    // An index from another kind of model, such as a proxy, fails the cast and ends as an empty
    // value.
    const auto *model = qobject_cast<const DataSetModel *>(Index.model());
    const DataSet *dataSet = model ? model->GetDataSet() : nullptr;
    const Field *field = dataSet ? dataSet->FindField(FieldName) : nullptr;
    const int record = model ? model->RecordOf(Index.row()) : -1;
    return field && record >= 0 ? dataSet->ValueAt(record, field->Index()) : QVariant();
}

const QImage *PositionStripDelegate::Drawing(const QModelIndex &Index) const
{
    const QByteArray bytes = Value(Index, FDrawingField).toByteArray();
    if (bytes.isEmpty())
        return nullptr;
    // The key depends on the bytes alone, so positions with equal pictures share one image, and a
    // changed picture is decoded under a new key.
    const size_t key = qHash(bytes);
    if (QImage *cached = FDrawings.object(key))
        return cached;
    auto image = std::make_unique<QImage>(StoredPicture(bytes));
    if (image->isNull())
        return nullptr;
    const int cost = Kilobytes(*image);
    // The cache takes ownership and deletes at once an image that costs more than its whole limit,
    // so the pointer is looked up again and not reused. It stays valid only until a later insert
    // evicts the image; callers must not keep it.
    return FDrawings.insert(key, image.release(), cost) ? FDrawings.object(key) : nullptr;
}

QSize PositionStripDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const auto *strip = qobject_cast<const QListView *>(Option.widget);
    // Four pixels less than the grid each way: a 120 by 150 grid gives 116 by 146.
    if (strip && strip->gridSize().isValid())
        return strip->gridSize() - QSize(4, 4);
    return QStyledItemDelegate::sizeHint(Option, Index);
}

void PositionStripDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                  const QModelIndex &Index) const
{
    const QRect cell = Option.rect.adjusted(4, 2, -4, -4);
    const int textHeight = Option.fontMetrics.height();
    const bool current = Option.state & QStyle::State_Selected;
    Painter->save();
    Painter->fillRect(Option.rect, Option.palette.color(QPalette::Base));
    if (current) {
        Painter->setPen(QPen(Option.palette.color(QPalette::Highlight), 2));
        Painter->drawRect(Option.rect.adjusted(1, 1, -1, -1));
    }
    QFont number = Option.font;
    number.setBold(current);
    Painter->setFont(number);
    Painter->setPen(Option.palette.color(QPalette::Text));
    Painter->drawText(QRect(cell.left(), cell.top(), cell.width(), textHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      Value(Index, FNumberField).toString());
    // With an item of 116 by 146 the cell is 108 by 140; a text height of 16 plus the gap of 2
    // leaves 108 by 122 for the picture. In a cell too low for that the rectangle is invalid and
    // no picture is drawn.
    const QRect pictureRect = cell.adjusted(0, textHeight + 2, 0, 0);
    if (const QImage *drawing = Drawing(Index); drawing && pictureRect.isValid()) {
        const QSize size = drawing->size().scaled(pictureRect.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(pictureRect.center());
        Painter->setRenderHint(QPainter::SmoothPixmapTransform);
        Painter->drawImage(target, *drawing);
    }
    Painter->restore();
}
