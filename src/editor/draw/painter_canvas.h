#pragma once

#include "editor/draw/zk_canvas.h"

#include <QPainter>

#include <memory>

// A canvas over any paint device through QPainter. The classic kind paints
// without antialiasing, so that its whole pixels are exact; the scene kind
// paints only between BeginScene and EndScene.
class PainterCanvas final : public ZkCanvas {
public:
    // None when a painter cannot open the device (a null image, say).
    static std::unique_ptr<PainterCanvas> Open(QPaintDevice *Device, Kind K);
    ~PainterCanvas() override;

    QPaintDevice *Device() const override { return FDevice; }
    double TextWidth(const QString &S) override;
    double TextHeight(const QString &S) override;
    void Line(QPointF A, QPointF B) override;
    void Polygon(const QList<QPointF> &Points) override;
    void Ellipse(const QRectF &Box) override;
    void TextOut(QPointF At, double A, const QString &S) override;
    void FillBox(const QRectF &Box, const QTransform &Matrix) override;
    void TextInBox(const QRectF &Box, const QTransform &Matrix, const QString &S) override;
    void DrawImage(const QRectF &Target, const QImage &Picture, const QRectF &Source) override;
    bool BeginScene() override;
    void EndScene() override;
    void Clear(QRgb C) override;

private:
    PainterCanvas(QPaintDevice *Device, Kind K);
    bool Begin();
    QFont Font() const;
    QPen Pen() const;
    QBrush Brush() const;

    QPaintDevice *FDevice;
    QPainter FPainter;
};
