#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <future>
#include <memory>
#include <vector>

class ChildWriter;
class QObject;
class ElementHashes;
class TECXMLParser;
class TXMLItem;
class WorkContur;
class ZkImageView;
struct CutLine;
struct OffsetLine;

// One construction as a levelled XML model. The root's first ten children are
// the levels "0" .. "9" (frame, imposts, sashes, imposts in sashes, sashes in
// sashes, beads, glass and glazing bars, -, -, result), followed by DConfig
// (drawing configuration), PParams (one profile record C<ConfigID> per bar),
// PConfig and SConfig (drawing settings) and Config (the catalogue's profile
// configurations, filled by the calculation). Raising Level derives each
// level from the ones below; a level whose inputs did not change since its
// block last ran is skipped (its hash is kept in the level's Cache).
//
// The units of the class, by topic: zk_image.cpp (state, configuration
// records, edits, undo), zk_image_size.cpp (dimension changes),
// zk_image_config.cpp (profile configuration), zk_image_lines.cpp (offset
// lines), zk_image_queries.cpp (record queries, dimension chains, line
// regions, coordinate marks), zk_image_bars.cpp (bar lengths and end angles),
// zk_image_division.cpp (contour division), zk_image_contur_bars.cpp (the
// drawing-free half of the contour bars and of the drawing refresh),
// zk_image_levels.cpp (the level pipeline, frame and impost blocks) and
// zk_image_sash_levels.cpp (sash, shtulp and opening blocks).
class TZkImage {
public:
    TZkImage();
    ~TZkImage();
    TZkImage(const TZkImage &) = delete;
    TZkImage &operator=(const TZkImage &) = delete;

    // The model document and its root.
    TECXMLParser *Data() const { return FData.get(); }
    TXMLItem *Root() const;
    // Level n of the model, the root's n-th child. A loaded model that lacks
    // levels or holds them out of place gets them put back in place first.
    TXMLItem *LevelItem(int n) const;
    TXMLItem *DConfig() const;
    TXMLItem *PParams() const;

    // The editor's half (painting, alignment, dialogs); not owned, may be none.
    ZkImageView *View() const { return FView; }
    void SetView(ZkImageView *view) { FView = view; }

    // Published properties.
    int Level() const { return FLevel; }
    void SetLevel(int Value);
    double UMst() const { return FUmst; }
    void SetUMst(double value) { FUmst = value; }
    int SashCode() const { return FSashCode; }
    void SetSashCode(int value) { FSashCode = value; }
    bool SetupConstrType() const { return FSetupConstrType; }
    void SetSetupConstrType(bool value) { FSetupConstrType = value; }
    bool SetupDeleteContur() const { return FSetupDeleteContur; }
    void SetSetupDeleteContur(bool value) { FSetupDeleteContur = value; }
    int SelectType() const { return FSelectType; }
    void SetSelectType(int value) { FSelectType = value; }
    int SelectIndex() const { return FSelectIndex; }
    void SetSelectIndex(int value) { FSelectIndex = value; }
    int SelectContur() const { return FSelectContur; }
    void SetSelectContur(int value) { FSelectContur = value; }
    bool Interactive() const { return FInteractive; }
    void SetInteractive(bool value) { FInteractive = value; }
    bool Calc() const { return FCalc; }
    void SetCalc(bool value) { FCalc = value; }
    const QString &DefLineName() const { return FDefLineName; }
    void SetDefLineName(const QString &value) { FDefLineName = value; }
    double DefLineLength() const { return FDefLineLength; }
    void SetDefLineLength(double value) { FDefLineLength = value; }
    double DefLineAddL() const { return FDefLineAddL; }
    void SetDefLineAddL(double value) { FDefLineAddL = value; }
    double DefLineFixGabar() const { return FDefLineFixGabar; }
    void SetDefLineFixGabar(double value) { FDefLineFixGabar = value; }

