#pragma once

#include "calc/state/bounded_table.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_records.h"
#include "calc/state/indexed_name_list.h"
#include "calc/stages/pane_size.h"
#include "data/matlist.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/line_model/line_model.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class CalcEnvironment;
class CalcPanel;
class ModelDesigner;
class TZkImage;

// The points at which the calculation empties parts of its state, besides
// the general reset (CalcState::Reset). Each names what it empties.
enum class CalcResetPoint {
    FrameCellZero,          // RCells entry 0, before anything else
    Messages,               // CalcMessageList and ManDataDoc, as the product starts
    CalculationDocument,    // CalcXML; MinCrossingDistance back to 1000
    GlobalVariables,        // GlobalVarNames and GlobalVarValues
    UsedArticles,           // UsedArticlesDoc
    Panes,                  // pane and resize counts, DrawInOpeningXML, PaneContours, drawing pane count
    Elements,               // machining operations, profile configurations, weld groups, sash sides
    PaneTexts,              // PaneCaptions and PaneOverrideSuffixes
    PaneSizeConstructions,  // PaneSizeConstrList
    ProfileRows,            // ProfileRowsDoc
    Sashes,                 // SashCount and SashList
    DrawingPanes,           // the drawing pane count
    ProductRows,            // ProductList, before each margin walk and after the profiles
    WindowUnits,            // WindowUnitList
    ManData,                // ManDataDoc, once its data is packed
    GlazingBarLines,        // the line model's glazing-bar lines
    ProfileStage,           // ImpostScratchDoc, before frames, sashes and imposts
    StageNames,             // StageNamesDoc, before each profile stage
    Additions,              // AdditionsList, as the additional items start
    Registry,               // the element registry and ElementProps
};

// Everything one product calculation reads and writes besides its arguments:
// flags, documents, the roots handed to the walk, the material lists, the
// product's tables and numbers. One calculation uses it at a time; the
// program has one (Calc()), whose lifetime is the program's. Tables with
// fixed bounds raise ERangeError naming the table and the index.
//
// Some items have a second name under which other parts of the system know
// them; each is one variable with a reference as its alias.
//
// The classic line model (LineModel) keeps the items it already holds: the
// drawing scale, the region counts CConturR and CConturS, SashCodeByNOS,
// PaneActive and the glazing-bar lines.
class CalcState {
public:
    static constexpr int MaxConstr = 100;
    static constexpr int MaxSash = 1000;
    static constexpr int MaxSlot = 2000;
    static constexpr int MaxPane = 1000;
    static constexpr int MaxCell = 100;
    static constexpr int MaxSashSide = 10000;
    static constexpr int PriceGroups = 9;

    CalcState();
    ~CalcState();
    CalcState(const CalcState &) = delete;
    CalcState &operator=(const CalcState &) = delete;

    // The state's share of ResetCalcState, before every calculation: the
    // material lists of the product, the counts, the pane counts, the
    // messages, the caches and the cell texts.
    void Reset();
    void ResetAt(CalcResetPoint Point);

    // --- what the calculation works on -----------------------------------
    // The data sets, documents and settings, and the calculation panel; the
    // working session binds them, tests bind the fixture's. Unbound, the
    // accessors raise EDatabaseError.
    void BindEnvironment(CalcEnvironment *Environment) { FEnvironment = Environment; }
    CalcEnvironment &Environment() const;
    void BindPanel(CalcPanel *Panel) { FPanel = Panel; }
    CalcPanel &Panel() const;
    // The designer window whose graphic model the calculation takes.
    void BindDesigner(ModelDesigner *Designer) { FDesigner = Designer; }
    ModelDesigner &Designer() const;
    CalcHooks Hooks;
    TLineModel LineModel;

