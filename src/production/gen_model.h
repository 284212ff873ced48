#pragma once

#include "foundation/xml/ecxml_parser.h"
#include "production/cut_input.h"
#include "production/cut_settings.h"
#include "production/range_list.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class TGenModel;

// What a running model reports while it runs, on the model's own thread; the
// runner passes it on to the window in the main thread.
class TGenModelObserver {
public:
    virtual ~TGenModelObserver() = default;
    // Result sheet fcollists was opened for a search.
    virtual void SheetAdded(TGenModel &model) = 0;
    // Result sheets were given back or dropped.
    virtual void SheetsChanged(TGenModel &model) = 0;
    // The model's gauge takes a colour (see TGenModel's colour constants).
    virtual void GaugeColour(TGenModel &model, int colour) = 0;
};

// One run of the genetic sheet-cutting optimiser: the parts and stock sheets,
// the population of genomes, the best layout of every result sheet and the
// guillotine decoder that scores a genome on a sheet. A profile bar is a
// sheet of width 1. Coordinates are whole millimetres.
//
// The model is driven by one thread at a time and touches only its own fields
// and its copy of the unit settings, so models run side by side without locks.
// Its draws come from its own generator, so a run repeats from its seed.
// Arrays are 1-based like the lists they index; each access is checked against
// its bound and raises ERangeError past it.
class TGenModel {
public:
    static constexpr int GenomeLength = 300;
    static constexpr int PopulationSize = 100;
    static constexpr int EliteCount = 20;        // Round(100 * 0.2)
    static constexpr int CrossoverLastSlot = 89; // Int((1 - 0.1) * 100), in extended precision
    static constexpr int MutationCount = 10;     // Round(100 * 0.1)
    static constexpr int RestartLimit = 5;
    static constexpr int StaleLimit = 25;
    static constexpr int MaxParts = 10001;
    static constexpr int MaxSheets = 10001;
    static constexpr int MaxResultSheets = 1001;
    static constexpr int MaxFreeRects = 500;
    static constexpr int MaxBreakLines = 10000;
    static constexpr int MaxTemplates = 200;
    // The decoder adds and halves coordinates in 32 bits, so a sheet's side
    // stays well below 2^30 mm.
    static constexpr int MaxSheetSide = 1000000000;

    // A stock sheet: length, width, pieces still available, number, kind
    // (1 a remnant, 0 a full sheet), storage cell, remark and defect text.
    struct Pane {
        int x = 0, y = 0, zqty = 0, fno = 0, t = 0;
        QString cel, zrem, defect;
    };
    // A part as loaded, with its exact sizes and texts.
    struct FCut {
        int id = 0, zqty = 0, fno = 0, zor = 0, zqtyl = 0, t = 0, qi = 0, fig = 0, pr = 0;
        double x = 0, y = 0;
        QString zrem, zrem1, zrem2, zrem3, zrem4, zrem5, CC, CT, Name, No, POS;
    };
    // One gene: the part noi with its orientation oi, cut order nor, choice of
    // the free rectangle ai, level limit nl, remnant ban rec, and the corner
    // xi, yi the decoder placed it at. A gene with noi 0 is empty.
    struct Gen {
        int xi = 0, yi = 0, noi = 0, oi = 0, nor = 0, ai = 0, nl = 0;
        bool rec = false;
        bool operator==(const Gen &) const = default;
    };
    // A usable remnant of a result.
    struct Rem {
        int id = 0, x = 0, y = 0, zqty = 0, cel = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        QString Rem;
    };
    // The working entry of one part kind: sizes rounded up, pieces left, the
    // part's row in FCuts, orientation rule (0 free, 1 or 2 force oi = zor - 1).
    struct CutEntry {
        int x = 0, y = 0, zqty = 0, fno = 0, zor = 0;
    };
    using Genom = FixedRange<Gen, 1, GenomeLength + 1>;
    using Ins = FixedRange<bool, 1, GenomeLength + 1>;
    using TGenMark = FixedRange<double, 0, 19>;

