#pragma once

#include "model/line_model/constr_areas.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"

#include <random>
#include <vector>

// Fixtures of the line-model tests. Regions run as the model keeps them:
// seen on the canvas (Y downwards) clockwise, so a point inside sees the
// outline turn by -360 degrees.

struct SampleVertex {
    double X;
    double Y;
    double R = 0;
};

// The counters of the regions: contours CConturR..0, openings 1..Openings
// and no further regions.
void SetRegionCounts(TLineModel &Model, int CConturR, int Openings);
// Contours -2 (0..500 x 0..500) and -1 (the same Gap to the right of it)
// inside the outline 0; no openings yet.
void SetTwoContours(TLineModel &Model, double Gap);
// The inputs of the outline figures with the calculation panel present.
ConstrAreaInputs WithPanel();
void ExpectPoint(LinePoint P, double X, double Y, double Tolerance = 1e-9);

// Sets the region's vertices and closes the outline by repeating the first;
// every angle is 90.
void SetRegion(TLineModel &Model, int Region, const std::vector<SampleVertex> &Vertices);
// The rectangle X0..X1, Y0..Y1 as a region.
void SetRectRegion(TLineModel &Model, int Region, double X0, double Y0, double X1, double Y1);
// A polygon around (500, 500) with vertices at increasing angles, run as the
// model runs its regions: convex on a circle, else star-shaped with radii
// from 100 to 500 (concave as a rule).
std::vector<SampleVertex> RandomPolygon(std::mt19937 &Random, int Count, bool Convex);
// The shoelace area of the polygon, unsigned.
double ShoelaceArea(const std::vector<SampleVertex> &Polygon);
// Appends a line record; its working ends are its ends. Returns its number.
int AddLine(TLineModel &Model, double X1, double Y1, double X2, double Y2, double R = 0);

// The construction's points (main_t) and design lines (main_t1), handed to the model.
struct DesignData {
    DataSet Points;
    DataSet Lines;

    explicit DesignData(TLineModel &Model);
    void AddPoint(double X, double Y);
    void AddLine(double X1, double Y1, double X2, double Y2);
    // X or Y values of every record, in record order.
    std::vector<double> PointValues(const char *Name);
    std::vector<double> LineValues(const char *Name);
};
