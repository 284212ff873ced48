#pragma once

// Overall size, areas and perimeter of a construction held in the classic
// line model, in millimetres, square metres and metres.

#include <vector>

class TLineModel;

// What the figures read of the layers above; the caller fills it.
struct ConstrAreaInputs {
    // The calculation panel Ctrl exists; without it the total area is 0.
    bool PanelExists = false;
    // The general setting "Считать площадь нестандартных конструкций по
    // квадратному габариту": contours count by their box.
    bool SquareGabaritArea = false;
    // Fictitious frame and sashes (product variables) and the global FConstrR.
    bool FR = false;
    bool FST = false;
    int FConstrR = 0;
    // PaneIsRectangle of the glass calculation by opening number; openings
    // beyond the list count as rectangular.
    std::vector<bool> PaneIsRectangle;
};

// Sets XG, YG and every figure of the model (TLineModel::Figures). Without
// any contour vertex the caption stays the translated "{непр.}" and XG and YG are 0.
void UpdateConstrGabarits(TLineModel &Model, const ConstrAreaInputs &Inputs);
// The sash and non-rectangular areas and the sash count of the openings.
void CalcConstrAreas(TLineModel &Model, const ConstrAreaInputs &Inputs);
// Area of a region, arcs bulging out added and arcs bulging in taken away;
// with BoundingBox the area of its box, arcs included.
double GetRegionArea(const TLineModel &Model, int Region, bool BoundingBox);
// Total area of the contours; 0 without the panel or for a fictitious frame.
double SumRegionAreas(const TLineModel &Model, const ConstrAreaInputs &Inputs);
double CalcConstrPerimeter(const TLineModel &Model);