    // --- flags (the order server's ServiceMode is a process flag) --------
    bool CalcCurrent = false;          // the current product's calculation is up to date
    bool &CalcValid = CalcCurrent;
    bool PriceValid = false;           // the price sums match the calculation
    // Clears CalcValid and PriceValid: the selections, the model or the
    // calculation changed.
    void InvalidateResults()
    {
        CalcValid = false;
        PriceValid = false;
    }
    bool VirtualConstruction = false;  // the panel's virtual-construction box was checked
    bool &QuietCalc = VirtualConstruction;
    bool ReportRefusals = true;        // refusals stop the walk
    bool &RuleChecksOn = ReportRefusals;
    // The automation's recalculation without rules: a reported refusal joins
    // CalcMessageList and the walk goes on.
    bool CollectRefusals = false;
    bool ShowCalcWarnings = true;      // the messages may be shown at the end
    bool ProductNoPane = false;        // the product's pane type has no glass unit
    bool KeepCalcLists = false;        // the element registry is kept between calculations
    // A stored construction is recalculated from the order list or the
    // report host: refusals a finished model cannot avoid only warn.
    bool StoredRecalculation = false;
    // The model loader's flag: a construction is being loaded or designed;
    // outside it the system configuration is left alone.
    bool ConstrSessionActive = false;

    // --- documents: the engine's own six first, in their creation order ----
    TECXMLParser ManDataDoc;       // FubData, WelData before packing
    TECXMLParser ImpostScratchDoc; // piece keys of the main-profile stages
    TECXMLParser CellCounts;       // copy numbers per cell letter and number
    TECXMLParser ProfileRowsDoc;   // Profiles rows and their copy NORS
    TECXMLParser StageNamesDoc;    // base object names of the running profile stage
    TECXMLParser PipelineScratchDoc; // cleared at the end of the pipeline
    TECXMLParser CalcXML;          // the calculation document, root "CurrInfo"
    TECXMLParser CalcMessageList;  // one child per message, text in NAME
    TECXMLParser &CalcWarningList = CalcMessageList;
    TECXMLParser UsedArticlesDoc;  // one child per article ID of the model's profiles
    TECXMLParser UsedBeadsDoc;     // the beads of the product
    TECXMLParser ProductProfiles;  // the product's profile configurations
    TECXMLParser KomPredProfiles;
    TECXMLParser DrawInOpeningXML; // objects drawn in their opening (ID, NOP, W, H, T)
    TECXMLParser PaneContours;     // "Pane_" + n with contour points
    // Segments 1..GlazingBarSegmentCount of the pane split last.
    BoundedTable<GlazingBarSegment, 1, 100> GlazingBarSegments{"GlazingBarSegments"};
    int GlazingBarSegmentCount = 0;
    TECXMLParser ElementProps;     // one child per element name
    TECXMLParser OperationsXML;    // machining operations per element name
    TECXMLParser &MachiningOpsDoc = OperationsXML;
    TECXMLParser CalcCacheXML;     // caches of cell renumbering and of sorted lists

    // A message of the calculation: a new child of CalcMessageList, NAME := Text.
    void AddCalcMessage(const QString &Text);
    // CellCounts/Letter/n/Q := Copy, the child n made on first use: piece n
    // of the cell group belongs to product copy Copy.
    void SetCountItem(const QString &Letter, int n, int Copy);
    // The next element of the calculation: ElementNamePrefix followed by the
    // raised ElementCounter in base 36.
    QString NextElementName();

    // --- the product's global formula variables (parallel lists) ---------
    QStringList GlobalVarNames;
    QStringList GlobalVarValues;

    // --- the roots handed to the material-list walk, by slot 0..2000 ------
    QStringList CalcRootNames; // the root object of slot k at index k
    QStringList &ObjectNames = CalcRootNames;
    BoundedTable<QStringList, 0, MaxSlot> CalcRootVars{"CalcRootVars"};
    BoundedTable<QStringList, 0, MaxSlot> &ObjectVarLists = CalcRootVars;
    BoundedTable<int, 0, MaxSlot> CalcRootQty{"CalcRootQty"};
    BoundedTable<int, 0, MaxSlot> &ObjectQty = CalcRootQty;
    BoundedTable<ttipr, 0, MaxSlot> CalcRootReq{"CalcRootReq"};
    BoundedTable<ttipr, 0, MaxSlot> &ObjectRequisites = CalcRootReq;
    int CurrentSlot = -1; // the last slot the running stage filled; -1 none

