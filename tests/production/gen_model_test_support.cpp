/*
 * Builds models, parts, sheets and genomes by hand for the search tests and counts pieces in two
 * matching forms. PartCounts and PiecesToLayOut both leave zeros out, so their maps can be
 * compared directly.
 */
#include "gen_model_test_support.h"

std::unique_ptr<TGenModel> MakeModel(const std::vector<TGenModel::CutEntry> &parts,
                                     const std::vector<TGenModel::Pane> &sheets, quint32 seed,
                                     const CutSettings &settings)
{
    auto model = std::make_unique<TGenModel>();
    model->Settings = settings;
    model->MinRecSize = settings.MinRemnantX;
    model->MinRecSize1 = settings.MinRemnantY;
    model->_RandSeed = seed;
    model->SetParts(parts);
    model->SetSheets(sheets);
    // Calling front() on an empty vector is undefined, so a model without sheets gets mode 0.
    model->CurrecMode = sheets.empty() ? 0 : sheets.front().t;
    model->SetColLists(1);
    return model;
}

TGenModel::CutEntry Part(int x, int y, int quantity, int zor)
{
    return {x, y, quantity, 0, zor};
}

TGenModel::Pane Sheet(int x, int y, int quantity, const QString &defect)
{
    TGenModel::Pane sheet;
    sheet.x = x;
    sheet.y = y;
    sheet.zqty = quantity;
    sheet.defect = defect;
    return sheet;
}

TGenModel::Genom GenomeOf(const std::vector<int> &parts, int nor, int ai)
{
    TGenModel::Genom genome;
    // Genes count from 1, and those past the list keep what a new Genom holds.
    int pos = 1;
    for (int part : parts) {
        genome[pos].noi = part;
        genome[pos].nor = nor;
        genome[pos].ai = ai;
        ++pos;
    }
    return genome;
}

std::map<int, int> PartCounts(const TGenModel::Genom &genome, int genes)
{
    std::map<int, int> counts;
    for (int k = 1; k <= genes; ++k) {
        if (genome[k].noi != 0)
            ++counts[genome[k].noi];
    }
    return counts;
}

std::map<int, int> PiecesToLayOut(const TGenModel &model)
{
    std::map<int, int> pieces;
    // Reads the quantities in Cuts, not the working counts in CurCuts, so the answer still holds
    // after genomes were built.
    for (int i = 1; i <= model.colcuts; ++i) {
        if (model.Cuts[i].zqty > 0)
            pieces[i] = model.Cuts[i].zqty;
    }
    return pieces;
}
