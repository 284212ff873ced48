#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QRgb>
#include <QString>
#include <QTransform>
#include <QtCore/qnamespace.h>

#include <optional>

class QImage;
class QPaintDevice;

// Fill styles of the editor.
enum class ZkBrush { bsSolid = 0, bsDiagCross = 1, bsCross = 2 };

// A whole pixel, rounded to the nearest with halves to even; none for a
// value that is not finite or does not fit a 32-bit pixel.
std::optional<int> PixelOf(double V);

// What the editor draws on: pen, fill and font state with the rules of its
// kind, and the few primitives the drawing routines use.
//
// A classic (VCL) canvas keeps pen, brush and font colours apart, as classic
// colours 0x00BBGGRR, and draws at whole pixels. A scene (FMX) canvas keeps
// alpha colours, one fill for the brush and the font, and draws at float
// coordinates between BeginScene and EndScene.
class ZkCanvas {
public:
    enum class Kind { VCL, FMX };

    explicit ZkCanvas(Kind K)
        : FKind(K)
    {
    }
    virtual ~ZkCanvas() = default;
    ZkCanvas(const ZkCanvas &) = delete;
    ZkCanvas &operator=(const ZkCanvas &) = delete;

    Kind CanvasKind() const { return FKind; }
    bool IsVCL() const { return FKind == Kind::VCL; }

    void SetPenColor(QRgb C);
    void SetPenWidth(int W) { FPenWidth = W; }
    // 0 solid, 1 dash (scene canvas only), 2 dot, 3 dash-dot, 4 dash-dot-dot;
    // any other value leaves the style as it is.
    void SetPenStyle(int SD);
    void SetFillColor(QRgb C);
    void SetFillStyle(ZkBrush BS) { FFillStyle = BS; }
    void SetFontColor(QRgb C);
    // Points; below 0 bold on the classic canvas. The scene canvas takes
    // |S| x 96 / 72 as its size.
    void SetFontSize(int S);

    // The state as the canvas holds it (colours classic or alpha by kind).
    quint32 PenColor() const { return FPenColor; }
    int PenWidth() const { return FPenWidth; }
    Qt::PenStyle PenStyle() const { return FPenStyle; }
    quint32 FillColor() const { return FFillColor; }
    ZkBrush FillStyle() const { return FFillStyle; }
    quint32 FontColor() const { return IsVCL() ? FFontColor : FFillColor; }
    double FontSize() const { return FFontSize; }
    bool FontBold() const { return FFontBold; }
    // A colour of this canvas's state as a Qt colour.
    QColor ToQColor(quint32 C) const;

    // The device drawn on, if any.
    virtual QPaintDevice *Device() const { return nullptr; }
    // The drawing area in pixels: the device's size, empty without one.
    virtual QSizeF AreaSize() const;
    virtual double TextWidth(const QString &S) = 0;
    virtual double TextHeight(const QString &S) = 0;

    // Primitives in pixels, in the current state.
    virtual void Line(QPointF A, QPointF B) = 0;
    // Filled with the fill and outlined with the pen.
    virtual void Polygon(const QList<QPointF> &Points) = 0;
    virtual void Ellipse(const QRectF &Box) = 0;
    // Classic text: S from its top-left corner At, turned A degrees
    // counter-clockwise about it, on the fill colour under a solid fill.
    virtual void TextOut(QPointF At, double A, const QString &S) = 0;
    // Scene text: Box placed by Matrix filled with the fill colour, then S
    // centred in it in the fill colour.
    virtual void FillBox(const QRectF &Box, const QTransform &Matrix) = 0;
    virtual void TextInBox(const QRectF &Box, const QTransform &Matrix, const QString &S) = 0;

    // The Source part of Picture stretched over Target; a canvas that keeps
    // no pictures draws nothing.
    virtual void DrawImage(const QRectF & /*Target*/, const QImage & /*Picture*/,
                           const QRectF & /*Source*/)
    {
    }

    // Scenes of the scene canvas; the classic canvas needs none.
    virtual bool BeginScene() { return true; }
    virtual void EndScene() {}
    virtual void Clear(QRgb /*C*/) {}

private:
    quint32 Converted(QRgb C) const;

    Kind FKind;
    quint32 FPenColor = 0;
    int FPenWidth = 1;
    Qt::PenStyle FPenStyle = Qt::SolidLine;
    quint32 FFillColor = 0;
    ZkBrush FFillStyle = ZkBrush::bsSolid;
    quint32 FFontColor = 0;
    double FFontSize = 8;
    bool FFontBold = false;
};
