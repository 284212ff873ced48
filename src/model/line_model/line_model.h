#pragma once

#include "model/line_model/line_geometry.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class DataSet;

// One vertex of a region: its point, the angle at it in degrees and the
// signed radius of the edge from it to the next vertex (0 straight).
struct RegionVertex {
    double X = 0;
    double Y = 0;
    double Angle = 0;
    double R = 0;
};
// The outline is closed by repeating the first vertex at the end, so n
// vertices make n - 1 edges.
using RegionVertices = std::vector<RegionVertex>;

// A region's lists as the model file keeps them, one number text a vertex:
// X, Y, the edge radius R and the angle U.
struct RegionTexts {
    QStringList X;
    QStringList Y;
    QStringList R;
    QStringList U;
};

struct LineRecord {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    // Working copy of the ends: the classic drawing sets it from the ends
    // and trims it at the joints.
    double DrawX1 = 0;
    double DrawY1 = 0;
    double DrawX2 = 0;
    double DrawY2 = 0;
    // Where the impost drawing cut the ends against what they meet: the cut
    // points (0: that coordinate was not cut) and the cut angles in degrees
    // (90 where the end meets nothing).
    double CutX1 = 0;
    double CutY1 = 0;
    double CutX2 = 0;
    double CutY2 = 0;
    double CutA1 = 90;
    double CutA2 = 90;
    double R = 0;
    double a1 = 0;
    double a2 = 0;
    int noug = 0;
    int noug1 = 0;
    // Per-end values of the drawing, exchanged when the line is turned round.
    int EndMark1 = 0;
    int EndMark2 = 0;
    bool r1 = true; // end 1 is free: it lies on no other line
    bool r2 = true;
    bool s1 = false; // end 1 of a sash line lies on a line that is not a sash line
    bool s2 = false;
    bool sh1 = false; // end 1 lies on a shtulp line
    bool sh2 = false;
    bool nastvor = false; // a sash line
    bool shtulp = false;
    int typ = 0;

    LinePoint End1() const { return {X1, Y1}; }
    LinePoint End2() const { return {X2, Y2}; }
    LinePoint DrawEnd1() const { return {DrawX1, DrawY1}; }
    LinePoint DrawEnd2() const { return {DrawX2, DrawY2}; }
};

// A glazing-bar line (LINED).
struct GlazingBarLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    int W = 0;     // width of the bar
    int PW = 0;    // pane size when the bars were laid out; 0 = not recorded
    int PH = 0;
    QString NAME;  // glazing-bar type
    LinePoint End1() const { return {x1, y1}; }
    LinePoint End2() const { return {x2, y2}; }
};

struct LineSegment {
    LinePoint P1;
    LinePoint P2;
};

// Impost alignment of the classic designer; POINT 5 and 7 (indices 4 and 6)
// are X coordinates, POINT 6 and 8 (indices 5 and 7) Y coordinates.
struct TBAlign {
    std::array<int, 12> REC{};
    std::array<double, 8> POINT{};
};

// The outline figures that the calculation and the offer read, set by
// UpdateConstrGabarits (constr_areas.h).
struct ConstrFigures {
    QString SizeCaption; // width "x" height; ImgParam/ConstrDSC of the model file
    QString DesignerLabel;
    double TotalArea = 0;      // m²
    double TotalPerimeter = 0; // m
    double SashArea = 0;       // m², openings with a sash
    double NonRectArea = 0;    // m², openings whose pane is not a rectangle
    double NonRectSashArea = 0;
    int SashCount = 0;
};

// Joint of a straight profile and an arched one (CalcArcJointPoint).
struct ArcJoint {
    LinePoint Point;
    LinePoint Center;   // of the arc
    double Angle = 0;   // the joint angle, radians
    LinePoint Candidate; // where the straight profile's inner line meets the arched one
};

// An edge or line through a point (FindEdgeThroughPoint): two points on it
// and a third one, the end or a point along the tangent.
struct EdgeThroughPoint {
    LinePoint First;
    LinePoint Second;
    LinePoint Third;
};

// The box of the vertices and arc bulges, each coordinate times Scale and,
// with Whole, rounded to whole numbers (halves to even); nothing when empty.
std::optional<LineBox> VertexBounds(const RegionVertices &Vertices, double Scale, bool Whole);

