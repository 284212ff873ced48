#pragma once

class TXMLItem;
class TZkImage;

// Binding of lines to the bar beside them. A binding lives in the line's
// AlType, AlMode, AlIndex, AlCIndex and AlConfigID; MakeAlign, which the
// model runs each time it configures the current level, puts every bound
// line back where its binding asks, finding the target by its ConfigID so
// that the binding survives renumbered vertices and lines.
//
// AlType: 0 free, 1 a contour edge of the level, 2 another line of the
// level, 10 a bottom edge of a level 1 field. AlMode: the side searched, 1
// (or 21) left, 2 (22) above, 3 (23) right, 4 (24) below, 11 the inner seam
// of a vertical edge.
class LineAlign {
public:
    explicit LineAlign(TZkImage &Image)
        : FImage(Image)
    {
    }

    // Binds the selected line to the nearest bar on side T (1 .. 4, 21 .. 24),
    // to the inner seam of the nearest vertical edge (11), or unbinds it (0).
    // Any other T, or a selection that is no line, does nothing.
    void Align(int T);
    // Moves every bound, straight, axis-parallel line of the current level.
    void MakeAlign();
    // Binds the selected horizontal line to the nearest straight bottom edge
    // of a level 1 field at or above it, else to the nearest one below.
    void AlignStvImpostUP();
    // Arms the align-to mode: the next click on a line aligns it to the
    // selected one.
    void LineAlignTo();

private:
    TXMLItem *SelectedLine() const;
    // Each puts the line where its binding asks; false when the binding
    // names no position.
    bool AlignToLevelOneEdge(TXMLItem *Line, const TXMLItem *Target, int Contur);
    bool AlignToBar(TXMLItem *Line, int AlType, const TXMLItem *Target, int Index1, int Index2);

    TZkImage &FImage;
};
