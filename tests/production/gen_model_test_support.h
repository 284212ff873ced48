#pragma once

#include "production/gen_model.h"

#include <map>
#include <memory>
#include <vector>

// A model loaded by hand for one search of its first sheet: parts and sheets
// as given, the unit settings as given, the first result sheet open.
std::unique_ptr<TGenModel> MakeModel(const std::vector<TGenModel::CutEntry> &parts,
                                     const std::vector<TGenModel::Pane> &sheets, quint32 seed = 1000,
                                     const CutSettings &settings = {});

// Parts of width and length given, one kind per entry, each with its quantity.
TGenModel::CutEntry Part(int x, int y, int quantity, int zor = 0);
TGenModel::Pane Sheet(int x, int y, int quantity = 1, const QString &defect = {});

// A genome of the given parts, in order, all with the same choices.
TGenModel::Genom GenomeOf(const std::vector<int> &parts, int nor = 0, int ai = 0);

// How often each part occurs in genes 1..genes (empty genes left out).
std::map<int, int> PartCounts(const TGenModel::Genom &genome, int genes);
// Pieces to lay out per part kind of the model's part list.
std::map<int, int> PiecesToLayOut(const TGenModel &model);
