#pragma once

class TXMLItem;
class TZkImage;

// The frame's arc commands: a rectangular frame made an oval or an arch, a
// run of frame vertices made one arc through them, an arc made straight
// segments. They work on level 0's contours whatever level is shown; each is
// one undo step, checked whole before it changes anything, and redraws.
class ArcTools {
public:
    explicit ArcTools(TZkImage &Image);

    // The rectangle becomes the oval inscribed in its box (a circle for a
    // square), centred at the origin.
    void ConvertToArc();
    // The rectangle becomes an arch over its whole width.
    void ConvertToHalfArc();
    // The selected vertex and the one PointCount vertices further on become the
    // ends of one arc whose radius is the mean of the circles through each
    // vertex between them; those vertices go.
    void ConvertPointsToArc(int PointCount);
    // The selected arc edge becomes SegmentCount straight segments.
    void ConvertArcToLines(int SegmentCount);

private:
    // The width and height of contour 0 of level 0, refused unless it is a
    // rectangle with an extent.
    void RequireRectangleFrame(double &Width, double &Height) const;
    // Replaces the whole model but its catalogue configuration by one frame.
    void ReplaceFrame(const double (*Vertices)[3], int Count);
    TXMLItem *SelectedFrameContur() const;

    TZkImage &FImage;
};