    // Editor modes that the next mouse action consumes.
    bool SetupLine() const { return FSetupLine; }
    bool SetupLines() const { return FSetupLines; }
    bool ContinueSetup() const { return FContinueSetup; }
    bool MoveVertex() const { return FMoveVertex; }
    void SetMoveVertex(bool value) { FMoveVertex = value; }
    bool LineAlignTo() const { return FLineAlignTo; }
    void SetLineAlignTo(bool value) { FLineAlignTo = value; }
    double AddXLine() const { return FAddXLine; }
    // Editor property commands end a pending line placement.
    void SetSetupLine(bool value) { FSetupLine = value; }
    double AddYLine() const { return FAddYLine; }
    bool RoundLineW() const { return FRoundLineW; }

    // Mouse editing ends a placement, or keeps it going while Shift is held.
    void SetSetupLines(bool value) { FSetupLines = value; }
    void SetContinueSetup(bool value) { FContinueSetup = value; }

    // The model tree and its configuration records.
    void ClearDesigner();
    // Empties the model as ClearDesigner does but keeps the undo history, for
    // a command that replaces the whole model as one undo step.
    void ClearModel();
    TXMLItem *GetConfigRecord(const TXMLItem *Item) const;
    TXMLItem *GetConfigRootOfItem(const TXMLItem *Item) const;
    TXMLItem *GetDrawContur() const;
    bool ConturInDrawContur(const TXMLItem *Contur) const;
    // Whether the line's middle point (an arc's middle) lies in the draw
    // contour; true when none is chosen.
    bool LineInDrawContur(const TXMLItem *Line) const;

    // Sash codes.
    void SetupSashCode(double X, double Y);
    int EnclosingSashCode(const TXMLItem *Contur) const;

    // Edits of the model half.
    void AddNewLines(int H, int V);
    void AddNewLine(double X, double Y);
    void AddNewVertex();
    void DeleteVertex();
    void DeleteLine();
    void DeleteAllLines();
    void DeleteAllLinesInSelContur();
    void DeleteLinesOutsideFrame(TXMLItem *Lines);
    void ShowEditBarDialog(int BLevel, int BContur, int BVertex);
    // Applies the size dialog's answer (QuerySize()) to its record: a length
    // (T 1, 2, or -1, -2 from the selected line's end on), refused unless above
    // 0, or the width of line NO (T 20).
    void ChangeSizeOk(int ModalResult);
    void ChangeCoorInVertexes(const QString &CoorName, double XN, double XOld, double XNew, int P);
    void ChangeXInVertexes(double XN, double XOld, double XNew, int P);
    void ChangeYInVertexes(double YN, double YOld, double YNew, int P);
    bool CombineConturs(TXMLItem *Contur, const TXMLItem *AdContur) const;
    void CopyConfigIDs(const TXMLItem *Old, TXMLItem *New) const;
    quint32 HashConfigRefs(quint32 Hash, const TXMLItem *Item) const;

    // Undo history: each copy is the whole model, compressed, as Base64.
    // The copy's text is taken at once; its compression runs aside until the
    // history is next read, so the first step of a drag does not wait for it.
    void SaveToHistory();
    void RestoreFromHistory();
    int HistoryCount() const;

    void SetAutoScale();
    double TextHeight(const QString &S) const;
    double TextWidth(const QString &S) const;
    void PrintSizeRec(TXMLItem *Rec);

    // Lines moved by the editor.
    void UpdateLineNor(TXMLItem *Line);
    void UpdateLineXYbyCoors(int LI, int Level = -1);

    // Profile configuration of the current level.
    void SetConfig();
    void SetConfigID(TXMLItem *Rec);

    // Offset lines of bars, clipped at what they meet.
    void GetLines(const TXMLItem *Conturs, TXMLItem *GLines, TXMLItem *Lines, const QString &SN, bool UL);

