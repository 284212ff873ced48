/*
 * Drives the genetic search of TGenModel stage by stage, from its random draws up to a whole
 * FindPane run, mostly checking that no step loses or doubles a piece. The usual path is
 * MakeModel, GenFirstGenoms, EvaluateAll and GenNextGeneration, in that order, because breeding
 * ranks genomes by the marks the evaluation leaves. Genomes are compared by PartCounts where only
 * the pieces matter and by Parts where their order matters too. Slots, genes and part numbers in
 * the model start at 1, while the tests' own vectors start at 0.
 */
#include "gen_model_test_support.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Genom = TGenModel::Genom;

// Building a genome draws pieces from CurCuts, so the full counts are copied back before each
// RasmGenom call; otherwise it would find only what the call before left.
void RestoreCurCuts(TGenModel &model)
{
    for (int i = 1; i <= model.colcuts; ++i)
        model.CurCuts[i] = model.Cuts[i];
}

// The tests run this before each GenNextGeneration and before reading GenMark, so that the marks
// belong to the genomes now standing in Generation.
void EvaluateAll(TGenModel &model)
{
    for (int d = 1; d <= TGenModel::PopulationSize; ++d)
        model.GenF[d] = model.UseGenom(model.Generation[d], model.GenCRC[d], model.GenIns[d], d,
                                       model.GenPanesNo[d], false);
}

// Keeps the order of the genes, so two genomes with the same pieces in another sequence differ
// here though their PartCounts agree.
std::vector<int> Parts(const Genom &genome, int genes)
{
    std::vector<int> parts;
    for (int k = 1; k <= genes; ++k)
        parts.push_back(genome[k].noi);
    return parts;
}

} // namespace

TEST(GenModelGenerator, SeedRepeatsItsDrawsAndMarksCompareByTheFirstDifference)
{
    TGenModel first, second;
    first._RandSeed = 1000;
    EXPECT_EQ(first.Random(100), 37u);
    first._RandSeed = second._RandSeed = 77;
    // Both overloads are mixed so that either kind of draw has to advance the two seeds alike. At
    // i = 0 the floating-point branch runs, so no draw is asked for a range of 0.
    for (int i = 0; i < 1000; ++i) {
        if (i % 3 == 0) {
            const double value = first.Random();
            EXPECT_EQ(value, second.Random());
            EXPECT_GE(value, 0.0);
            EXPECT_LT(value, 1.0);
        } else {
            const quint32 value = first.Random(quint32(i));
            EXPECT_EQ(value, second.Random(quint32(i)));
            EXPECT_LT(value, quint32(i));
        }
    }

    TGenModel::TGenMark a, b;
    TGenModel::ClearMark(a);
    TGenModel::ClearMark(b);
    a[11] = b[11] = 0.5;
    // True means that the second mark beats the first. Equal marks give false both ways, which a
    // sort needs from its comparison.
    EXPECT_FALSE(TGenModel::CompareMarks(a, b));
    EXPECT_FALSE(TGenModel::CompareMarks(b, a));
    b[19] = -99;
    EXPECT_TRUE(TGenModel::CompareMarks(a, b));
    EXPECT_FALSE(TGenModel::CompareMarks(b, a));
    a[12] = 1; // an earlier criterion outweighs criterion 19
    EXPECT_FALSE(TGenModel::CompareMarks(a, b));
}

struct PartListCase {
    const char *name;
    std::vector<TGenModel::CutEntry> parts;
};

class GenModelGenomes : public testing::TestWithParam<PartListCase> {};

