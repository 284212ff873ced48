#pragma once

// What decides whether a closed calculation counts in the orders window's
// buffer of pieces.
struct CountedSize {
    double W = 0; // overall width and height, model units times the model scale
    double H = 0;
    bool FictitiousFrame = false;
    bool FictitiousSash = false;
    int FConstrR = 0; // the global setting of fictitious constructions: 0, 1 or 2
    bool Virtual = false;
};

// A construction of 1 × 1 or less, a virtual one, or one whose fictitious
// frame (with FConstrR 1; with FConstrR 0 only with its sash fictitious too)
// makes it no product of its own, is not counted.
bool ConstructionNotCounted(const CountedSize &Size);
