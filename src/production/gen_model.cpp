/*
 * Searches for a good layout of one result sheet with a genetic algorithm. A genome lists genes
 * that each name a part, and marks rank the genomes. FindPane builds a first population, has
 * UseGenom evaluate it, stores the best genome in the result lists at index fcollists and breeds
 * new generations until progress stops. CurCuts counts the pieces that a genome under construction
 * can still take, so it must be reloaded from Cuts before each genome is built. The draws share
 * _RandSeed, so adding, dropping or reordering one changes the results that follow.
 */
#include "production/gen_model.h"

#include "platform/errors.h"

#include <algorithm>
#include <array>
#include <limits>

TGenModel::TGenModel()
{
    Generation.SetLast(PopulationSize + 1);
    NextGeneration.SetLast(PopulationSize + 1);
    TList.SetLast(1);
    GenIns.SetLast(PopulationSize + 1);
    GenMark.SetLast(PopulationSize + 1);
    for (auto *list : {&GenF, &GenPO})
        list->SetLast(PopulationSize + 1);
    for (auto *list : {&GenCRC, &GenPanesNo, &NextGenPanesNo, &GenDef, &NextGenDef, &LastUsed})
        list->SetLast(PopulationSize + 1);
    TlistCC.SetLast(1);
    TListPanesNo.SetLast(1);
    FreeRects.SetLast(MaxFreeRects);
    RealCurrColPolomLines.SetLast(MaxBreakLines);
    PFail.SetLast(0);
    Settings = UnitCutSettings();
    SetColLists(0);
}

TGenModel::~TGenModel() = default;

// ---- generator and marks

quint32 TGenModel::Random(quint32 Range)
{
    // The product wraps modulo 2^32, and the high half of Range times seed gives 0 to Range - 1.
    // Seed 1000 becomes 1631826825, for which Random(10) returns 3. Range 0 returns 0 but still
    // moves the seed.
    _RandSeed = _RandSeed * 134775813u + 1u;
    return quint32((quint64(Range) * quint64(_RandSeed)) >> 32);
}

double TGenModel::Random()
{
    _RandSeed = _RandSeed * 134775813u + 1u;
    return double(_RandSeed) / 4294967296.0;
}

void TGenModel::ClearMark(TGenMark &GM)
{
    GM.Fill(-100.0);
}

// True when GM1 is the worse mark. The first of the 20 entries that differs decides, so {5, 1,
// ...} is worse than {5, 3, ...} whatever follows. Equal marks give false, which lets callers keep
// what they already have.
bool TGenModel::CompareMarks(const TGenMark &GM1, const TGenMark &GM2)
{
    for (int i = 0; i <= 19; ++i) {
        if (GM1[i] < GM2[i])
            return true;
        if (GM1[i] > GM2[i])
            return false;
    }
    return false;
}

// ---- loading by hand

void TGenModel::SetParts(const std::vector<CutEntry> &parts)
{
    const int count = int(parts.size());
    for (auto *list : {&Cuts, &CurCuts, &CurCuts1})
        list->SetLast(count);
    FCuts.SetLast(count);
    for (int i = 1; i <= count; ++i) {
        Cuts[i] = parts[size_t(i - 1)];
        // Parts are renumbered by position, so fno is the 1-based index whatever the caller
        // passed.
        Cuts[i].fno = i;
        FCuts[i].fno = Cuts[i].fno;
        FCuts[i].zqty = Cuts[i].zqty;
        FCuts[i].x = Cuts[i].x;
        FCuts[i].y = Cuts[i].y;
        FCuts[i].zor = Cuts[i].zor;
    }
    colcuts = count;
    FColCuts = count;
    CountPieces();
}

