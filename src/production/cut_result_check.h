#pragma once

#include "production/cut_input.h"
#include "production/gen_model.h"

#include <QStringList>

#include <map>

// The pieces laid out over a finished model's result sheets by part number
// (the part row's DrawNo), each sheet counted zqty times.
std::map<int, int> LaidOutPieces(const TGenModel &model);

// What is wrong with a finished model's result against its input: each
// requested piece must be laid out exactly once over the result sheets (each
// counted zqty times) and none left. Empty when the result is sound.
QStringList CutResultFaults(const TGenModel &model, const CutInput &input);
