#pragma once

#include <QPointF>

class TXMLItem;
class TZkImage;

// The buttons and keys of a mouse event as the editing decides by them; the
// button that changed is not needed.
struct ZkShiftState {
    bool Left = false;
    bool Right = false;
    // The press is the second one of a double click.
    bool Double = false;
    bool Shift = false;
};

// Editing the current level of a construction with the mouse. A press places
// a line or a set of lines, applies a sash code, a construction type or an
// opening's exclusion, changes a size through its label, or selects by hit
// testing and starts a drag; a move drags the selection (snapped) or pans the
// view; a right click cancels every mode. X and Y are pixels of the picture
// that the image's last rendering pass drew (CurrMST, DeltaX, DeltaY).
class ZkMouseEditing {
public:
    explicit ZkMouseEditing(TZkImage &Image)
        : FImage(Image)
    {
    }

    void MouseDown(ZkShiftState Shift, double X, double Y);
    void MouseMove(ZkShiftState Shift, double X, double Y);
    void MouseUp(ZkShiftState Shift, double X, double Y);
    void MouseDownI(ZkShiftState Shift, int X, int Y) { MouseDown(Shift, X, Y); }
    void MouseMoveI(ZkShiftState Shift, int X, int Y) { MouseMove(Shift, X, Y); }
    void MouseUpI(ZkShiftState Shift, int X, int Y) { MouseUp(Shift, X, Y); }

    // Moves the selection by whole millimetres, as the arrow keys do: a
    // frame vertex or edge on level 0, a line's ends on any level.
    void MoveLine(int X, int Y);
    // Snaps a dragged frame vertex to the coordinates of the level's other
    // vertices and line ends that lie less than Delta millimetres away,
    // never to the dragged edge's own ends.
    void MoveSelectedToNearest(TXMLItem *Vertex, int Delta);

    // Screen point of the last press or pan step.
    QPointF LastMousePos() const { return FLastMousePos; }
    // A press is held.
    bool MoveImage() const { return FMoveImage; }

    // Every hit test reaches this far on the screen, in pixels.
    static constexpr double HitPixels = 10;

private:
    // The press itself; placing a line and a reversed line press again
    // through it while a handler runs.
    void Press(ZkShiftState Shift, double X, double Y);
    void Drag(double X, double Y);
    void Redraw();

    // What a click places, applies or asks (mouse_editing_clicks.cpp).
    void ToggleSelectedConturs(double x, double y);
    void PlaceLineSet(ZkShiftState Shift, double x, double y);
    void AskConstrTypes(double x, double y);
    void ToggleExclusions(double x, double y);
    void PlaceLine(ZkShiftState Shift, double x, double y);
    // Offers the size labels under the press; true when there was one.
    bool OfferSizes(double X, double Y);
    bool AskSize(const TXMLItem *Listed);
    // Selects what lies under the press; true when it aligned a line
    // instead, which ends the press.
    bool HitTest(ZkShiftState Shift, double x, double y);
    void AlignLine(int Line, int Target);
    void StartDrag();
    void OpenProperties();
    void CancelModes(double x, double y);

    TXMLItem *SelectedVertex(int Offset) const;
    TXMLItem *SelectedLine() const;
    // Recomputes the set points of the lines from the selected one on.
    void UpdateLinesFromSelected();

    TZkImage &FImage;
    QPointF FLastMousePos;
    bool FMoveImage = false;
    // The running drag has pushed its undo copy.
    bool FDragSaved = false;
    // A handler runs: events that a dialog of it lets through are dropped.
    bool FHandling = false;
};
