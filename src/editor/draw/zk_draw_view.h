#pragma once

#include "editor/draw/zk_surface.h"
#include "model/zk_image_view.h"

// The drawing half of the editor's view: the canvas the model and the
// calculation draw on, the bars, vertex markers, sizes, texts, filled
// contours and sash symbols. The editor's view adds painting whole levels,
// alignment and dialogs.
class ZkDrawView : public ZkImageView {
public:
    ZkSurface &Surface() { return FSurface; }

    QPaintDevice *Canvas() const override { return FSurface.Canvas(); }
    void SetCanvas(QPaintDevice *Canvas) override { FSurface.SetCanvas(Canvas); }
    void SetCanvasFMX(QPaintDevice *Canvas) override { FSurface.SetCanvasFMX(Canvas); }

    void Paint(TZkImage &Image) override;
    void GetModelDraw(TZkImage &Image, QPaintDevice &Canvas, int DLevel, int MarginX, int MarginY,
                      int FontSizes, int SizeDist, int FColor, int DrawContur, bool HideLineNames,
                      bool HideSizes, bool Draw3SizesOn9, bool DivSizes) override;

    void DrawBar(TZkImage &Image, const TXMLItem &Bar, int PW) override;
    void DrawVertex(TZkImage &Image, double X, double Y) override;
    double TextHeight(const QString &S) override { return FSurface.TextHeight(S); }
    double TextWidth(const QString &S) override { return FSurface.TextWidth(S); }
    void PrintSizeRec(TZkImage &Image, TXMLItem *Rec) override;
    void DrawSize(TZkImage &Image, double X1, double Y1, double X2, double Y2, double L, double D,
                  const QString &DSC, bool DrawArraws, int FS) override;
    void DrawCenteredText(TZkImage &Image, double X, double Y, double XC, double YC, double A,
                          const QString &S, bool Clear) override;
    void DrawPolyRect(TZkImage &Image, const TXMLItem &PolyRect, QRgb BC, Qt::BrushStyle BS) override;
    void DrawSash(TZkImage &Image, const TXMLItem &SContur, int SCode, int Shtulp, bool DrawS1,
                  bool DrawS2);

private:
    ZkSurface FSurface;
};
