#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// A barcode object's symbol as vector shapes. The kind names the symbology as
// templates write it: "Code128", "EAN13" or "QR" (case and "-" do not matter).
class ReportBarcode {
public:
    ReportBarcode(const QString &kind, const QString &text);

    // False when the kind is unknown or its symbology cannot hold the text.
    bool IsValid() const { return FError.isEmpty(); }
    // Why the symbol was not made, for logs; empty when it was.
    const QString &Error() const { return FError; }

    // Fills target: linear codes stretch to it, a QR code stays square in its middle.
    void Paint(QPainter &painter, const QRectF &target) const;

private:
    struct Caption {
        QPointF Position; // the baseline's centre, left or right end, as Alignment says
        double Size;
        Qt::Alignment Alignment;
        QString Text;
    };

    bool FSquare = false;
    QSizeF FSize; // modules
    QList<QRectF> FBars;
    QList<Caption> FCaptions;
    QString FError;
};
