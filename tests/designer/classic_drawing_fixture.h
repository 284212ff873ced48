#pragma once

#include "calc/model_file/model_file_globals.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"

#include <map>
#include <vector>

// A classic line drawing as the builder keeps it: the points table indexed
// by Y then X, the design-lines table and the line model over them.
struct ClassicDrawing {
    TLineModel Model;
    DataSet Points;
    DataSet Lines;
    std::map<int, RegionMarks> Marks;

    ClassicDrawing();
    // A design line with its two ends as points (each point once).
    void AddLine(LinePoint P1, LinePoint P2, double R = 0);
    void AddPoint(LinePoint P);
    // The region search; returns CContur.
    int Search();
    // The vertices of a region, the closing repeat included.
    std::vector<LinePoint> Vertices(int Region) const;
    std::vector<double> PointValues(const char *Name);
    std::vector<double> LineValues(const char *Name);
};

// A closed outline of straight lines through the points, in order.
void AddOutline(ClassicDrawing &Drawing, const std::vector<LinePoint> &Points);
