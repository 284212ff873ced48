#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

class TXMLItem;

// One bead selection: the calculation object and the article it stands for.
struct BeadSlot {
    QString Object;
    QString Article;
};

// The eight bead kinds of the apply step, in their slot order.
enum BeadKind {
    FrameBead,
    SashBead,
    FrameSandwichBead,
    SashSandwichBead,
    FrameSandwich32Bead,
    SashSandwich32Bead,
    FrameSandwich40Bead,
    SashSandwich40Bead,
    BeadKindCount
};

// What the calculation reads of the calculation panel: the selections the
// user makes, what the Apply action sets from them (the calculation profile
// state) and what the colour refresh sets. The panel owns it; the
// calculation reads it between the panel's Apply and its own end.
struct CalcPanelState {
    // --- the selectors ---------------------------------------------------
    QString ProfSysName;      // profile system
    QString FurnName;         // fittings system
    QString PaneTypeName;     // ComboBoxPaneTypes, shown text
    int PaneTypeIndex = 0;    //   its item index
    QStringList PaneTypeItems; //  the glass units it offers
    QString LamColorName;     // LamTypesCBX, shown text
    int LamColorIndex = 0;    //   its item index (0: the first entry, no lamination)
    QString LamSideName;      // LamTypesType, shown text ("" when none is chosen)
    QString ConstrTypeName;   // ComboBoxCTypes
    int ConstrTypeIndex = 0;
    QString SealName;         // ComboBoxUTypes
    QString DecorName;        // ComboBoxFDecors
    QString OverlayColorName; // overlay-colour selector
    int OverlayColorIndex = 0;
    int Qty = 1;              // SpinEditQty
    // Discount edits RR0 .. RR9 as typed.
    std::array<QString, 10> RR;
    bool MountingBox = false;     // CheckBox1 "{Монтаж}/{Демонтаж}"
    bool MountingOnlyBox = false; // CheckBox2 "{Монтаж}"
    bool DemountingBox = false;   // CheckBox3 "{Демонтаж}"
    std::array<bool, 5> OrderOptions{};
    // Offer-option boxes "OC_" + ID, by option ID; an option without a box is absent.
    QMap<int, bool> OfferOptions;
    bool CheckBoxVirtual = false;
    bool CheckBoxDistConstrTypes = false;
    bool FBox1 = false; // fictitious frame
    bool FBox2 = false; // fictitious sash
    bool FBox3 = false; // fictitious beads
    // The text of the non-rectangular-sash warning label; empty when hidden.
    QString NonRectSashWarning;

    // --- set by the Apply action -------------------------------------------
    int ProductQty = 0;
    QString ProfileSystemPrefix; // profile system name + "_"
    QString FittingsPrefix;      // fittings name + "_"
    QString GlassUnitName;
    QString AppliedColorName;
    QList<int> ShtulpLeftCodes;
    QList<int> ShtulpRightCodes;
    QString ramap;
    QString impostp;
    QString vnimpastp;
    QString stvorka;
    QString AssembledSashObjectName;
    QString ThresholdObjectName;
    QString ShtulpObjectName;
    std::array<BeadSlot, BeadKindCount> BeadSlots;
    int FrameArticleID = 0; // -1 for a fictitious element
    int SashArticleID = 0;
    int ShtulpArticleID = 0;
    double ShtulpWidth = 0;
    int SandwichBeadArticleID = 0;
    double SandwichThickness = 0;
    bool LamSidesSwapped = false; // the sash is a T-sash
    int ThresholdIndicator = 0;   // the profile selection's threshold byte
    bool mehpar = false;
    // The main articles selected, one ID each.
    QList<int> SelectedArticles;
    std::array<int, 5> GlobalProfileParams{};
    // Offsets and widths of the classic drawing, stored as DrawPrms.
    double otir = 0, otslrg = 0, otsvr = 0, otshrg = 0, otpr = 0;
    double otip = 0, otslpg = 0, otsvp = 0, otshpg = 0, otrp = 0;
    double wimpost = 0, wimpostv = 0, otii = 0, otslig = 0, otsvi = 0, otshig = 0, otshtvni = 0;
    double otslio = 0, otslro = 0, otslpo = 0, otvnir = 0, otvnii = 0, otrashst = 0;
    double otshro = 0, otshio = 0, otshpo = 0, DeltaZ = 0;
    double otsvsh = 0, otslshtg = 0, otshshtg = 0, otvnisht = 0, hshnakl = 0;
    double ClassicWidthDefault = 0, ClassicWidthSpecial = 0, ClassicWidthLine = 0, ClassicWidthShtulp = 0;

    // --- set by the colour refresh -----------------------------------------
    int ColorChoice = 0; // item index + 1 of the lamination list; 2 or more: laminated
    int ColorSideA = 0;  // 0 none, 1 outside, 2 inside, 3 both
    int ColorSideB = 0;
    int ColorMass = 1;   // 2: coloured in the mass
    QString FullColorName;
    int CV = 0;
    int CN = 0;
    int ColorCode = 0;
    int DrawingColor = 0;
};

// The calculation panel as the calculation calls it. The pricing panel
// implements it; tests implement it over a state of their own. Later parts of
// the calculation add the panel operations they call.
class CalcPanel {
public:
    virtual ~CalcPanel() = default;
    virtual CalcPanelState &State() = 0;
    // The Apply action: the profile state from the selections.
    virtual void ApplyExecute() = 0;
    // The lamination and colour values from the colour selectors.
    virtual void RefreshColorInfo() = 0;
    // The current additional item (in edit state) takes OName, DName,
    // LType, WR, OR_ID, RGROUP and PP1..PP5 from a special-profile record of
    // Config/L0; the caller posts it.
    virtual void UpdateCurKomplByCRec(const TXMLItem *Record) = 0;
    // Selects item Index of the glass-unit selector (PaneTypeIndex and
    // PaneTypeName); while its change handler is attached the selection runs
    // it, the filter action FilterPExecute.
    virtual void SelectPaneType(int Index) = 0;
    // Detaches the selector's change handler, or attaches FilterPExecute again.
    virtual void SetPaneTypeChangeAttached(bool Attached) = 0;
    // The layer names of the template of glass unit PaneTypeID that applies
    // to pane Pane (the pane's fixed unit, else the construction's template;
    // Pane 0: the construction's), joined by "-"; "" when there is none. The
    // template's line stays the current additional item. With Update the
    // selector's caption shows them too.
    virtual QString UpdatelabelPaneTypes(int PaneTypeID, int Pane, bool Update) = 0;
};
