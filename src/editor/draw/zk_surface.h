#pragma once

#include "editor/draw/zk_canvas.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRgb>
#include <QString>

#include <memory>

class QPaintDevice;
class TXMLItem;
class TZkImage;

// The editor's canvas layer: the canvas it draws on, its setters, and the
// primitives in screen pixels or in model millimetres (through the image's
// CurrMST, DeltaX and DeltaY; model Y grows upwards). Without a canvas every
// setter and primitive does nothing. A coordinate that is not finite, or on
// the classic canvas does not fit a whole 32-bit pixel, skips its primitive.
class ZkSurface {
public:
    ZkSurface();
    ~ZkSurface();
    ZkSurface(const ZkSurface &) = delete;
    ZkSurface &operator=(const ZkSurface &) = delete;

    // The device drawn on, none without a canvas or for a canvas of the caller's.
    QPaintDevice *Canvas() const;
    // The device as a classic or a scene canvas; a device that cannot be
    // painted (and none) leaves the surface without a canvas.
    void SetCanvas(QPaintDevice *Device);
    void SetCanvasFMX(QPaintDevice *Device);
    // A canvas that the caller keeps alive while it is set.
    void SetZkCanvas(ZkCanvas *Canvas);
    // The canvas of each kind, none when the other kind (or none) is set.
    ZkCanvas *CanvasVCL() const;
    ZkCanvas *CanvasFMX() const;
    ZkCanvas *Current() const { return FCanvas; }

    // The canvas as last set, to be set again after drawing elsewhere: a
    // device reopened as the same kind, or the caller's canvas.
    struct CanvasChoice {
        QPaintDevice *Device = nullptr;
        ZkCanvas::Kind Kind = ZkCanvas::Kind::VCL;
        ZkCanvas *Foreign = nullptr;
    };
    CanvasChoice Choice() const;
    void Restore(const CanvasChoice &Choice);

    void SetPenColor(QRgb C);
    void SetPenWidth(int W);
    void SetPenStyle(int SD);
    void SetFillColor(QRgb C);
    void SetFillStyle(ZkBrush BS);
    void SetFontColor(QRgb C);
    void SetFontSize(int S);

    // Text measures on the canvas; 0 without one.
    double TextHeight(const QString &S) const;
    double TextWidth(const QString &S) const;
    // The points at whole pixels; false when one is not a pixel.
    static bool PointFToPoint(const QList<QPointF> &Points, QList<QPoint> &Out);
    static QPolygonF GetPolygon(const QList<QPointF> &Points);
    // The screen point of a model point.
    static QPointF ToScreen(const TZkImage &Image, double X, double Y);

    // A non-zero PenWidth is used for this line only.
    void DrawLine(const TZkImage &Image, double x1, double y1, double x2, double y2, int PenWidth);
    void DrawLineR(double x1, double y1, double x2, double y2, int PenWidth);
    void DrawRect(const TZkImage &Image, double x1, double y1, double x2, double y2, double x3,
                  double y3, double x4, double y4, int PenWidth);
    void DrawPolygon(const QList<QPointF> &Points);
    // A contour (vertices X, Y, R) filled with BC in BS and outlined; the
    // fill is white and solid afterwards.
    void DrawPolyRect(const TZkImage &Image, const TXMLItem &PolyRect, QRgb BC, ZkBrush BS);
    void DrawCircle(double X, double Y, double R);
    // S turned A degrees: centred on (X, Y) when XC, YC and A are 0; else the
    // classic canvas writes from (X, Y) as its corner and the scene canvas
    // centres on (XC, YC) (on (X, Y) when both are 0). Clear has no effect.
    void DrawCenteredText(double X, double Y, double XC, double YC, double A, const QString &S,
                          bool Clear);
    // S on a Color background at a point inside the contour.
    void WriteTextOnPolyRect(const TZkImage &Image, const TXMLItem &PolyRect, const QString &S,
                             QRgb Color);

private:
    void Choose(QPaintDevice *Device, ZkCanvas::Kind K);

    std::unique_ptr<ZkCanvas> FOwned;
    ZkCanvas *FCanvas = nullptr;
};