// The classic line model of a construction: numbered regions with vertex
// lists, line records, glazing-bar lines, special edges, the impost
// alignment, and the construction's points and design lines, which are the
// main data module's data sets main_t (ID, X, Y) and main_t1 (ID, X1, Y1, X2,
// Y2, R, AI, RASM, LL) handed in by the session. Coordinates are model
// units; one unit is DrawScale millimetres.
//
// Regions -1000..1000: CConturR..0 are the construction's contours (an empty
// model has CConturR 1), 1..CContur the openings, CContur + 1..CConturS
// further regions. Searches for an enclosing contour use CConturR..-1.
// Indices outside their bounds raise ERangeError.
//
// The class's code by topic: line_model.cpp (storage and texts),
// line_model_regions.cpp (region predicates), line_model_lines.cpp (line
// records, end flags, joints). The edits and the outline figures are in
// line_model_edits.h and constr_areas.h.
class TLineModel {
public:
    static constexpr int MinRegion = -1000;
    static constexpr int MaxRegion = 1000;
    static constexpr int MaxLines = 1000;
    static constexpr int MaxSpecialEdges = 100;
    // The opening code of an opening without a sash.
    static constexpr int FixedGlazingCode = 16;

    TLineModel();

    // An empty model: no regions, lines or glazing-bar lines, DrawScale 1.
    // The data sets, the widths and the hook stay.
    void Clear();

    double DrawScale() const { return FDrawScale; }
    void SetDrawScale(double value) { FDrawScale = value; }
    // Overall width and height in millimetres.
    double XG() const { return FXG; }
    void SetXG(double value) { FXG = value; }
    double YG() const { return FYG; }
    void SetYG(double value) { FYG = value; }

    int CConturR() const { return FCConturR; }
    void SetCConturR(int value); // -1000..1
    int CContur() const { return FCContur; }
    void SetCContur(int value); // 0..1000
    int CConturS() const { return FCConturS; }
    void SetCConturS(int value); // 0..1000

    const RegionVertices &Regions(int index) const;
    RegionVertices &Regions(int index);
    // Fills a region from the model file's lists; a text that is not a
    // number raises EConvertError naming the region and the vertex, and
    // leaves the region as it was.
    void SetRegionTexts(int index, const RegionTexts &texts);
    RegionTexts GetRegionTexts(int index) const;
    int SashCodeByNOS(int index) const;
    void SetSashCodeByNOS(int index, int code);
    bool PaneActive(int index) const;
    void SetPaneActive(int index, bool value);
    // The region is divided by glazing bars and is not split again until
    // they are cancelled.
    bool RegionHasBars(int index) const;
    void SetRegionHasBars(int index, bool value);

    // Line records 1..1000, LineCount of them in use.
    int LineCount() const { return FLineCount; }
    void SetLineCount(int count);
    const LineRecord &Lines(int index) const;
    LineRecord &Lines(int index);

    // Glazing-bar lines 1..1000, LinedCount of them in use.
    int LinedCount() const { return FLinedCount; }
    void SetLinedCount(int count);
    const GlazingBarLine &LINED(int index) const;
    GlazingBarLine &LINED(int index);

    // Special edges 1..SpecialEdgeCount, filled by CollectSpecialEdges.
    int SpecialEdgeCount() const { return int(FSpecialEdges.size()); }
    const LineSegment &SpecialEdges(int index) const;

    TBAlign &BAlign() { return FBAlign; }
    const TBAlign &BAlign() const { return FBAlign; }

    DataSet *Points() const { return FPoints; }
    void SetPoints(DataSet *points) { FPoints = points; }
    DataSet *DesignLines() const { return FDesignLines; }
    void SetDesignLines(DataSet *lines) { FDesignLines = lines; }

    // Profile widths of the classic drawing, set by the panel's apply step.
    double ClassicWidthDefault() const { return FClassicWidthDefault; }
    void SetClassicWidthDefault(double value) { FClassicWidthDefault = value; }
    double ClassicWidthSpecial() const { return FClassicWidthSpecial; }
    void SetClassicWidthSpecial(double value) { FClassicWidthSpecial = value; }
    double ClassicWidthLine() const { return FClassicWidthLine; }
    void SetClassicWidthLine(double value) { FClassicWidthLine = value; }
    double ClassicWidthShtulp() const { return FClassicWidthShtulp; }
    void SetClassicWidthShtulp(double value) { FClassicWidthShtulp = value; }

    ConstrFigures &Figures() { return FFigures; }
    const ConstrFigures &Figures() const { return FFigures; }

