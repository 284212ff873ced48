#pragma once

#include "platform/report/prepared_report.h"

#include <QHash>
#include <QImage>

class QPainter;

// Draws prepared pages for the preview, the printer and every export filter.
// The painter's coordinates take scale device units for each page unit (1/96
// inch); text is laid out at 96 dots an inch, as the layout measured it, so a
// page breaks its lines alike on screen, paper and in files. Decoded pictures
// are kept for the painter's life: a logo on every page decodes once.
class ReportPagePainter {
public:
    void Paint(QPainter &painter, const PreparedPage &page, double scale);

private:
    void PaintObject(QPainter &painter, const PreparedObject &object);
    void PaintPicture(QPainter &painter, const PreparedObject &object);
    const QImage &Decoded(const PreparedImage &image);

    QHash<QByteArray, QImage> FImages;
};

void PaintPage(QPainter &painter, const PreparedPage &page, double scale);
