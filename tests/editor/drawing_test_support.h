#pragma once

#include "editor/draw/zk_canvas.h"
#include "editor/draw/zk_draw_view.h"

#include <memory>
#include <vector>

class TZkImage;

// What a drawing routine asked of the canvas, with the canvas state then.
struct CanvasOp {
    enum Kind { Line, Polygon, Ellipse, Text, Box, BoxText };
    Kind What = Line;
    QList<QPointF> Points;
    QRectF Rect;
    QTransform Matrix;
    double Angle = 0;
    QString S;
    quint32 PenColor = 0;
    int PenWidth = 0;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    quint32 FillColor = 0;
    ZkBrush FillStyle = ZkBrush::bsSolid;
    quint32 FontColor = 0;
};

// A canvas that records its primitives, with text measures that do not
// depend on fonts: CharWidth pixels a character and LineHeight pixels high.
class RecordingCanvas final : public ZkCanvas {
public:
    static constexpr double CharWidth = 6;
    static constexpr double LineHeight = 10;

    explicit RecordingCanvas(Kind K = Kind::VCL)
        : ZkCanvas(K)
    {
    }

    QSizeF AreaSize() const override { return Area; }
    double TextWidth(const QString &S) override { return CharWidth * double(S.size()); }
    double TextHeight(const QString & /*S*/) override { return LineHeight; }
    void Line(QPointF A, QPointF B) override { Record(CanvasOp::Line).Points = {A, B}; }
    void Polygon(const QList<QPointF> &Points) override { Record(CanvasOp::Polygon).Points = Points; }
    void Ellipse(const QRectF &Box) override { Record(CanvasOp::Ellipse).Rect = Box; }
    void TextOut(QPointF At, double A, const QString &S) override;
    void FillBox(const QRectF &Box, const QTransform &Matrix) override;
    void TextInBox(const QRectF &Box, const QTransform &Matrix, const QString &S) override;

    std::vector<CanvasOp> OfKind(CanvasOp::Kind What) const;

    std::vector<CanvasOp> Ops;
    // The drawing area the rendering pass fits into.
    QSizeF Area;
    // Every primitive raises an error instead of drawing.
    bool Failing = false;

private:
    CanvasOp &Record(CanvasOp::Kind What);
};

// The drawing view without the painting of whole levels.
class DrawingView final : public ZkDrawView {
public:
    void Paint(TZkImage & /*Image*/) override {}
    void MakeAlign(TZkImage & /*Image*/) override {}
    void EditLineProperties(TZkImage & /*Image*/, bool /*ShowF*/) override {}
    void EditBarProperties(TZkImage & /*Image*/) override {}
};

// Model points to screen points at scale 1 with the model's Y = 0 at screen 1000.
constexpr double ScreenBase = 1000;

// The drawing view with its own painting of whole levels and pictures.
class PaintingView : public ZkDrawView {
public:
    void MakeAlign(TZkImage & /*Image*/) override {}
    void EditLineProperties(TZkImage & /*Image*/, bool /*ShowF*/) override {}
    void EditBarProperties(TZkImage & /*Image*/) override {}
};

// The calculation fixture's model models/<Name>.xml with the fixture's
// Config, raised to level 9.
std::unique_ptr<TZkImage> RaiseFixtureModel(const QString &Name);
