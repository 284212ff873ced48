#pragma once

#include <QString>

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
    // Text measures of the canvas; 0 without one.
    virtual double TextHeight(const QString &S) = 0;
    virtual double TextWidth(const QString &S) = 0;
    // Draws a dimension record's label.
    virtual void PrintSizeRec(TZkImage &Image, TXMLItem *Rec) = 0;
};
