#pragma once

// The cutting optimiser's unit settings: one value for every model of a run.
// Only the real-waste window writes it, before the models start; a model
// takes its own copy when it is loaded, so a running search never sees a change.
struct CutSettings {
    int TrimX = 0;        // a strip of this length at the start of a sheet stays unused
    int SawWidth = 0;     // kerf between pieces, 0 or more
    int MinRemnantX = 0;  // a leftover at least this long ...
    int MinRemnantY = 1;  // ... and this wide is a usable remnant
    bool NoRotation = true;
    bool PickSheetMode = false;  // each genome picks its stock sheet at random
    bool PairMode = false;       // parts cut in pairs; every run keeps it off
    // The remnant numbering and roll settings a real-waste run fixes. The
    // models cut bars without them; RemnantStep goes into the ".gld" file.
    int RemnantStep = 0;
    int RemnantAllowance = 0;
    int RollMinX = 0;
    bool RollMode = false;
    int RollStep = 0;
};

// The settings that models loaded from now on read.
CutSettings &UnitCutSettings();
