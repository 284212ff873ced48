#pragma once

// Size edits of the classic line model, called by the classic windows under
// these names. They move coordinates, never rebuild the model: an X (or Y)
// moves together with every point, design line, line record, glazing-bar
// line and region vertex that shares it (within 1e-5).
//
// The contour selector NOR: for CXInBase, CYInBase and the corner resizes 1
// is the whole construction and a contour index (<= 0) one contour, whose
// items are those found in it; for the point moves CXInBaseN and CYInBaseN
// -1 is the whole construction. Sizes are model units.

struct ConstrAreaInputs;
class TLineModel;
class TZkImage;

// Every coordinate equal to a becomes b; the special edges follow.
void CXInBase(TLineModel &Model, double a, double b, int NOR);
void CYInBase(TLineModel &Model, double a, double b, int NOR);
// The region vertices at X = a move to X = b, each sliding along the edge or
// line it lies on (a vertex of a sloped edge changes its Y too).
void CXInBaseN(TLineModel &Model, double a, double b, int NOR);
void CYInBaseN(TLineModel &Model, double a, double b, int NOR);
// Every X greater than XN (the impost alignment's points included) moves by Delta.
void MoveXInBase(TLineModel &Model, double XN, double Delta);
void MoveYInBase(TLineModel &Model, double YN, double Delta);
// Stretches the construction from the width XOld to Xnew: each X of the
// openings' vertices becomes X * Xnew / XOld, computed from the value before
// the resize, so no two values merge. Then UpdateConstrGabarits. A size that
// is not above 0 raises ERangeError and changes nothing.
void ResizeX(TLineModel &Model, double XOld, double Xnew, const ConstrAreaInputs &Inputs);
// The same for the height; nothing when the heights are equal.
void ResizeY(TLineModel &Model, double YOld, double Ynew, const ConstrAreaInputs &Inputs);
// Stretches contour NOR's part between XN and XN + XOld to the width Xnew,
// making room on the right (or closing the gap) first; then
// UpdateConstrGabarits and the model's OnCornerResized hook.
void ResizeUgolX(TLineModel &Model, int NOR, double XN, double XOld, double Xnew,
                 const ConstrAreaInputs &Inputs);
void ResizeUgolY(TLineModel &Model, int NOR, double YN, double YOld, double Ynew,
                 const ConstrAreaInputs &Inputs);

// Fictitious frame, sashes and beads of the product.
struct FictitiousFlags {
    bool FR = false;
    bool FST = false;
    bool FSH = false;
};
// The panel's boxes "{Рама}", "{Створка}" and "{Штапики}" as the calculation
// takes them: a fictitious frame makes the sashes fictitious too unless the
// construction has an opening sash.
FictitiousFlags RefreshF(bool FBox1, bool FBox2, bool FBox3, bool HasOpeningSash);
// Whether an opening of the classic model, or a sash of the graphic model
// (ModelTip 7), opens.
bool HasOpeningSash(const TLineModel &Model);
bool HasOpeningSash(const TZkImage &Image);

// The length of a segment in millimetres.
double FindComplexL(const TLineModel &Model, double x1, double y1, double x2, double y2);
// The same; CL does not change it.
double LenO(const TLineModel &Model, double x1, double y1, double x2, double y2, bool CL);
// The greatest X (Y) of the design lines' ends; 0 without design lines.
double GetMaxXX(const TLineModel &Model);
double GetMaxXY(const TLineModel &Model);