    // --- material lists ---------------------------------------------------
    MaterialList CalcSpisok;      // the product's merged list
    MaterialList ProductList;     // rows of the product's root objects
    MaterialList GlassList;       // glass units, films, glazing bars, sandwich panels
    MaterialList SashList;        // sash assemblies, fittings, items bound to a sash
    MaterialList &FittingRowList = SashList;
    MaterialList AdditionsList;   // the other additional items
    MaterialList LineModelListA;  // the classic calculation's own rows
    MaterialList LineModelListB;
    MaterialList LineModelListC;
    MaterialList InstallationList;
    MaterialList WindowUnitList;
    MaterialList PaneSizeConstrList;
    MaterialList MachiningList;   // machining rows moved out by the keywords
    MaterialList &MachiningRowList = MachiningList;
    MaterialList KomPredList;     // the offer list
    // Every material row of the construction, one a material and price: the
    // list the pricing sums.
    MaterialList &FullSpisok = KomPredList;

    // --- tables of the product ---------------------------------------------
    BoundedTable<ConstrRecord, 1, MaxConstr> ConstrTable{"ConstrTable"};
    int ConstrCount = 0;
    BoundedTable<SashRecord, 0, MaxSash> SashTable{"SashTable"}; // records 1..SashCount
    int SashCount = 0;
    // The region each region is paired with at a shtulp; rebuilt with the
    // sash table, never stored with the model.
    BoundedTable<int, -MaxSash, MaxSash> ShtulpPartnerMap{"ShtulpPartnerMap"};
    // Index 0 is a scratch entry, panes 1..PaneCount.
    PaneTable CalcPanes{"CalcPanes"};
    int PaneCount = 0;
    // Opening sizes given by calculation objects, requests 1..OpeningResizeCount,
    // kept apart from the panes so that no product's panes can overwrite them.
    PaneTable OpeningResizeRequests{"OpeningResizeRequests"};
    int OpeningResizeCount = 0;
    BoundedTable<char, -MaxPane, MaxPane> PaneIsRectangle{"PaneIsRectangle"};
    BoundedTable<QString, 0, MaxPane> PaneCaptions{"PaneCaptions"};
    BoundedTable<QString, 0, MaxPane> PaneOverrideSuffixes{"PaneOverrideSuffixes"};
    BoundedTable<QString, -MaxCell, MaxCell> RCells{"RCells"}; // frame cell texts
    BoundedTable<QString, -MaxCell, MaxCell> SCells{"SCells"}; // sash cell texts
    // Weld groups by piece number 1..ProfilePieceCount.
    std::vector<ProfilePiece> ProfilePieces;
    int ProfilePieceCount = 0;
    IndexedNameList OperationElements; // element names with machining operations
    IndexedNameList &MachiningElementNames = OperationElements;
    QStringList MachiningElementMarks; // parallel to OperationElements
    ElementRegistry CalcElements;
    QString ElementNamePrefix;     // base-36 construction ID + "_"
    int ElementCounter = 0;
    BoundedTable<SashSideRecord, 0, MaxSashSide> SashSideList{"SashSideList"}; // entries 1..SashSideCount
    BoundedTable<SashSideRecord, 0, MaxSashSide> &ShtulpSideTable = SashSideList;
    int SashSideCount = 0;
    // Whether SashSideList holds the side of Element along sash NOS.
    bool HasSashSide(const QString &Element, int NOS) const { return FSashSides.contains({Element, NOS}); }
    // Entry SashSideCount + 1, emptied but for Element and NOS, counted; past
    // the table's end it raises ERangeError and nothing changes.
    SashSideRecord &AppendSashSide(const QString &Element, int NOS);