void TGenModel::CountPieces()
{
    constexpr int most = std::numeric_limits<int>::max();
    // The sum is 64-bit so that it can pass the int limit before it is checked. The smallest int
    // has no positive counterpart and is refused; other negative quantities count as 0, so 5, -3
    // and 2 make 7 pieces.
    qint64 pieces = 0;
    for (int c = 1; c <= FColCuts; ++c) {
        const int quantity = Cuts[c].zqty;
        // an optional part's quantity is negated when its pass comes
        if (quantity < -most)
            throw ERangeError(QStringLiteral("{Строка %d: количество деталей вне допустимого диапазона}"),
                              {QString::number(c)});
        pieces += std::max(quantity, 0);
    }
    if (pieces > most)
        throw ERangeError(QStringLiteral("{Набор %s: деталей больше, чем %d}"),
                          {QStringLiteral("cuttings"), QString::number(most)});
    totcolcuts = int(pieces);
    CurrQtyOfCuts = totcolcuts;
}

void TGenModel::SetSheets(const std::vector<Pane> &sheets)
{
    colpanes = int(sheets.size());
    Panes.SetLast(colpanes);
    PFail.SetLast(colpanes);
    for (int i = 1; i <= colpanes; ++i)
        Panes[i] = sheets[size_t(i - 1)];
    ClearPFails();
    PanesI = 1;
}

void TGenModel::SetTemplate(const Genom &genome, int count, int sheet)
{
    // The first count genes will open each new genome, and a sheet above 0 overrides the sheet
    // chosen for it.
    TListQty = 1;
    TList[1] = genome;
    TlistCC[1] = count;
    TListPanesNo[1] = sheet;
}

void TGenModel::ClearTemplates()
{
    TListQty = 0;
    // The sheet entry must be cleared too, because RasmGenom and GenFirstGenoms read it without
    // looking at TListQty.
    TlistCC[1] = 0;
    TListPanesNo[1] = 0;
}

void TGenModel::ClearPFails()
{
    for (int i = 1; i <= colpanes; ++i)
        PFail[i] = false;
}

void TGenModel::SetColLists(int NC)
{
    CheckRange(NC, 0, MaxResultSheets);
    fcollists = NC;
    CheckLists();
}

void TGenModel::CheckLists()
{
    // Growth keeps at least five spare entries until MaxResultSheets caps it: with 10 entries, 5
    // sheets change nothing, while 6 leave 4 spare and extend the lists to 16.
    if (ListGenom.Last() - fcollists >= 5)
        return;
    const int last = std::min(fcollists + 10, MaxResultSheets);
    ListMark.SetLast(last);
    ListGenom.SetLast(last);
    Tins.SetLast(last);
    for (auto *list : {&ListF, &ListFt, &ListPO, &UO})
        list->SetLast(last);
    for (auto *list : {&TCRC, &GenCutsQty, &PanesNo, &zqty})
        list->SetLast(last);
    for (auto *list : {&RecalcPane, &OptZC, &IsParOpt})
        list->SetLast(last);
}

// ---- genes

int TGenModel::GenomeGenes() const
{
    return std::min(CurrQtyOfCuts, GenomeLength);
}

bool TGenModel::HasPieces(int part) const
{
    // A gene takes CurCutsDIV pieces at once: with a divisor of 2, a part with one piece left
    // can't be used, and five pieces give two genes.
    return CurCuts[part].zqty >= CurCutsDIV;
}

qint64 TGenModel::AvailableGenes() const
{
    qint64 genes = 0;
    for (int i = 1; i <= colcuts; ++i) {
        if (HasPieces(i))
            genes += CurCuts[i].zqty / CurCutsDIV;
    }
    return genes;
}

int TGenModel::FirstAvailablePart() const
{
    for (int i = 1; i <= colcuts; ++i) {
        if (HasPieces(i))
            return i;
    }
    return 0;
}