    // Queries and dimension chains.
    void FindRecByID(int ID, int FLevel, TXMLItem *&Rec1, int &Rec1Index1, int &Rec1Index2) const;
    void MergeSizes(TXMLItem *Size) const;
    void MergeTwoSizes(const TXMLItem *Size1, TXMLItem *Size2) const;
    double CalcAngle(const TXMLItem *XMLItem, int I, const QString &SN) const;
    int GetLineNor(const TXMLItem *Line) const;
    // Appends the X and Y marks of the contours' vertices and arc extremes,
    // in whole millimetres, and of the lines' ends as they are; then groups
    // equal values and sorts both lists.
    void GetVertexCoors(const TXMLItem *Conturs, const TXMLItem *Lines, TXMLItem *Xlist,
                        TXMLItem *YList, int DT) const;

    // Bar lengths and end angles of line bars.
    void CalcLines(const TXMLItem *Lines, const TXMLItem *LConturs, TXMLItem *LResult);

    // Contour division.
    int UpdateConturs(const TXMLItem *Conturs, const TXMLItem *Lines, const TXMLItem *RLines,
                      TXMLItem *RConturs, TXMLItem *RConturLines, const QString &SN, bool DelSmal);
    void DivContur(TXMLItem *Conturs, int CI, int V1, int V2, double R, int LI, int VConfigID);

    // The bars of one contour: result records, inner contour, drawing.
    void DrawContur(bool Draw, int CI, const TXMLItem *Contur, TXMLItem *FContur, const QString &SN,
                    QString SNT, TXMLItem *CResult, TXMLItem *Lines, int PW);
    // Refreshes the drawing data of the current level (the extents below,
    // the level's profile configuration); paints through the view when Draw
    // is true.
    void UpdateDrawing(bool Draw);

    // The level pipeline's hashes.
    quint32 HashItem(quint32 Seed, const TXMLItem *Item, bool FollowRefs) const;
    quint32 CalcLevelHash(int Level);

    // How many times the block of each level 0 .. 6 has run (diagnostics).
    int BlockRuns(int Level) const;
    void ResetBlockRuns();

    // Warnings of the last computations (a joint allowance that could not be
    // added, ...), as translatable texts; cleared by ClearWarnings.
    const QStringList &Warnings() const { return FWarnings; }
    void ClearWarnings() { FWarnings.clear(); }
    void AddWarning(const QString &text);

    // The rendering pass's derived lists of the current level: the inner
    // contours (Draw/TTConturs) and the result lines (Draw/RLines); the
    // scratch lists and the size chains (Draw/FSizes) are emptied.
    void UpdateDrawLines();
    // The line set-up mode; switching it on clears the selection. Repaints.
    void SetFSetupFLine(bool Value);
    // Makes Value the current level without building it, for a picture of
    // an already built level.
    void SwitchLevelOnly(int Value) { FLevel = Value; }
    // The extents of the last drawing refresh in millimetres: the frames' box,
    // or the draw contour's when one is chosen.
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;