    // --- numbers of the product ------------------------------------------
    int ProductQty = 1;
    double ShapeCoef = 1;
    double MarginCoef = 1;
    double MountingTotal = 0;
    // The pricing's sums over FullSpisok; current while PriceValid is set,
    // kept until the next complete pricing.
    double MatPriceSum = 0;
    double MatCostSum = 0;
    double MatWeightSum = 0;
    double WindowUnitCount = 0;
    double MinCrossingDistance = 1000;
    int TJointCount = 0;
    int XJointCount = 0;
    int ImpostCount = 0;
    int ShtulpCount = 0;
    double SpecialProfileArea = 0; // m²
    double ConstrRNPK = 0;         // product totals of the pane areas
    double ConstrKGlass = 0;
    // Price groups 1..9.
    BoundedTable<double, 1, PriceGroups> BaseGroupMargins{"BaseGroupMargins"};
    BoundedTable<double, 1, PriceGroups> GroupPurchaseDiscounts{"GroupPurchaseDiscounts"};
    BoundedTable<QString, 1, PriceGroups> DiscountGroupNames{"DiscountGroupNames"};
    BoundedTable<double, 1, PriceGroups> SetGroupMargins{"SetGroupMargins"};
    BoundedTable<double, 1, PriceGroups> IncGroupMargins{"IncGroupMargins"};
    BoundedTable<double, 1, PriceGroups> GroupMargins{"GroupMargins"};
    int ClientTypeID = 0;
    int RequestRegionID = 0;  // region of an order-server request being served
    QByteArray KomplSnapshot; // the product's additional items
    int ColorChoice = 0;
    int ColorSideA = 0;
    int ColorSideB = 0;
    int ColorMass = 0;
    int CV = 0;
    int CN = 0;
    int ColorCode = 0;
    int DrawingColor = 0;
    QSet<int> ArticleKindFilter;
    int CurrentObjectID = 0; // object and discount group the glass and item stages prepare
    int CurrentRedID = 0;
    QString ProfileConfigNames;

    // --- the product's constructions (product_constrs.h) -----------------
    TZkImage *ProductImage = nullptr; // the model being calculated
    // The model being calculated; raises when there is none.
    TZkImage &Product() const;
    int ProductF = 0;                 // the selected construction type's F
    int &ConstrTypeF = ProductF;
    // The panel's selection, from which the calculation restores ProductF,
    // and the values the table cache gives the selected construction type
    // and gasket colour.
    int SelConstrTypeF = 0;
    int ConstrTypeID = 0;
    int UTypeUT = 0;
    int UTypeID = 0;
    int UTypeU = 0;
    double ShapeCoefCopy = 1;         // ShapeCoef as the pipeline saved it
    bool ProductHasTSash = false;     // some construction had a T-sash
    std::array<int, 20> GlobalPPSlots{}; // PP1..PP20 merged while scanning
    double TotalArea = 0;             // m², constructions that count
    double TotalPerimeter = 0;        // m
    double SashArea = 0;
    double NonRectArea = 0;           // non-rectangular level-2 contours
    double NonRectSashArea = 0;
    double SashTotalCount = 0;
    double XG = 0;                    // overall width and height
    double YG = 0;
    QString SizeCaption;              // "width x height", rounded

    // --- kept by one stage -----------------------------------------------
    double ItemNetHeight = 0;
    double ItemNetWidth = 0;
    int ColMS = 0; // mosquito-net pieces numbered so far in the product
    QStringList BeadSelectionNames;
    QString ProductPaneType; // the glass unit selected in the panel, as the glass stage began
    int paketc = 0;
    std::array<int, 5> CellOffsets{}; // of the cell letters R, S, I, M and Z

private:
    CalcEnvironment *FEnvironment = nullptr;
    CalcPanel *FPanel = nullptr;
    ModelDesigner *FDesigner = nullptr;
    // The element and sash of each entry AppendSashSide made since the
    // Elements reset.
    QSet<std::pair<QString, int>> FSashSides;
};

// The program's calculation state.
CalcState &Calc();