// A drawn part without pieces returns false with the random numbers used up, and the caller draws
// again for the same position. Under depthRule, the first RDepth positions take the first part in
// list order that still has pieces.
bool TGenModel::DrawGene(Gen &gene, int pos, bool depthRule)
{
    int part = int(Random(quint32(colcuts))) + 1;
    if (depthRule && pos <= RDepth) {
        if (const int first = FirstAvailablePart())
            part = first;
    }
    Random(2); // orientation: every run forbids rotation
    gene = Gen{};
    gene.noi = part;
    gene.oi = Cuts[part].zor > 0 ? Cuts[part].zor - 1 : 0;
    gene.nor = int(Random(2));
    gene.ai = int(Random(2));
    gene.nl = CurNLValue;
    gene.rec = CurRecValue;
    return HasPieces(part);
}

void TGenModel::WriteGene(Genom &genome, int &pos, const Gen &gene)
{
    genome[pos] = gene;
    CurCuts[gene.noi].zqty -= CurCutsDIV;
    ++pos;
}

TGenModel::Gen TGenModel::TakeOver(const Gen &source) const
{
    Gen gene;
    gene.noi = source.noi;
    gene.oi = source.oi;
    gene.nor = source.nor;
    gene.nl = source.nl;
    gene.ai = source.ai;
    gene.rec = CurRecValue;
    return gene;
}

void TGenModel::ClearFrom(Genom &genome, int pos, int last)
{
    for (int k = pos; k <= last; ++k)
        genome[k] = Gen{};
}

// One gene at a time, retrying positions whose part has no pieces left. When
// no part has pieces left at all the genome ends there: drawing on could
// never find one.
void TGenModel::FillRandomGenes(Genom &genome, int &pos, int last, bool depthRule)
{
    // One count suffices: a gene takes exactly CurCutsDIV pieces from a part that has that many,
    // so the total falls by one each time.
    qint64 available = AvailableGenes();
    while (pos <= last) {
        if (available == 0) {
            ClearFrom(genome, pos, last);
            return;
        }
        Gen gene;
        if (DrawGene(gene, pos, depthRule)) {
            WriteGene(genome, pos, gene);
            --available;
        }
    }
}

// Copies a randomly picked template into the genome and returns its length, which CorrectGenom and
// the mutations use as the prefix to leave alone.
int TGenModel::StoreDefGenom(Genom &VGenom, int &j)
{
    if (TListQty == 0)
        return 0;
    const int k = int(Random(quint32(TListQty))) + 1;
    const int count = TlistCC[k];
    for (int g = 1; g <= count; ++g)
        WriteGene(VGenom, j, TList[k][g]);
    return count;
}

// No search fills the buffer of good genomes, so there is never one to copy.
bool TGenModel::StoreBufGenom(Genom &, int &)
{
    return false;
}

// Builds a genome for slot noi from position NJ; CurCuts must be freshly loaded. Even slots get
// single random genes, odd ones get runs of the same part, where a coin decides between full runs
// and random lengths. The sheet and the template length go into the NextGen lists.
void TGenModel::RasmGenom(Genom &ListGenom, int noi, int NJ)
{
    const bool odd = noi % 2 != 0;
    const quint32 coin = odd ? Random(2) : 0;
    if (CFindExcelents) {
        bool anyUsable = false;
        // Without this scan the random pick below would never end when no sheet is usable; PanesI
        // then stays.
        for (int k = 1; k <= colpanes && !anyUsable; ++k)
            anyUsable = Panes[k].zqty >= CurCutsDIV && !PFail[k] && Panes[k].t == CurrecMode;
        int k = PanesI;
        while (anyUsable) {
            k = int(Random(quint32(colpanes))) + 1;
            if (Panes[k].zqty >= CurCutsDIV && !PFail[k] && Panes[k].t == CurrecMode)
                break;
        }
        NextGenPanesNo[noi] = k;
    } else {
        NextGenPanesNo[noi] = PanesI;
    }
    if (TListPanesNo[1] > 0)
        NextGenPanesNo[noi] = TListPanesNo[1];
    int pos = NJ;
    NextGenDef[noi] = StoreDefGenom(ListGenom, pos);
    if (Random(2) == 1)
        StoreBufGenom(ListGenom, pos);
    const int last = GenomeGenes();
    if (!odd) {
        FillRandomGenes(ListGenom, pos, last, true);
        return;
    }
    qint64 available = AvailableGenes();
    while (pos <= last) {
        if (available == 0) {
            ClearFrom(ListGenom, pos, last);
            return;
        }
        const int nor = int(Random(2));
        const int ai = int(Random(2));
        int part = int(Random(quint32(colcuts))) + 1;
        if (pos <= RDepth) {
            if (const int first = FirstAvailablePart())
                part = first;
        }
        Random(2); // orientation
        if (!HasPieces(part))
            continue;
        // HasPieces guarantees that q is at least 1. Seven pieces with a divisor of 2 give q = 3:
        // coin 1 draws a run of 1 to 3, coin 0 takes all 3, and the end of the genome cuts either
        // short.
        const quint32 q = quint32(std::min(CurCuts[part].zqty / CurCutsDIV, GenomeLength));
        const quint32 run = coin == 1 ? Random(q) + 1 : q;
        Gen gene;
        gene.noi = part;
        gene.oi = Cuts[part].zor > 0 ? Cuts[part].zor - 1 : 0;
        gene.nor = nor;
        gene.ai = ai;
        gene.nl = CurNLValue;
        gene.rec = CurRecValue;
        for (quint32 r = 0; r < run && pos <= last; ++r) {
            WriteGene(ListGenom, pos, gene);
            --available;
        }
    }
}

