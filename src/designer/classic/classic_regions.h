#pragma once

#include "calc/model_file/model_file_globals.h"

#include <map>
#include <vector>

class DataSet;
class TLineModel;

// One design line of the region search's work list.
struct WorkSegment {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    double R = 0;
    double LL = 0;
    bool RASM = false;
};

// Marks of the work list, one a segment, in its order.
using SegmentMarks = std::vector<bool>;

// The region search of the classic builder: finds the closed areas of the
// construction's points (main_t) and design lines (main_t1) and appends them
// to the model's openings after the CContur that exist, each walked clockwise
// as the canvas shows it, with the corner angles and the edges' radii.
//
// Snapping, the deletion of lines without length and the search itself are
// worked out on copies first: a refused drawing (over 1000 lines, or more
// regions than the store holds) leaves tables and regions as they were.
class ClassicRegionSearch {
public:
    // Marks holds U90 of the openings by region index.
    ClassicRegionSearch(TLineModel &Model, std::map<int, RegionMarks> &Marks);

    // The search. The model's points and design lines must be set.
    void FindUgolsExecute();

    // The work list the last search made, sorted and turned as it left it.
    const std::vector<WorkSegment> &SegmentWork() const { return FSegmentWork; }
    void SetSegmentWork(std::vector<WorkSegment> Segments) { FSegmentWork = std::move(Segments); }

    // Marks the segments with an end at (X, Y).
    void MarkLinesAtPoint(SegmentMarks &Marks, double X, double Y) const;
    // Turns the marked segments to start at (X, Y) and orders them among
    // themselves by their end's Y; unmarked segments keep their places.
    void SortSegmentsAtNode(const SegmentMarks &Marks, double X, double Y);

private:
    TLineModel &FModel;
    std::map<int, RegionMarks> &FMarks;
    std::vector<WorkSegment> FSegmentWork;
};

// The drawing's points or design lines; refused when the session bound none.
DataSet &TableOf(DataSet *Table);

// Appends a design line given in millimetres; it is stored to run to the
// left or upwards, turned round with its radius negated where needed.
void AppendPointRecord(TLineModel &Model, int Rasm, double X1, double Y1, double X2, double Y2, double R);
// Appends a point given in millimetres.
void AppendUselRecord(TLineModel &Model, double X, double Y);
