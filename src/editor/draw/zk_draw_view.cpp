/*
 * Forwards the view's drawing calls to free drawing routines or to the surface it owns. Whole
 * levels and model pictures receive the view itself, while bars, vertices, sizes and sashes
 * receive only FSurface and so draw on whichever canvas was set last. Little is decided here
 * beyond a null check and the translation of Qt brush styles.
 */
#include "editor/draw/zk_draw_view.h"

#include "editor/draw/bar_drawing.h"
#include "editor/draw/model_picture.h"
#include "editor/draw/rendering_pass.h"
#include "editor/draw/sash_drawing.h"
#include "editor/draw/size_drawing.h"

void ZkDrawView::Paint(TZkImage &Image)
{
    PaintLevel(*this, Image);
}

void ZkDrawView::GetModelDraw(TZkImage &Image, QPaintDevice &Canvas, int DLevel, int MarginX,
                              int MarginY, int FontSizes, int SizeDist, int FColor, int DrawContur,
                              bool HideLineNames, bool HideSizes, bool Draw3SizesOn9, bool DivSizes)
{
    // The braces fill the options by position, so their order must match the fields of the options
    // type.
    DrawModelPicture(*this, Image, Canvas,
                     {DLevel, MarginX, MarginY, FontSizes, SizeDist, FColor, DrawContur,
                      HideLineNames, HideSizes, Draw3SizesOn9, DivSizes});
}

// The leading :: is needed here and in the methods below, since the member of the same name hides
// the free function inside the class.
void ZkDrawView::DrawBar(TZkImage &Image, const TXMLItem &Bar, int PW)
{
    ::DrawBar(FSurface, Image, Bar, PW);
}

void ZkDrawView::DrawVertex(TZkImage &Image, double X, double Y)
{
    ::DrawVertex(FSurface, Image, X, Y);
}

void ZkDrawView::PrintSizeRec(TZkImage & /*Image*/, TXMLItem *Rec)
{
    // The free function takes a reference, so a null record has to stop here.
    if (Rec)
        ::PrintSizeRec(FSurface, *Rec);
}

// The record that the free function returns is dropped; callers of this method cannot add
// attributes to it.
void ZkDrawView::DrawSize(TZkImage &Image, double X1, double Y1, double X2, double Y2, double L,
                          double D, const QString &DSC, bool DrawArraws, int FS)
{
    ::DrawSize(FSurface, Image, X1, Y1, X2, Y2, L, D, DSC, DrawArraws, FS);
}

void ZkDrawView::DrawCenteredText(TZkImage & /*Image*/, double X, double Y, double XC, double YC,
                                  double A, const QString &S, bool Clear)
{
    FSurface.DrawCenteredText(X, Y, XC, YC, A, S, Clear);
}

void ZkDrawView::DrawPolyRect(TZkImage &Image, const TXMLItem &PolyRect, QRgb BC,
                              Qt::BrushStyle BS)
{
    // Solid is the fallback: a Qt style other than the two cross patterns, even Qt::NoBrush, fills
    // solid.
    ZkBrush brush = ZkBrush::bsSolid;
    if (BS == Qt::DiagCrossPattern)
        brush = ZkBrush::bsDiagCross;
    else if (BS == Qt::CrossPattern)
        brush = ZkBrush::bsCross;
    FSurface.DrawPolyRect(Image, PolyRect, BC, brush);
}

void ZkDrawView::DrawSash(TZkImage &Image, const TXMLItem &SContur, int SCode, int Shtulp,
                          bool DrawS1, bool DrawS2)
{
    ::DrawSash(FSurface, Image, SContur, SCode, Shtulp, DrawS1, DrawS2);
}