void TGenModel::GenFirstGenoms()
{
    IsParOpt[fcollists] = IntParOpt;
    const int last = GenomeGenes();
    // On the third sheet, two genomes start from the two earlier sheets, and a third from the
    // current sheet once FindPane has stored a result for it, so a new try builds on the best so
    // far.
    const int seeded = std::min(fcollists - 1 + (RecalcPane[fcollists] ? 1 : 0), PopulationSize);
    for (int i = 1; i <= seeded; ++i) {
        GenPanesNo[i] = Panes[PanesNo[i]].zqty > (IsParOpt[fcollists] ? 1 : 0) ? PanesNo[i] : PanesI;
        if (TListPanesNo[1] > 0)
            GenPanesNo[i] = TListPanesNo[1];
        for (int c = 1; c <= colcuts; ++c)
            CurCuts[c] = Cuts[c];
        int pos = 1;
        Genom &genome = Generation[i];
        GenDef[i] = StoreDefGenom(genome, pos);
        const Genom &source = ListGenom[i];
        const int sourceGenes = std::min(GenCutsQty[i], GenomeLength);
        for (int k = 1; k <= sourceGenes && pos <= last; ++k) {
            if (source[k].noi >= 1 && source[k].noi <= colcuts && HasPieces(source[k].noi))
                WriteGene(genome, pos, TakeOver(source[k]));
        }
        FillRandomGenes(genome, pos, last, true);
    }
    for (int i = std::max(seeded, 0) + 1; i <= PopulationSize; ++i) {
        for (int c = 1; c <= colcuts; ++c)
            CurCuts[c] = Cuts[c];
        RasmGenom(Generation[i], i, 1);
        // RasmGenom writes its sheet and template length to the NextGen lists, so they are copied
        // over.
        GenPanesNo[i] = NextGenPanesNo[i];
        GenDef[i] = NextGenDef[i];
    }
}

int TGenModel::TournamentPick()
{
    const int first = int(Random(PopulationSize)) + 1;
    int second = first;
    // The rivals must differ, which needs a population of at least two.
    while (second == first)
        second = int(Random(PopulationSize)) + 1;
    return CompareMarks(GenMark[first], GenMark[second]) ? second : first;
}