    // Run after a corner resize: the pricing panel clears its change flags
    // and runs its Raspr and PricPr actions. The session fills it in.
    const std::function<void()> &OnCornerResized() const { return FOnCornerResized; }
    void SetOnCornerResized(std::function<void()> hook) { FOnCornerResized = std::move(hook); }

    // Regions (line_model_regions.cpp).
    // The angles seen from P along the outline add up to -360 degrees, or P
    // lies in the bulge of an outward arc.
    bool IsPointInContour(int Region, LinePoint P) const;
    // Region B lies in region A by its vertices' mean; always with Flag when
    // there is one contour only.
    bool RegionInRegion(int A, int B, bool Flag) const;
    bool SegmentMidInRegion(int Region, bool Flag, LinePoint P1, LinePoint P2) const;
    bool IsRegionRectangular(int Region) const;
    // The box in whole millimetres, arcs included; nothing for an empty region.
    std::optional<LineBox> GetRegionBounds(int Region) const;
    // The last contour CConturR..-1 holding the region (FindEnclosingRegion)
    // or the segment's middle (FindRegionAtPoint); 0 when none does.
    int FindEnclosingRegion(int Region) const;
    int FindRegionAtPoint(LinePoint P1, LinePoint P2) const;
    // The last opening with a sash holding the region or the segment's
    // middle; 0 when none does.
    int FindEnclosingOpening(int Region) const;
    int FindOpeningAtSegment(LinePoint P1, LinePoint P2) const;
    // P lies on an edge of the contour (Region <= 0) or of any contour
    // (Region > 0).
    bool PointOnRegionEdge(int Region, LinePoint P) const;
    // P lies on a straight edge of an opening with a sash.
    bool PointOnOpeningEdge(LinePoint P) const;

    // Line records (line_model_lines.cpp).
    bool PointOnPlainLine(LinePoint P) const;
    bool PointOnShtulpLine(LinePoint P) const;
    bool SegmentOnSpecialEdge(LinePoint P1, LinePoint P2) const;
    bool SegmentOnLineOfKind(bool nastvor, bool shtulp, double R, LinePoint P1, LinePoint P2) const;
    // The drawing width of a segment by the lines it lies on.
    double SegmentKindValue(LinePoint P1, LinePoint P2) const;
    // The contour edges running horizontally to the left.
    void CollectSpecialEdges();
    // Turns straight lines to run right or down and sets the end flags r, s
    // and sh of every line.
    void UpdateLineEndFlags();
    // The straight edge E1->E2 (width W1 mm) followed at E2 by the arc E2->A2
    // with radius R (width W2 mm).
    ArcJoint CalcArcJointPoint(LinePoint E1, LinePoint E2, LinePoint A2, double R, double W1,
                               double W2) const;
    // The arc A1->E2 (width W2 mm) followed at E2 by the straight edge E2->E3
    // (width W1 mm).
    ArcJoint CalcArcJointPointRev(LinePoint A1, LinePoint E2, LinePoint E3, double R, double W1,
                                  double W2) const;
    // The contour edge or line record (other than SkipLine) through P. With
    // ArcOption arcs count too: they give P and a point along the tangent;
    // with an Offset the arc is first moved by it and P becomes the nearest
    // crossing of the moved arc with the segment P-Q.
    std::optional<EdgeThroughPoint> FindEdgeThroughPoint(LinePoint P, int SkipLine, bool ArcOption,
                                                         double Offset, LinePoint Q) const;

private:
    double FDrawScale = 1;
    double FXG = 0;
    double FYG = 0;
    int FCConturR = 1;
    int FCContur = 0;
    int FCConturS = 0;
    std::vector<RegionVertices> FRegions;
    std::vector<int> FSashCodeByNOS;
    std::vector<char> FPaneActive;
    std::vector<char> FRegionHasBars;
    int FLineCount = 0;
    std::vector<LineRecord> FLines;
    int FLinedCount = 0;
    std::vector<GlazingBarLine> FLined;
    std::vector<LineSegment> FSpecialEdges;
    TBAlign FBAlign;
    DataSet *FPoints = nullptr;
    DataSet *FDesignLines = nullptr;
    double FClassicWidthDefault = 0;
    double FClassicWidthSpecial = 0;
    double FClassicWidthLine = 0;
    double FClassicWidthShtulp = 0;
    ConstrFigures FFigures;
    std::function<void()> FOnCornerResized;
};
