#pragma once

#include "model/line_model/line_model.h"

// Hand-made classic models for the tests of the classic pages.

// Region Index of Model becomes the axis-parallel rectangle X1, Y1 .. X2,
// Y2 (model units), with glass unless told otherwise, and CConturS covers it.
inline void SetRectRegion(TLineModel &Model, int Index, double X1, double Y1, double X2, double Y2,
                          bool Glass = true)
{
    Model.Regions(Index) = {{X1, Y1, 90, 0}, {X2, Y1, 90, 0}, {X2, Y2, 90, 0}, {X1, Y2, 90, 0}, {X1, Y1, 90, 0}};
    Model.SetPaneActive(Index, Glass);
    if (Model.CConturS() < Index)
        Model.SetCConturS(Index);
}

// Region Index becomes the right triangle with its right angle at X1, Y2.
inline void SetTriangleRegion(TLineModel &Model, int Index, double X1, double Y1, double X2, double Y2)
{
    Model.Regions(Index) = {{X1, Y1, 45, 0}, {X2, Y2, 45, 0}, {X1, Y2, 90, 0}, {X1, Y1, 45, 0}};
    Model.SetPaneActive(Index, true);
    if (Model.CConturS() < Index)
        Model.SetCConturS(Index);
}