    // Public state of the drawing, kept for the editor. Image is the host
    // control whose cursor the painting sets.
    QObject *Image = nullptr;
    double CurrMST = 1;
    double DeltaX = 0;
    double DeltaY = 0;
    double LastClickX = 0;
    double LastClickY = 0;
    bool SashPopUP = false;

private:
    void EnsureLevels() const;
    // PParams/C<ConfigID>, made when missing.
    TXMLItem *ConfigRecord(int ConfigID) const;
    // Level pipeline (zk_image_levels.cpp, zk_image_sash_levels.cpp).
    void RunBlock(int L);
    void Block0();
    void Block1();
    void Block2();
    void Block3();
    void Block4();
    void Block5();
    void Block6();
    void CalcIConturLines(const QString &SN);
    // SetConfig's records of one level, with the name given for new lines;
    // without the alignment that SetConfig runs after them.
    void ConfigureLevel(int Level, const QString &DefLineName);
    // The region numbers of a level's lines (UpdateLineNor for each).
    void UpdateLinesNor(TXMLItem *Lines);
    // EmptyItem (Lines) and GetLines, rewriting Lines' own elements.
    void RebuildLines(const TXMLItem *Conturs, TXMLItem *GLines, TXMLItem *Lines, const QString &SN,
                      bool UL);
    // The tree-free halves of GetLines, UpdateConturs and DivContur, on the
    // lists of work_conturs.h.
    void GetWorkLines(const std::vector<WorkContur> *Conturs, const std::vector<TXMLItem *> &GLines,
                      std::vector<OffsetLine> &Lines, const QString &SN, bool UL);
    int UpdateWorkConturs(const std::vector<WorkContur> &Conturs,
                          const std::vector<const TXMLItem *> &Lines, const std::vector<CutLine> &Cuts,
                          std::vector<WorkContur> &RConturs, std::vector<WorkContur> *RConturLines,
                          const QString &SN);
    // GetLineNor over fields read once.
    static int LineNorIn(const std::vector<WorkContur> &Fields, const TXMLItem *Line);
    void DivideWorkContur(std::vector<WorkContur> &Conturs, int CI, int V1, int V2, double R, int LI,
                          int VConfigID, bool KeepPlace) const;
    void DetectShtulps(bool Mark);
    void CalcOpeningConturs(TXMLItem *Conturs, const QString &SN);
    // DrawContur writing through writers: FContur's writer hands out the
    // inner contour's vertices (and drops what it held beyond them), CResult's
    // the bar records.
    void WriteContur(bool Draw, int CI, const TXMLItem *Contur, ChildWriter *FContur,
                     const QString &SN, QString SNT, ChildWriter *CResult, TXMLItem *Lines, int PW);
    void OffsetConturs(const TXMLItem *A, TXMLItem *B, const QString &K);
    // A sash's offset contour (key SN) and bar records, kept for opening
    // codes only, and its outer contour (key WF).
    void WriteSashBars(int I, const TXMLItem *Sash, int Code, const QString &SN, ChildWriter &Offsets,
                       ChildWriter &Records, ChildWriter &Outer);
    void OffsetOpeningSashes(TXMLItem *B, const QString &K);
    int CutConturs(const TXMLItem *A, TXMLItem *L, TXMLItem *T, const QString &K, TXMLItem *R,
                   TXMLItem *S, const QString &CutKey = QStringLiteral("WR"));
    void AskShtulps();
    void CarrySashCodes(TXMLItem *SashCodes, TXMLItem *TSashCodes, const TXMLItem *NewConturs,
                        const TXMLItem *OldConturs);
    void WriteDimConturs(TXMLItem *Target) const;
    void RescaleChangedFields();

    // The undo copies compressed aside written into FHistory, in their order.
    void SettleHistory() const;

    std::unique_ptr<TECXMLParser> FData;
    std::unique_ptr<TECXMLParser> FHistory;
    // Undo copies still being compressed, oldest first; they follow FHistory.
    mutable std::vector<std::future<QString>> FPendingCopies;
    std::unique_ptr<ElementHashes> FHashes;
    ZkImageView *FView = nullptr;
    int FSashCode = 0;
    double FAddXLine = 0;
    double FAddYLine = 0;
    bool FRoundLineW = false;
    QString FDefLineName;
    double FDefLineLength = 0;
    double FDefLineAddL = 0;
    double FDefLineFixGabar = 0;
    bool FInteractive = false;
    bool FCalc = false;
    int FSelectIndex = 0;
    int FSelectType = 0;
    int FSelectContur = 0;
    bool FMoveVertex = false;
    bool FSetupLine = false;
    bool FSetupLines = false;
    bool FContinueSetup = false;
    bool FSetupConstrType = false;
    bool FSetupDeleteContur = false;
    bool FLineAlignTo = false;
    int FLevel = 0;
    double FUmst = 1.0;
    std::array<int, 7> FBlockRuns{};
    QStringList FWarnings;
};