    // A free rectangle [x1, x2] by [y1, y2] of the decoder with its guillotine stage.
    struct FreeRect {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, stage = 0;
    };
    struct BreakLine {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    // A defect zone [x - r, x + r] by [y - r, y + r] of a sheet.
    struct Defect {
        int x = 0, y = 0, r = 0;
    };

    // Gauge colours of a model: loaded or failed, running, finished.
    static constexpr int ColourRed = 255;
    static constexpr int ColourSkyBlue = 15780518;
    static constexpr int ColourGreen = 32768;

    TGenModel();
    ~TGenModel();
    TGenModel(const TGenModel &) = delete;
    TGenModel &operator=(const TGenModel &) = delete;

    // ---- generator and marks
    quint32 Random(quint32 Range);
    double Random();
    static void ClearMark(TGenMark &GM);
    // True when GM2 is better than GM1 (the first differing criterion decides).
    static bool CompareMarks(const TGenMark &GM1, const TGenMark &GM2);

    // ---- genomes and the search of one sheet
    void RasmGenom(Genom &ListGenom, int noi, int NJ);
    int StoreDefGenom(Genom &VGenom, int &j);
    bool StoreBufGenom(Genom &VGenom, int &j);
    void GenFirstGenoms();
    void GenNextGeneration();
    void cross(Genom &gen1, Genom &gen2, int _i1, int _i2, int gd1, int gd2);
    void CorrectGenom(Genom &Gen, int _i, int gd);
    void FindPane();
    void ClearPFails();
    // Sets fcollists and grows the per-result-sheet lists (CheckLists).
    void SetColLists(int NC);
    void CheckLists();