// The best EliteCount genomes pass on, tournament winners are copied in pairs and crossed, and
// fresh random genomes fill the end. Mutation then picks from all slots, elites included, before
// the result replaces Generation.
void TGenModel::GenNextGeneration()
{
    const int genes = GenomeGenes();
    auto copyInto = [&](int slot, int source) {
        for (int k = 1; k <= genes; ++k)
            NextGeneration[slot][k] = Generation[source][k];
        NextGenPanesNo[slot] = GenPanesNo[source];
        NextGenDef[slot] = GenDef[source];
    };
    std::array<bool, PopulationSize + 1> taken{};
    for (int slot = 1; slot <= EliteCount; ++slot) {
        int best = 0;
        for (int d = 1; d <= PopulationSize; ++d) {
            if (taken[size_t(d)])
                continue;
            if (best == 0 || CompareMarks(GenMark[best], GenMark[d]))
                best = d;
        }
        taken[size_t(best)] = true;
        copyInto(slot, best);
    }
    int i = EliteCount + 1;
    for (; i <= CrossoverLastSlot; i += 2) {
        const int p1 = TournamentPick();
        const int p2 = TournamentPick();
        copyInto(i, p1);
        copyInto(i + 1, p2);
        cross(NextGeneration[i], NextGeneration[i + 1], i, i + 1, NextGenDef[i], NextGenDef[i + 1]);
    }
    for (int slot = i - 1; slot <= PopulationSize; ++slot) {
        for (int c = 1; c <= colcuts; ++c)
            CurCuts[c] = Cuts[c];
        RasmGenom(NextGeneration[slot], slot, 1);
    }
    for (int m = 0; m < MutationCount; ++m) {
        const int g = int(Random(PopulationSize)) + 1;
        const int D = NextGenDef[g];
        // With D = 3, 10 pieces and a longer GenomeLength the offset is 0 to 6, so k is 4 to 10
        // and the template prefix stays as it is.
        const quint32 offset = Random(quint32(std::min(CurrQtyOfCuts - D, GenomeLength - D)));
        const quint32 kind = Random(2);
        const int k = D + 1 + int(offset);
        if (D < CurrQtyOfCuts && k <= genes) {
            Gen &gene = NextGeneration[g][k];
            if (kind == 0)
                gene.nor = 1 - gene.nor;
            else
                gene.ai = 1 - gene.ai;
        }
    }
    SloW = false;
    for (int slot = 1; slot <= PopulationSize; ++slot) {
        GenPanesNo[slot] = NextGenPanesNo[slot];
        GenDef[slot] = NextGenDef[slot];
        for (int k = 1; k <= genes; ++k)
            Generation[slot][k] = NextGeneration[slot][k];
    }
}

// The counters are sized by the part list, so every part kind a run accepts
// can be counted.
void TGenModel::cross(Genom &gen1, Genom &gen2, int _i1, int _i2, int gd1, int gd2)
{
    const int n = GenomeGenes();
    cut1.assign(size_t(colcuts) + 1, 0);
    cut2.assign(size_t(colcuts) + 1, 0);
    str.clear();
    int size = n;
    int differing = 0; // part kinds counted differently in the two prefixes
    auto count = [&](std::vector<int> &own, const std::vector<int> &other, int part) {
        if (part < 1)
            return;
        CheckRange(part, 1, colcuts);
        // Tracking only changes avoids comparing all counters at each position. For prefixes A, B
        // and B, A two kinds differ after the first gene and none after the second, so position 2
        // can be a cut point.
        const bool wasEqual = own[size_t(part)] == other[size_t(part)];
        ++own[size_t(part)];
        const bool isEqual = own[size_t(part)] == other[size_t(part)];
        differing += int(wasEqual && !isEqual) - int(!wasEqual && isEqual);
    };
    const int fixed = std::max(gd1, gd2);
    for (int j = 1; j <= n; ++j) {
        if (!GenIns[_i1][j] || !GenIns[_i2][j])
            size = std::min(size, j);
        if (j > LastUsed[_i1] || j > LastUsed[_i2])
            break;
        count(cut1, cut2, gen1[j].noi);
        count(cut2, cut1, gen2[j].noi);
        a = differing == 0;
        bb = gen1[j].noi == gen2[j].noi && (j == 1 || gen1[j - 1].noi == gen2[j - 1].noi);
        if (a && j > fixed && !bb)
            str.push_back(j);
    }
    if (!str.empty()) {
        const int L = str[size_t(Random(quint32(str.size())))];
        // Both prefixes hold the same number of each part, so swapping them keeps every part's
        // total and needs no repair.
        for (int k = 1; k <= L; ++k) {
            gen3[k] = gen1[k];
            gen1[k] = gen2[k];
            gen2[k] = gen3[k];
        }
        return;
    }
    if (size > fixed) {
        const int r = int(Random(quint32(size - fixed))) + 1;
        // This block can hold different parts in the two genomes, so their totals may no longer
        // fit and both are repaired.
        for (int k = fixed + 1; k <= fixed + r; ++k) {
            gen3[k] = gen1[k];
            gen1[k] = gen2[k];
            gen2[k] = gen3[k];
        }
        CorrectGenom(gen1, _i1, gd1);
        CorrectGenom(gen2, _i2, gd2);
    }
}

