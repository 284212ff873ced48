/*
 * Draws one page of a prepared report at the current scale and maps mouse positions back to its
 * objects. Painting takes the page from an image cache keyed by page index alone, so a change of
 * pages or scale has to clear it. The widget's fixed size follows page and scale, which gives an
 * enclosing scroll area its range.
 */
#include "platform/ui/report/report_page_view.h"

#include "platform/report/prepared_report.h"

#include <QMouseEvent>
#include <QPainter>

ReportPageView::ReportPageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageView"));
}

void ReportPageView::SetPages(const PreparedReport *pages)
{
    FPages = pages;
    FPage = 0;
    PagesChanged();
}

void ReportPageView::PagesChanged()
{
    FCache.clear();
    FMark = -1;
    // With 3 pages left, a shown index of 4 becomes 2; with none it becomes 0.
    if (FPages && FPage >= FPages->PageCount())
        FPage = qMax(0, FPages->PageCount() - 1);
    Resize();
}

void ReportPageView::SetPage(int index)
{
    if (index == FPage)
        return;
    // Cached images stay valid here because the scale is unchanged.
    FPage = index;
    FMark = -1;
    Resize();
}

void ReportPageView::SetScale(double scale)
{
    if (qFuzzyCompare(scale, FScale))
        return;
    FScale = scale;
    FCache.clear();
    Resize();
}

void ReportPageView::SetMark(qsizetype object)
{
    FMark = object;
    update();
}

QImage ReportPageView::PageImage(int index)
{
    if (const QImage *cached = FCache.object(index))
        return *cached;
    const QImage image = Render(index);
    // The cache owns the copy and may delete it at once if it costs too much, so the local image
    // is returned. An 800 x 1000 image takes 3,200,000 bytes and costs 3125.
    FCache.insert(index, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

QImage ReportPageView::Render(int index)
{
    const PreparedPage &page = FPages->Page(index);
    QImage image((page.Size * FScale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    FPainter.Paint(painter, page, FScale);
    return image;
}

void ReportPageView::Resize()
{
    QSize size(2 * Gap, 2 * Gap);
    if (FPages && FPage < FPages->PageCount())
        size += (FPages->Page(FPage).Size * FScale).toSize();
    setFixedSize(size);
    update();
}

qsizetype ReportPageView::ObjectAt(const QPoint &point) const
{
    if (!FPages || FPage >= FPages->PageCount())
        return -1;
    // Undoes the painting offset and scale: at scale 2, pixel (110, 60) is page point (50, 25).
    const QPointF unit = QPointF(point - QPoint(Gap, Gap)) / FScale;
    const QList<PreparedObject> &objects = FPages->Page(FPage).Objects;
    // The topmost object: the one painted last.
    for (qsizetype i = objects.size() - 1; i >= 0; --i)
        if (objects[i].Rect.contains(unit))
            return i;
    return -1;
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    if (!FPages || FPage >= FPages->PageCount())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(Gap, Gap), PageImage(FPage));
    const QList<PreparedObject> &objects = FPages->Page(FPage).Objects;
    if (FMark < 0 || FMark >= objects.size())
        return;
    painter.setPen(QPen(QColor(0, 120, 215), 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF &rect = objects[FMark].Rect;
    // Widened by a pixel on each side so the frame sits around the object.
    painter.drawRect(QRectF(rect.topLeft() * FScale, rect.size() * FScale).translated(Gap, Gap).adjusted(-1, -1, 1, 1));
}

void ReportPageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const qsizetype object = ObjectAt(event->position().toPoint());
    if (object >= 0)
        Q_EMIT ObjectDoubleClicked(object);
}
