#pragma once

#include "platform/report/report_painter.h"

#include <QCache>
#include <QWidget>

class PreparedReport;

// One prepared page on screen, painted on demand and kept as an image while
// the scale stays; an object of the page may be marked with a frame (a find
// hit, the memo being edited).
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);

    // The pages stay the caller's; call PagesChanged after changing them.
    void SetPages(const PreparedReport *pages);
    void PagesChanged();
    void SetPage(int index);
    int Page() const { return FPage; }
    // Screen pixels a page unit.
    void SetScale(double scale);
    double Scale() const { return FScale; }
    void SetMark(qsizetype object);
    qsizetype Mark() const { return FMark; }

    // The page as shown, from the cache when it is there.
    QImage PageImage(int index);
    // The object of the shown page under a point of the view, -1 for none.
    qsizetype ObjectAt(const QPoint &point) const;
    // The size of the margin around the page, in pixels.
    static constexpr int Gap = 10;

Q_SIGNALS:
    void ObjectDoubleClicked(qsizetype object);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage Render(int index);
    void Resize();

    const PreparedReport *FPages = nullptr;
    int FPage = 0;
    double FScale = 1;
    qsizetype FMark = -1;
    // Costs in kilobytes: a few pages at any zoom.
    QCache<int, QImage> FCache{32 * 1024};
    ReportPagePainter FPainter;
};