    // ---- the decoder
    double UseGenom(Genom &ListGenom, int &CRC, Ins &Tins, int _i1, const int &PanesI, bool GroupPanes);
    bool isRecUse(int x, int y) const;
    static bool HasOwnPart(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    static bool HasOwnParts(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    static void InArea(int &xs1, int &ys1, int &xs2, int &ys2, int x1, int y1, int x2, int y2, int x3,
                       int y3, int x4, int y4);
    bool GetPLine(int x, int y, int &x1, int &y1, int &x2, int &y2) const;
    static bool IsSubSegment(int px, int py, int qx, int qy, int ax, int ay, int bx, int by);
    static int NextGuillotineStage(int s, int dir, int side);
    // The defect zones of a sheet's defect text "(x;y[;r])...", y measured
    // from the far edge of a sheet sheetX long and sheetY wide; EConvertError
    // on a bad text, and on a centre off the sheet or a half-size past it.
    static std::vector<Defect> ReadDefects(const QString &text, int sheetX, int sheetY);

    // Counts the pieces to lay out, the positive quantities of parts
    // 1..FColCuts, into totcolcuts and CurrQtyOfCuts. The counters are
    // 32-bit: a quantity that cannot be taken as optional pieces raises
    // ERangeError naming its row, a total past them one naming the set.
    void CountPieces();
    // Genes a builder may still write: pieces left in units of CurCutsDIV,
    // summed in 64 bits since each part may hold up to an int of them.
    qint64 AvailableGenes() const;
    // Genes a genome of the current sheet holds: min(CurrQtyOfCuts, GenomeLength).
    int GenomeGenes() const;
    // Loads the model's part list and sheets for a search driven by hand
    // (tests and benchmarks): sizes the lists and sets the counts; each
    // part's row number is its index.
    void SetParts(const std::vector<CutEntry> &parts);
    void SetSheets(const std::vector<Pane> &sheets);
    // A template prefix for the searches that follow (TListQty becomes 1).
    void SetTemplate(const Genom &genome, int count, int sheet);
    void ClearTemplates();

    // ---- a whole run
    // Loads the run from the input, in the main thread before the model
    // starts; NoCopy and _RandSeed are set first (they choose the part order
    // and RDepth). Observer stays as it is. A part size, quantity or total
    // of pieces a run cannot hold raises ERangeError (see CountPieces).
    void GetInitialData(const CutInput &input);
    // The sheet loop with the final decoding and the totals; the thread body.
    void Execute();
    // The result header "GlarimoOptResult"; startFolder is the program's
    // start-up folder (with its trailing separator).
    void StoreToXML(TECXMLParser &document, const QString &startFolder) const;

    // The sheet loop's step for copies without list order (RDepth 0): while
    // the last result sheet lies on the stock of the one before and got a
    // better mark, the two change places and the worse one is given back.
    void GiveBackWorseSheets();
    // The sheet loop's commit: cuts the best layout of the last result sheet
    // from as many stock sheets as its pieces allow and returns the genes
    // committed. A layout without pieces takes no sheet; a stopped run takes
    // no further one.
    int CommitSheet();

    // ---- post-processing of the result sheets
    void GroupEPanes();
    void DoOptRec();
    void UngroupResult();
    void ChangeLists(int i1, int i2);
    void CopyLists(int i2, int i1);
    void CalcRecyclers(double &slists, double &sstock, double &scuts, double &spo) const;

    // The thread's stop request, read after each try and each sheet.
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }

    // ---- settings copied from the unit settings when the model is loaded
    CutSettings Settings;

    // ---- parts and sheets
    RangeList<CutEntry> Cuts{1, MaxParts};
    RangeList<CutEntry> CurCuts{1, MaxParts};
    RangeList<CutEntry> CurCuts1{1, MaxParts};
    RangeList<FCut> FCuts{1, MaxParts};
    RangeList<Pane> Panes{1, MaxSheets};
    RangeList<Rem> RecCuts{1, MaxParts};
    RangeList<bool> PFail{0, MaxSheets};
    int colcuts = 0, FColCuts = 0, totcolcuts = 0, CurrQtyOfCuts = 0, colpanes = 0, PanesI = 0;
    int CurCutsDIV = 1;
    bool IntParOpt = false;
    int CurrecMode = 0;

    // ---- population, slots 1..PopulationSize
    RangeList<Genom> Generation{1, PopulationSize + 1};
    RangeList<Genom> NextGeneration{1, PopulationSize + 1};
    RangeList<Ins> GenIns{1, PopulationSize + 1};
    RangeList<int> GenCRC{1, PopulationSize + 1};
    RangeList<double> GenF{1, PopulationSize + 1};
    RangeList<double> GenPO{1, PopulationSize + 1};
    RangeList<TGenMark> GenMark{1, PopulationSize + 1};
    RangeList<int> GenPanesNo{1, PopulationSize + 1};
    RangeList<int> NextGenPanesNo{1, PopulationSize + 1};
    RangeList<int> GenDef{1, PopulationSize + 1};
    RangeList<int> NextGenDef{1, PopulationSize + 1};
    RangeList<int> LastUsed{1, PopulationSize + 1};

    // ---- per result sheet, 0..fcollists, grown by CheckLists
    int fcollists = 0;
    RangeList<TGenMark> ListMark{0, MaxResultSheets};
    RangeList<Genom> ListGenom{0, MaxResultSheets};
    RangeList<Ins> Tins{0, MaxResultSheets};
    RangeList<double> ListF{0, MaxResultSheets};
    RangeList<double> ListFt{0, MaxResultSheets};
    RangeList<double> ListPO{0, MaxResultSheets};
    RangeList<double> UO{0, MaxResultSheets};
    RangeList<int> TCRC{0, MaxResultSheets};
    RangeList<int> GenCutsQty{0, MaxResultSheets};
    RangeList<int> PanesNo{0, MaxResultSheets};
    RangeList<int> zqty{0, MaxResultSheets};
    RangeList<bool> RecalcPane{0, MaxResultSheets};
    RangeList<bool> OptZC{0, MaxResultSheets};
    RangeList<bool> IsParOpt{0, MaxResultSheets};

    // ---- buffer of good genomes: no search fills it
    int TBufQty = 0;

    // ---- template prefixes, 1..TListQty
    int TListQty = 0;
    RangeList<Genom> TList{1, MaxTemplates};
    RangeList<int> TlistCC{1, MaxTemplates};
    RangeList<int> TListPanesNo{1, MaxTemplates};

    // ---- search state
    int ContrFinds = RestartLimit, CurTry = 0;
    bool NRot = true;
    int RDepth = 0;
    bool CFindExcelents = false, MinStripMode = false, StoreToBufferMode = false, StoreToExMode = false;
    int CurNLValue = 0;
    bool CurRecValue = false;
    bool SloW = true;
    quint32 _RandSeed = 0;
    int NoCopy = 0;
    bool Finished = false;
    bool InThread = false;
    int BredGenerations = 0; // generations bred by the last FindPane (progress, benchmarks)
    Genom gen3;
    std::vector<int> cut1, cut2; // per part kind 1..colcuts, sized by the part list
    std::vector<int> str;        // cut points of cross
    bool a = false, bb = false;
    TECXMLParser Figures;

    // ---- decoder state, rebuilt by every UseGenom
    RangeList<FreeRect> FreeRects{1, MaxFreeRects}; // the free-rectangle table
    int colpane = 0;
    RangeList<BreakLine> RealCurrColPolomLines{0, MaxBreakLines};
    int RealCurrColPolom = 0;
    int MinRecSize = 0, MinRecSize1 = 1;
    int CurN = 0;
    int MinW = 0;

    // ---- results of a run
    TGenModelObserver *Observer = nullptr;
    int TotalColLists = 0; // result sheets; -1 while Execute runs
    int LeftCuts = 0;      // pieces not laid out
    double TUseMat = 0, TUseCuts = 0, TLeftO = 0, TLeftOK = 0;
    double TotalP = 0, TotalPO = 0, TotalPM = 0;
    int CRecCuts = 0;
    QString MatName;
    int FirstStockNo = 0;
    int _MaxW = 0, _MaxH = 0;
    bool GOptMode = false;
    CutParams Params; // the cutting parameters the run was loaded with

private:
    // A new gene for position pos of a genome: draws the part (with the RDepth
    // rule when asked), the discarded orientation, nor and ai; true when the
    // part has CurCutsDIV pieces left.
    bool DrawGene(Gen &gene, int pos, bool depthRule);
    int FirstAvailablePart() const;
    bool HasPieces(int part) const;
    // Writes the gene at pos and takes its pieces.
    void WriteGene(Genom &genome, int &pos, const Gen &gene);
    // Copies a gene's choices into a new gene of the current run.
    Gen TakeOver(const Gen &source) const;
    static void ClearFrom(Genom &genome, int pos, int last);
    void FillRandomGenes(Genom &genome, int &pos, int last, bool depthRule);
    int TournamentPick();

    // decoder helpers
    void AddBreakLine(int x1, int y1, int x2, int y2);
    void AppendFreeRect(const FreeRect &rect);
    void MergeFreeRect(int n);
    void TrimBreakLines(int i);
    void CutFreeRect(int n, const FreeRect &R, int px1, int py1, int px2, int py2, int nor);
    bool ChooseFreeRect(Gen &gene, const CutEntry &part, const Pane &sheet,
                        const std::vector<Defect> &defects, int &chosen, int &sx, int &sy);

    void SortParts();
    int PickSheet() const;
    void ReturnPieces(int e);
    void DecodeResults();
    void CalcTotals();
    void Report(void (TGenModelObserver::*event)(TGenModel &));
    void SetGauge(int colour);

    int FDecodeSheet = 0; // the sheet UseGenom lays out
    // the defect zones of the sheet decoded last, read again when its text changes
    bool FDefectsRead = false;
    QString FDefectText;
    int FDefectSheetX = 0, FDefectSheetY = 0;
    std::vector<Defect> FDefects;

    std::atomic<bool> FTerminated{false};
};
