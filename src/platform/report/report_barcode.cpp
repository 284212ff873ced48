/*
 * Has zint encode a text as vector shapes and paints them at the size asked for. The constructor
 * does all the encoding and copies bars and captions out, so no zint data outlives it. Paint only
 * scales these copies and may be called again for other targets; after a failed encoding FError is
 * set and it draws nothing.
 */
#include "platform/report/report_barcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

struct Symbology {
    QLatin1StringView Kind;
    int Zint;
};

// Kinds stand here without "-" and spaces, because ZintSymbology strips both before it compares: "
// ean-13 " is found as EAN13.
const Symbology Symbologies[] = {
    {QLatin1StringView("CODE128"), BARCODE_CODE128},
    {QLatin1StringView("EAN13"), BARCODE_EANX},
    {QLatin1StringView("QR"), BARCODE_QRCODE},
    {QLatin1StringView("QRCODE"), BARCODE_QRCODE},
};

std::optional<int> ZintSymbology(const QString &kind)
{
    const QString key = kind.trimmed().remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    for (const Symbology &symbology : Symbologies)
        if (key.compare(symbology.Kind, Qt::CaseInsensitive) == 0)
            return symbology.Zint;
    return std::nullopt;
}

bool IsAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

Qt::Alignment CaptionAlignment(int halign)
{
    switch (halign) {
    case 1:
        return Qt::AlignLeft;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter;
    }
}

// Digits and short label texts are read off the symbol by eye: a plain face does.
QFont CaptionFont(double pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // Qt wants a pixel size above 0, and a small scale can round to 0.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

} // namespace

ReportBarcode::ReportBarcode(const QString &kind, const QString &text)
{
    const std::optional<int> symbology = ZintSymbology(kind);
    if (!symbology) {
        FError = QStringLiteral("unknown barcode kind ") + kind;
        return;
    }
    if (text.isEmpty()) {
        FError = QStringLiteral("empty barcode text");
        return;
    }
    // Freed by ZBarcode_Delete on every way out, the early return included.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = *symbology;
    symbol->input_mode = UNICODE_MODE;
    if (*symbology == BARCODE_QRCODE && !IsAscii(text))
        symbol->eci = 26; // UTF-8, so that a reader gets the text back as written
    const QByteArray data = text.toUtf8();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // The length is in UTF-8 bytes, not characters. A status below ZINT_ERROR is at most a
    // warning, and the symbol is kept.
    const int status = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), bytes, int(data.size()), 0);
    if (status >= ZINT_ERROR || !symbol->vector) {
        FError = QString::fromLatin1(symbol->errtxt);
        return;
    }
    FSquare = *symbology == BARCODE_QRCODE;
    FSize = QSizeF(symbol->vector->width, symbol->vector->height);
    // Colour -1 marks zint's plain foreground; other rectangles are left out.
    for (const zint_vector_rect *bar = symbol->vector->rectangles; bar; bar = bar->next)
        if (bar->colour == -1)
            FBars.append(QRectF(bar->x, bar->y, bar->width, bar->height));
    for (const zint_vector_string *caption = symbol->vector->strings; caption; caption = caption->next)
        FCaptions.append({QPointF(caption->x, caption->y), caption->fsize, CaptionAlignment(caption->halign),
                          QString::fromUtf8(reinterpret_cast<const char *>(caption->text), caption->length)});
}

void ReportBarcode::Paint(QPainter &painter, const QRectF &target) const
{
    // An empty symbol size would make the scales below divide by zero.
    if (!IsValid() || FSize.isEmpty() || target.isEmpty())
        return;
    double sx = target.width() / FSize.width();
    double sy = target.height() / FSize.height();
    QPointF origin = target.topLeft();
    // A 50 x 50 symbol in a 200 x 100 target has scales 4 and 2; both become 2, and the 100 x 100
    // result starts 50 from the left.
    if (FSquare) {
        sx = sy = qMin(sx, sy);
        origin += QPointF((target.width() - FSize.width() * sx) / 2, (target.height() - FSize.height() * sy) / 2);
    }
    painter.save();
    // An outline would make the bars wider than encoded.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF &bar : FBars)
        painter.drawRect(
            QRectF(origin.x() + bar.x() * sx, origin.y() + bar.y() * sy, bar.width() * sx, bar.height() * sy));
    painter.setPen(Qt::black);
    for (const Caption &caption : FCaptions) {
        // Captions keep their shape: only their place follows the stretch.
        const QPointF at(origin.x() + caption.Position.x() * sx, origin.y() + caption.Position.y() * sy);
        const QFont font = CaptionFont(caption.Size * qMin(sx, sy));
        painter.setFont(font);
        const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(caption.Text);
        // drawText starts at the left end of the baseline, so the anchor is shifted by the text's
        // width: at 100 with width 40, a centred caption starts at 80, a right-aligned one at 60.
        double left = at.x() - width / 2;
        if (caption.Alignment == Qt::AlignLeft)
            left = at.x();
        else if (caption.Alignment == Qt::AlignRight)
            left = at.x() - width;
        painter.drawText(QPointF(left, at.y()), caption.Text);
    }
    painter.restore();
}
