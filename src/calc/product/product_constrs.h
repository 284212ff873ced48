#pragma once

#include "model/line_model/line_geometry.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class TXMLItem;
class TZkImage;

// The constructions of the product (the level-1 contours of the model bound
// as CalcState::ProductImage), their counts and global profile parameters,
// the product totals, and the registries the profile stages fill: the
// calculated elements and the weld groups of profile pieces.

// The named item (Conturs, Lines, ...) of level Level of the product model.
TXMLItem *ProductLevelItem(int Level, const QString &Name);

// Coordinates of the line model are equal within 1e-5.
bool FloatsNear(double a, double b);

// ConstrTable, the CONSTRS section of CalcXML and the product totals.
// More than 100 constructions raise ERangeError.
void CalcProductConstrs();
// Counts, sash maxima, blanks, flags and GlobalPP of construction n; with
// panes also the glazed openings from CalcPanes. A conflict of global
// profile parameters raises EMathError naming the parameter.
void LoadConstrContours(int n, bool WithPanes);
// The same for constructions 1..ConstrCount in order, their elements read once.
void LoadAllConstrContours(bool WithPanes);
void SumSashAreas();
// Slot k (1..20) takes p; a value of 0 or less is ignored, a second value
// that differs leaves the slot at -p.
void MergeGlobalPP(int k, int p);
// PP1..PP5 of the element's configuration record (looked up in Image with
// ResolveConfig, else the element is the record) merged into slots 1..5.
void CollectElementGlobalPP(const TZkImage &Image, const TXMLItem *Element, bool ResolveConfig);

// Registers an element by name, or updates the box, Q, GPT, L and the flags
// of one registered before (texts, NOS, NOR and ElementProps keep the first).
void RegisterCalcElement(const QString &Name, int ConfigID, double X1, double Y1, double X2, double Y2,
                         double R, int Q, int GPT, double L, const QString &Makes, const QString &Further,
                         int NOR, int NOS, bool SashInvert);
// The same for a stored classic construction: the direction from the ends
// alone, only NOS in ElementProps, NOR the line model's region at the middle.
void AddElementToCalcLists(const QString &Name, int Q, int GPT, double X1, double Y1, double X2, double Y2, double L,
                           int NOS);
// The piece of a profile: its element, copy, colour, cut, cell and ends.
struct ProfilePieceInput {
    int Q = 0;
    QString Element;
    int CT = 0;
    double CutLength = 0;
    QString CelNo;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool SashPiece = false;
    bool Horizontal = false;
    double SecondLength = 0;
    QString Prof;
};
// Adds the piece to weld group a; a new group must take the next number (a
// larger one raises ERangeError). A straight frame piece records where the
// imposts among its adjacent lines (T 1 between two of T 0, model line of
// type 0) cross it, measured from its end of greater Y or of smaller X.
void RegisterProfilePiece(int a, const ProfilePieceInput &Piece, TXMLItem *AdjacentLines);
// The side table of sash Sash (0..1000) from its outer contour: from the
// vertex of least X (ties: greatest Orientation * Y), each side's length, R,
// direction code (Y times Orientation), joint angles (Orientation * angle +
// 180) and the line-type code (10 + LType) of the line of Lines the vertex's
// LinkField names (1-based). More than 11 sides raise ERangeError.
void OrderContourSegments(int Sash, int Orientation, const TXMLItem *Contur, const QString &LinkField,
                          const TXMLItem *Lines);
// What meets the ends of one impost line.
struct ImpostJoints {
    int StartJoints = 0;        // other imposts joined at the start; -1 past the limit
    int EndJoints = 0;
    int SashCornersAtStart = 0; // sash corners where the impost runs along a sash side
    int SashCornersAtEnd = 0;
    bool CrossAtStart = false;  // the start alone lies on a sash side, off its corners
    bool CrossAtEnd = false;
};
// The joints of line LineIndex of Lines from the impost segments (INDEX, T,
// NOR, V1, V2, X1..Y2) and the opening sash contours (codes S<k> of
// SashCodes); the line's configuration record in the product model gives WR,
// the reach of a joint at an end. A limit above 2 marks that end -1.
ImpostJoints CountImpostJoints(int LimitStart, int LimitEnd, TXMLItem *Segments, TXMLItem *SashCodes,
                               TXMLItem *SashConturs, TXMLItem *Lines, int LineIndex);
// CountImpostJoints for all the lines of one level: the impost segments are
// read once, grouped by line and by frame, and the opening sash sides by
// frame once some impost needs them.
class ImpostJointIndex {
public:
    ImpostJointIndex(TXMLItem *Segments, TXMLItem *SashCodes, TXMLItem *SashConturs);
    ImpostJoints Count(int LimitStart, int LimitEnd, TXMLItem *Lines, int LineIndex);

private:
    struct Segment {
        int Index = 0;
        int NOR = 0;
        int V1 = 0;
        int V2 = 0;
        LinePoint Start;
        LinePoint End;
    };
    using Side = std::pair<LinePoint, LinePoint>;
    const std::vector<Side> &SashSides(int NOR);

    TXMLItem *FSashCodes;
    TXMLItem *FSashConturs;
    std::vector<Segment> FSegments; // the impost segments (T 1)
    std::unordered_map<int, std::vector<size_t>> FByLine;
    std::unordered_map<int, std::vector<size_t>> FByFrame;
    std::optional<std::unordered_map<int, std::vector<Side>>> FSashSides;
};
// The distance between the points in the first free slot (0) of the 100;
// nothing when all are used.
void AddCutPosition(double *Slots, double X1, double Y1, double X2, double Y2);