void TGenModel::CorrectGenom(Genom &Gen, int, int gd)
{
    const Genom O = Gen;
    for (int c = 1; c <= colcuts; ++c)
        CurCuts[c] = Cuts[c];
    for (int k = 1; k <= gd; ++k) {
        if (O[k].noi >= 1)
            CurCuts[O[k].noi].zqty -= CurCutsDIV;
    }
    const int last = GenomeGenes();
    int pos = gd + 1;
    int r = gd;
    // With two pieces of part 1 and a divisor of 1, genes 1, 1, 1, 2 become 1, 1, 2: the third is
    // dropped, later ones move up and the free end is filled at random.
    while (pos <= last && r + 1 <= last) {
        ++r;
        const int part = O[r].noi;
        if (part >= 1 && HasPieces(part))
            WriteGene(Gen, pos, TakeOver(O[r]));
    }
    FillRandomGenes(Gen, pos, last, false);
}

// ---- the search of one sheet

void TGenModel::FindPane()
{
    ClearMark(ListMark[fcollists]);
    CurTry = 1;
    BredGenerations = 0;
    // An improving try sets CurTry back to 1, so the search ends after ContrFinds tries in a row
    // without a better result.
    while (CurTry <= ContrFinds) {
        TGenMark tryBest;
        ClearMark(tryBest);
        GenFirstGenoms();
        int stale = 0;
        bool improved = false;
        // A stop is noticed after each generation: a try can take seconds.
        while (stale <= StaleLimit && !Terminated()) {
            for (int d = 1; d <= PopulationSize; ++d) {
                GenF[d] = UseGenom(Generation[d], GenCRC[d], GenIns[d], d, GenPanesNo[d], false);
                if (!CompareMarks(tryBest, GenMark[d]))
                    continue;
                // Any better mark within the try resets the count, even one below the best of
                // earlier tries; after that StaleLimit more generations may pass without progress.
                stale = 0;
                tryBest = GenMark[d];
                if (!CompareMarks(ListMark[fcollists], GenMark[d]))
                    continue;
                improved = true;
                // These entries describe one genome and must be stored together, before
                // GenNextGeneration overwrites Generation.
                ListMark[fcollists] = GenMark[d];
                ListF[fcollists] = GenF[d];
                ListPO[fcollists] = GenPO[d];
                ListGenom[fcollists] = Generation[d];
                Tins[fcollists] = GenIns[d];
                TCRC[fcollists] = GenCRC[d];
                GenCutsQty[fcollists] = CurrQtyOfCuts;
                PanesNo[fcollists] = GenPanesNo[d];
                RecalcPane[fcollists] = true;
            }
            GenNextGeneration();
            ++BredGenerations;
            ++stale;
        }
        if (improved)
            CurTry = 0;
        ++CurTry;
        // A stop leaves the best genome found so far in the result lists.
        if (Terminated())
            return;
    }
}
