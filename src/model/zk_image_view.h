#pragma once

#include <QRgb>
#include <QString>
#include <QtCore/qnamespace.h>

class QPaintDevice;
class TZkImage;
class TXMLItem;

// The editor's half of a construction model: painting, the line alignment and
// the property dialogs. The model calls it where it must paint or ask; without
// a view nothing is painted, no line is aligned and no dialog opens.
class ZkImageView {
public:
    virtual ~ZkImageView() = default;

    // Paints the current level; the model has just refreshed its drawing data.
    virtual void Paint(TZkImage &Image) = 0;
    // Moves the bound lines of the current level to where their binding asks.
    virtual void MakeAlign(TZkImage &Image) = 0;
    // Lets the user choose the configuration for new lines (sets or clears
    // the image's DefLineName).
    virtual void EditLineProperties(TZkImage &Image, bool ShowF) = 0;
    // Opens the bar properties of the selected contour edge.
    virtual void EditBarProperties(TZkImage &Image) = 0;
    // One bar of a contour as the drawing pass lays it out: the four corners
    // Q0..Q3 (outer start, outer end, inner end, inner start, each X, Y, R)
    // under Points, the tenon points when there are any, and its profile record.
    virtual void DrawBar(TZkImage &Image, const TXMLItem &Bar, int PW) = 0;
    // A vertex marker at a model point, highlighted on the selection.
    virtual void DrawVertex(TZkImage & /*Image*/, double /*X*/, double /*Y*/) {}
    // Text measures of the canvas; 0 without one.
    virtual double TextHeight(const QString &S) = 0;
    virtual double TextWidth(const QString &S) = 0;
    // Draws a dimension record's label.
    virtual void PrintSizeRec(TZkImage &Image, TXMLItem *Rec) = 0;

    // Pictures for other windows and for reports. A view that paints no
    // pictures keeps these as they are: no canvas, nothing drawn.
    //
    // The canvas the primitives below draw on; callers that switch it to a
    // picture of their own set the previous one back afterwards.
    virtual QPaintDevice *Canvas() const { return nullptr; }
    virtual void SetCanvas(QPaintDevice * /*Canvas*/) {}
    // The same as a scene canvas: float coordinates, one fill for shapes and
    // text, drawing between scenes.
    virtual void SetCanvasFMX(QPaintDevice * /*Canvas*/) {}
    // Draws level DLevel (0 .. 6 or 9), or only its contour DrawContur when
    // that is 0 or more, fitted into Canvas on a white background, and leaves
    // the scale and offsets it used in the image's CurrMST, DeltaX, DeltaY.
    // FColor is the profile fill (red in the low byte), 0 keeping the model's.
    virtual void GetModelDraw(TZkImage & /*Image*/, QPaintDevice & /*Canvas*/, int /*DLevel*/,
                              int /*MarginX*/, int /*MarginY*/, int /*FontSizes*/, int /*SizeDist*/,
                              int /*FColor*/, int /*DrawContur*/, bool /*HideLineNames*/,
                              bool /*HideSizes*/, bool /*Draw3SizesOn9*/, bool /*DivSizes*/)
    {
    }
    // A dimension line between two canvas points at distance D, labelled with
    // DSC or, when that is empty, with L rounded; FS 0 is DConfig's FontSizes.
    virtual void DrawSize(TZkImage & /*Image*/, double /*X1*/, double /*Y1*/, double /*X2*/,
                          double /*Y2*/, double /*L*/, double /*D*/, const QString & /*DSC*/,
                          bool /*DrawArraws*/, int /*FS*/)
    {
    }
    // Text S at the canvas point (X, Y), centred on it when XC, YC and A are 0.
    virtual void DrawCenteredText(TZkImage & /*Image*/, double /*X*/, double /*Y*/, double /*XC*/,
                                  double /*YC*/, double /*A*/, const QString & /*S*/, bool /*Clear*/)
    {
    }
    // Fills and outlines a contour in model coordinates (vertices X, Y, R).
    virtual void DrawPolyRect(TZkImage & /*Image*/, const TXMLItem & /*PolyRect*/, QRgb /*BC*/,
                              Qt::BrushStyle /*BS*/)
    {
    }
};
