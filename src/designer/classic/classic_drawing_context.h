#pragma once

#include "designer/classic_drawing_state.h"

class TLineModel;

// What the classic drawing routines work with while a picture is drawn: the
// shared drawing state and the line model drawn. The classic drawing makes
// one for its picture; tests set it.
struct ClassicDrawingContext {
    ClassicDrawingState &State;
    // Without a model there are no regions or lines to consult.
    const TLineModel *Model = nullptr;

    // Millimetres per drawing unit: the model's scale, 1 without a model.
    double UnitK() const;
    // A coordinate in drawing units, with a pixel shift added before
    // rounding, as a whole pixel of the picture.
    int PixelX(double X, double Shift = 0) const;
    int PixelY(double Y, double Shift = 0) const;
};

// The value rounded to the nearest whole number, halves to even; ERangeError
// when it does not fit 32 bits.
int RoundPixel(double Value);