// Every builder lays out exactly the pieces still to lay out, one gene each.
TEST_P(GenModelGenomes, EveryBuilderKeepsThePiecesToLayOut)
{
    auto model = MakeModel(GetParam().parts, {Sheet(2000, 1000)});
    model->RDepth = 3;
    const int genes = model->CurrQtyOfCuts;
    ASSERT_LT(genes, TGenModel::GenomeLength);
    const auto pieces = PiecesToLayOut(*model);

    for (int slot : {1, 2, 3, 4}) {
        SCOPED_TRACE(slot);
        RestoreCurCuts(*model);
        Genom genome;
        model->RasmGenom(genome, slot, 1);
        EXPECT_EQ(PartCounts(genome, genes), pieces);
        EXPECT_EQ(genome[genes + 1].noi, 0);
    }

    model->GenFirstGenoms();
    for (int d = 1; d <= TGenModel::PopulationSize; ++d)
        ASSERT_EQ(PartCounts(model->Generation[d], genes), pieces) << d;

    // a genome stored for the sheet seeds the first genome of its next search
    EvaluateAll(*model);
    model->ListGenom[1] = model->Generation[7];
    model->GenCutsQty[1] = genes;
    model->PanesNo[1] = 1;
    model->SetColLists(2);
    model->GenFirstGenoms();
    EXPECT_EQ(Parts(model->Generation[1], genes), Parts(model->ListGenom[1], genes));

    // crossover at the cut points it finds, or by a swapped segment with its repair
    EvaluateAll(*model);
    for (int lastUsed : {genes, genes / 2}) {
        SCOPED_TRACE(lastUsed);
        Genom g1 = model->Generation[1], g2 = model->Generation[2];
        for (int slot : {21, 22}) {
            model->GenIns[slot].Fill(true);
            model->LastUsed[slot] = lastUsed;
        }
        model->cross(g1, g2, 21, 22, 0, 0);
        EXPECT_EQ(PartCounts(g1, genes), pieces);
        EXPECT_EQ(PartCounts(g2, genes), pieces);
    }

    // a genome holding one part twice as often as it has pieces is repaired
    Genom broken = model->Generation[3];
    // The overwritten last gene loses its part, so the repair has to drop a surplus piece and put
    // the missing one back. In the one_kind list both genes hold part 1 and nothing changes.
    broken[genes] = broken[1];
    model->CorrectGenom(broken, 3, 0);
    EXPECT_EQ(PartCounts(broken, genes), pieces);
}

