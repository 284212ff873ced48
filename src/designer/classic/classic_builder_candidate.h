#pragma once

#include "model/line_model/line_geometry.h"

#include <optional>

class DataSet;

// The classic builder's line tools (ToolMode).
enum ClassicTool : int {
    NoTool = 0,
    HorizontalTool = 1,
    VerticalTool = 2,
    FreeLineTool = 3,
    SegmentTool = 6,
    ArcTool = 7,
};

// The candidate line of a tool through a point: the infinite line cut at the
// nearest crossed line on each side. Start is the left end (the lower one on
// the screen for a vertical line). Both IDs are -1 when one side crosses
// nothing; both ends then lie at the point itself.
struct CandidateLine {
    LinePoint Start;
    LinePoint End;
    int StartLine = -1;
    int EndLine = -1;

    bool Found() const { return StartLine >= 0 && EndLine >= 0; }
};

// The candidate through P (drawing units) over the lines table (ID, X1, Y1,
// X2, Y2, R): straight lines by the line's equation, arcs by their circle
// within their sweep (Movef). Angle is in degrees against the X axis for the
// free line; 90 is vertical. Nothing for NoTool; the segment and arc tools
// define no line and so always collapse.
std::optional<CandidateLine> CandidateThrough(const DataSet &Lines, int Tool, double Angle, LinePoint P);
// The twin for millimetre models (MoveFN): the line through P and a second
// point along the tool's direction, crossings by LineIntersection. A tool
// other than 1, 2, 3, 6 and 7 raises "{Неизвестный тип линии}!".
CandidateLine CandidateThroughN(const DataSet &Lines, int Tool, double Angle, LinePoint P);
