#pragma once

#include "production/cut_input.h"
#include "production/gen_model.h"

#include <memory>

class TCutRunner;

// Input rows for optimiser runs, material "Стекло 4".
CutPartRow PartRow(double x, double y, int quantity, int priority = 0);
CutSheetRow SheetRow(int x, int y, int quantity, int remnant = 0);
CutInput InputOf(std::vector<CutSheetRow> sheets, std::vector<CutPartRow> parts);

// A model of the given copy loaded from the input and run to its end.
std::unique_ptr<TGenModel> RunModel(const CutInput &input, int copy = 1);

// The model's result is sound (CutResultFaults finds nothing).
void ExpectEachPieceOnce(const TGenModel &model, const CutInput &input);

// Serves the main thread's events, through which the models report, until the
// runner's run has ended; fails the test when it has not within minutes.
void WaitForRun(const TCutRunner &runner);
