/*
 * Turns report fonts into Qt fonts and measures text with them against one shared 96-dpi image, so
 * the widths come out in page units.
 */
#include "platform/report/report_measure.h"

#include "platform/report/report_fonts.h"

#include <QFontMetricsF>
#include <QImage>

QFont ReportQFont(const ReportFont &font)
{
    QFont result(ReportFontFamily(font.Family));
    result.setPointSizeF(font.Size);
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    return result;
}

QPaintDevice *ReportMeasureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // QImage takes whole dots a metre: 96 / 0.0254 is 3779.53, rounded to 3780.
        const int dotsPerMetre = qRound(96 / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

double ReportTextWidth(const QString &text, const ReportFont &font)
{
    const QFontMetricsF metrics(ReportQFont(font), ReportMeasureDevice());
    double width = 0;
    // An empty text splits into one empty line, giving width 0.
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, metrics.horizontalAdvance(line));
    return width;
}