// Each name becomes part of a test name, so it may hold only letters, digits and underscores. The
// entry with quantity 0 still takes part number 1, so that list's pieces begin at part 2.
INSTANTIATE_TEST_SUITE_P(
    PartLists, GenModelGenomes,
    testing::Values(PartListCase{"one_kind", {Part(300, 200, 40)}},
                    PartListCase{"few_kinds", {Part(300, 200, 5), Part(100, 100, 1), Part(700, 50, 12)}},
                    PartListCase{"with_empty_and_forced",
                                 {Part(300, 200, 0), Part(100, 100, 3, 2), Part(50, 50, 2, 1), Part(10, 10, 90)}},
                    PartListCase{"many_kinds_of_one",
                                 [] {
                                     std::vector<TGenModel::CutEntry> parts;
                                     for (int i = 0; i < 150; ++i)
                                         parts.push_back(Part(20 + i, 10 + i % 7, 1));
                                     return parts;
                                 }()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GenModelGenomes, BuildersStopAtTheLastPieceInsteadOfDrawingForEver)
{
    auto model = MakeModel({Part(100, 100, 2), Part(50, 50, 2)}, {Sheet(1000, 1000)});
    model->CurrQtyOfCuts = 10; // more genes asked than pieces left
    for (int slot : {1, 2}) {
        RestoreCurCuts(*model);
        // Starts full of part 1: a builder that merely stopped after the four pieces would leave
        // six stale genes, and the count over ten genes would show them.
        Genom genome = GenomeOf({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        model->RasmGenom(genome, slot, 1);
        EXPECT_EQ(PartCounts(genome, 10), (std::map<int, int>{{1, 2}, {2, 2}}));
    }
    // Part 1 has only two pieces, so two of the four genes must turn into part 2.
    Genom duplicates = GenomeOf({1, 1, 1, 1});
    model->CorrectGenom(duplicates, 1, 0);
    EXPECT_EQ(PartCounts(duplicates, 10), (std::map<int, int>{{1, 2}, {2, 2}}));
    model->GenFirstGenoms();
    EvaluateAll(*model);
    model->GenNextGeneration();
    EXPECT_EQ(PartCounts(model->Generation[100], 10), (std::map<int, int>{{1, 2}, {2, 2}}));
}

TEST(GenModelGenerations, NextGenerationKeepsTwentyElitesInOrderOfTheirMarks)
{
    auto model = MakeModel({Part(300, 200, 6), Part(450, 120, 5), Part(90, 610, 4)}, {Sheet(1200, 800)}, 4000);
    model->GenFirstGenoms();
    EvaluateAll(*model);
    std::vector<int> order(TGenModel::PopulationSize);
    for (int d = 1; d <= TGenModel::PopulationSize; ++d)
        order[size_t(d - 1)] = d;
    // Best mark first: the arguments are swapped because CompareMarks is true when its second mark
    // wins. The stable sort leaves genomes with equal marks in slot order, and the elites are
    // expected in that same order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return TGenModel::CompareMarks(model->GenMark[b], model->GenMark[a]);
    });
    std::vector<Genom> before;
    for (int d = 1; d <= TGenModel::PopulationSize; ++d)
        before.push_back(model->Generation[d]);
    const int genes = model->GenomeGenes();
    const auto pieces = PiecesToLayOut(*model);

    model->GenNextGeneration();
    EXPECT_FALSE(model->SloW);
    int elitesMutated = 0;
    for (int slot = 1; slot <= TGenModel::EliteCount; ++slot) {
        // The order list holds slots counted from 1, hence the two subtractions: if slot 57 is
        // best, order[0] is 57 and the first elite is before[56].
        const Genom &elite = before[size_t(order[size_t(slot - 1)] - 1)];
        EXPECT_EQ(Parts(model->Generation[slot], genes), Parts(elite, genes)) << slot;
        // Mutation may change an elite's nor and ai but not its parts, so the changed genes are
        // counted and may not exceed MutationCount over all elites together.
        for (int k = 1; k <= genes; ++k)
            elitesMutated += model->Generation[slot][k].nor != elite[k].nor || model->Generation[slot][k].ai != elite[k].ai;
    }
    EXPECT_LE(elitesMutated, TGenModel::MutationCount);
    for (int d = 1; d <= TGenModel::PopulationSize; ++d)
        EXPECT_EQ(PartCounts(model->Generation[d], genes), pieces) << d;
}

// The crossover bound is 89, so slot 90's child is replaced by a fresh genome:
// with every genome on its own sheet a fresh one draws its sheet anew.
TEST(GenModelGenerations, ChildrenAndElitesKeepTheirParentsSheetsFreshGenomesDrawOne)
{
    std::vector<TGenModel::Pane> sheets;
    for (int i = 0; i < 40; ++i)
        sheets.push_back(Sheet(1000 + 10 * i, 800, 5));
    auto model = MakeModel({Part(300, 200, 6), Part(450, 120, 5)}, sheets, 9000);
    model->CFindExcelents = true;
    model->GenFirstGenoms();
    std::set<int> firstSheets;
    for (int d = 1; d <= TGenModel::PopulationSize; ++d)
        firstSheets.insert(model->GenPanesNo[d]);
    // If the first genomes all shared one sheet, the checks further down would hold whatever the
    // breeding did.
    EXPECT_GT(firstSheets.size(), 10u);
    EvaluateAll(*model);
    std::vector<int> before;
    for (int d = 1; d <= TGenModel::PopulationSize; ++d)
        before.push_back(model->GenPanesNo[d]);
    int best = 1;
    for (int d = 2; d <= TGenModel::PopulationSize; ++d) {
        if (TGenModel::CompareMarks(model->GenMark[best], model->GenMark[d]))
            best = d;
    }
    model->GenNextGeneration();
    EXPECT_EQ(model->GenPanesNo[1], before[size_t(best - 1)]);
    const std::set<int> parentSheets(before.begin(), before.end());
    for (int slot = 1; slot <= TGenModel::CrossoverLastSlot; ++slot)
        EXPECT_TRUE(parentSheets.count(model->GenPanesNo[slot])) << slot;
}

TEST(GenModelGenerations, CrossSwapsAtACutPointOrSwapsASegmentAndRepairs)
{
    auto model = MakeModel({Part(100, 100, 1), Part(200, 100, 1), Part(300, 100, 2)}, {Sheet(1000, 1000)});
    const std::map<int, int> pieces{{1, 1}, {2, 1}, {3, 2}};
    for (int slot : {21, 22}) {
        model->GenIns[slot].Fill(true);
        model->LastUsed[slot] = 4;
    }
    Genom g1 = GenomeOf({1, 2, 3, 3}), g2 = GenomeOf({2, 1, 3, 3});
    model->cross(g1, g2, 21, 22, 0, 0);
    // A cut point is a gene after which both prefixes hold the same parts: {1, 2} and {2, 1} after
    // gene 2, {1, 2, 3} and {2, 1, 3} after gene 3. Swapping the prefixes at either point gives
    // the same children, so the expected order does not depend on which one is drawn.
    EXPECT_EQ(model->str, (std::vector<int>{2, 3}));
    EXPECT_EQ(Parts(g1, 4), (std::vector<int>{2, 1, 3, 3}));
    EXPECT_EQ(Parts(g2, 4), (std::vector<int>{1, 2, 3, 3}));

    // no prefix of the two holds the same parts before the last placed gene
    model->LastUsed[22] = 3;
    g1 = GenomeOf({1, 2, 3, 3});
    g2 = GenomeOf({3, 3, 2, 1});
    model->cross(g1, g2, 21, 22, 0, 0);
    // The prefixes are {1} and {3}, then {1, 2} and {3, 3}, then {1, 2, 3} and {3, 3, 2}. None
    // match, so str must be empty and not keep the 2 and 3 of the call before.
    EXPECT_TRUE(model->str.empty());
    EXPECT_EQ(PartCounts(g1, 4), pieces);
    EXPECT_EQ(PartCounts(g2, 4), pieces);
    EXPECT_NE(Parts(g1, 4), (std::vector<int>{1, 2, 3, 3}));
}

TEST(GenModelGenerations, MutationLeavesAGenomeWhosePrefixCoversAllPieces)
{
    auto model = MakeModel({Part(300, 200, 3), Part(100, 100, 2)}, {Sheet(1000, 1000)});
    // Three pieces of part 1 and two of part 2 fill all five genes, so the fixed prefix leaves no
    // gene for crossover or mutation to change.
    const Genom fixed = GenomeOf({2, 1, 1, 2, 1}, 1, 1);
    model->SetTemplate(fixed, 5, 1);
    model->GenFirstGenoms();
    EvaluateAll(*model);
    for (int generation = 0; generation < 3; ++generation) {
        model->GenNextGeneration();
        EvaluateAll(*model);
    }
    for (int d = 1; d <= TGenModel::PopulationSize; ++d) {
        EXPECT_EQ(model->GenDef[d], 5);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(model->Generation[d][k].noi, fixed[k].noi);
            EXPECT_EQ(model->Generation[d][k].nor, 1);
            EXPECT_EQ(model->Generation[d][k].ai, 1);
        }
    }
}

TEST(GenModelSearch, FindPaneEndsAfterFiveStaleTriesAndRepeatsFromItsSeed)
{
    auto search = [](quint32 seed) {
        auto model = MakeModel({Part(400, 300, 3), Part(250, 250, 2), Part(120, 600, 2)}, {Sheet(1000, 700)}, seed,
                               CutSettings{0, 4, 100, 100});
        model->FindPane();
        return model;
    };
    auto first = search(5000);
    auto again = search(5000);
    // The try counter ends one past its limit. Each try needs at least StaleLimit + 1 generations
    // to go stale, so the product is a lower bound, and generations that bring a gain come on top.
    EXPECT_EQ(first->CurTry, TGenModel::RestartLimit + 1);
    EXPECT_GE(first->BredGenerations, (TGenModel::StaleLimit + 1) * (TGenModel::RestartLimit + 1));
    EXPECT_TRUE(first->RecalcPane[1]);
    EXPECT_GT(first->ListF[1], 0.5);
    EXPECT_EQ(first->ListGenom[1], again->ListGenom[1]);
    EXPECT_EQ(first->ListMark[1], again->ListMark[1]);
    EXPECT_EQ(first->BredGenerations, again->BredGenerations);
    EXPECT_EQ(first->TCRC[1], again->TCRC[1]);
}

// The crossover counts every part kind a run accepts.
TEST(GenModelSearch, RunsWithMoreThanAThousandPartKindsBreed)
{
    for (int kinds : {1002, 5000}) {
        SCOPED_TRACE(kinds);
        std::vector<TGenModel::CutEntry> parts;
        // With one piece per kind and more kinds than genes, a repeated part shows as a count
        // above 1 and a gap as a total below GenomeLength.
        for (int i = 0; i < kinds; ++i)
            parts.push_back(Part(10 + i % 13, 10 + i % 11, 1));
        auto model = MakeModel(parts, {Sheet(150, 120)}, 3000);
        model->GenFirstGenoms();
        EvaluateAll(*model);
        model->GenNextGeneration();
        EvaluateAll(*model);
        model->GenNextGeneration();
        for (int d : {1, 21, 22, 89, 95}) {
            const auto counts = PartCounts(model->Generation[d], TGenModel::GenomeLength);
            int genes = 0;
            for (const auto &[part, count] : counts) {
                EXPECT_EQ(count, 1) << part;
                genes += count;
            }
            EXPECT_EQ(genes, TGenModel::GenomeLength);
        }
    }
}

TEST(GenModelBounds, IndexesPastTheBoundsRaiseRangeErrors)
{
    auto model = MakeModel({Part(10, 10, 1)}, {Sheet(100, 100)});
    EXPECT_THROW(model->Cuts[2], ERangeError);
    EXPECT_THROW(model->Panes[0], ERangeError);
    EXPECT_THROW(model->Generation[0], ERangeError);
    EXPECT_THROW(model->Generation[1][302], ERangeError);
    EXPECT_THROW(model->SetColLists(TGenModel::MaxResultSheets + 1), ERangeError);
    // The limit itself is allowed, and the refused call before it must leave the model usable.
    model->SetColLists(TGenModel::MaxResultSheets);
    EXPECT_NO_THROW(model->ListGenom[TGenModel::MaxResultSheets]);
    std::vector<TGenModel::CutEntry> tooMany(TGenModel::MaxParts + 1, Part(10, 10, 1));
    EXPECT_THROW(model->SetParts(tooMany), ERangeError);
}
