#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

class TECXMLParser;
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

// The largest discount a register takes: more would price the goods below
// nothing.
constexpr double MaximumDiscount = 100;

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
    // The five price options O1 .. O5 of the model file's PRICEPARAM: the one
    // set that the model reader fills and the calculation, the offer and the
    // writers read.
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

    // --- set by the colour refresh (and LamColorName, the colour's name) ----
    int ColorChoice = 0; // item index + 1 of the lamination list; 2 or more: laminated
    int ColorSideA = 0;  // 0 none, 1 outside, 2 inside, 3 both
    int ColorSideB = 0;  //   the same, inside and outside exchanged for a swapped profile
    int ColorMass = 1;   // 2: coloured in the mass
    QString FullColorName; // the colour's name and the suffix of its side
    int LamTypeID = 0;     // the LamTypes record; 0 for white
    int LamSideCount = 1;  // 2 for two-sided and mass-coloured lamination
    bool TrimInnerLaminated = false; // the inner trims take the lamination colour
    bool TrimOuterLaminated = false;
    int CV = 0;
    int CN = 0;
    int ColorCode = 0;
    int DrawingColor = 0;

    // --- further selectors and edits the model document keeps -------------
    int DistLamTypesIndex = 0;   // ComboBoxDistLamTypes: inside/outside colour combination
    int DecorIndex = 0;          // ComboBoxFDecors
    int SealIndex = 0;           // ComboBoxUTypes
    bool CheckBoxOptVeto = false;
    bool PanesTemplateChecked = false; // the action PanesTemplateA
    // Mounting and dismounting rate edits MV0, DV0, MV1, DV1 .. MV3, DV3 as typed.
    std::array<QString, 8> MountingRates;
    int MPRG = 0;       // mounting mode
    QString OfferDSC;   // Edit1
    QString DrawingDSC; // Edit12
    QString ManDSC;     // MemoManRem

    // --- what the model loader and the new-construction set-up show --------
    QString Caption;          // the panel's caption
    QString InfoText;         // PanelInfo
    QString PriceInfo;        // LabelPriceInfo
    bool DraftVisible = true; // BitBtnDraft
    QString ButtonPrice1Caption;
    bool ButtonPrice1Visible = false;
    QString ButtonPrice2Caption;
    bool ButtonPrice2Visible = false;
    bool ConstrToComplEnabled = false;   // ConstrToComplA
    bool DistConstrTypesEnabled = true;  // CheckBoxDistConstrTypes
    bool DistLamTypesEnabled = false;    // Label5 and ComboBoxDistLamTypes
    QString OfferDate;                   // DTOfferDate, yyyy-MM-dd
    QString ReadyDate;                   // DTOfferReady
    QString MountingCaption;             // CheckBox1
    bool SeparateMounting = false;       // CheckBox2 and CheckBox3 shown instead of CheckBox1
    bool PanelMontVisible = true;
    bool MPRGVisible = false;            // the panel controls the installation mode
    // Discount lines 1..9 (index 0 unused): shown, and the label LL<n>.
    std::array<bool, 10> DiscountLineVisible{};
    std::array<QString, 10> DiscountLabels;
    // Offer-option boxes shown, by option ID, and their captions.
    QMap<int, bool> OfferOptionVisible;
    QMap<int, QString> OfferOptionCaptions;
    // The options' groups (their Mat), each a page of PageControlOpt, in the
    // catalogue's order, and the page of each option by option ID.
    QStringList OfferOptionGroups;
    QMap<int, int> OfferOptionGroup;
    bool PageControlOptVisible = false;
    // Offer-option boxes shown grayed (neither checked nor unchecked), by option ID.
    QMap<int, bool> OfferOptionGrayed;
};

// The panel's selectors the model loader fills, by their lists.
enum class PanelSelector {
    ProfSys,      // the profile systems
    Furn,         // the fittings systems
    PaneType,     // ComboBoxPaneTypes
    LamColor,     // LamTypesCBX
    LamSide,      // LamTypesType
    DistLamTypes, // ComboBoxDistLamTypes, the inside/outside colour combination
    ConstrType,   // ComboBoxCTypes
    Seal,         // ComboBoxUTypes
    Decor,        // ComboBoxFDecors
    Count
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
    // Detaches the glass-unit selector's change handler, or attaches its
    // filter action FilterPExecute again (see SelectItem).
    virtual void SetPaneTypeChangeAttached(bool Attached) = 0;
    // The layer names of the template of glass unit PaneTypeID that applies
    // to pane Pane (the pane's fixed unit, else the construction's template;
    // Pane 0: the construction's), joined by "-"; "" when there is none. The
    // template's line stays the current additional item. With Update the
    // selector's caption shows them too.
    virtual QString UpdatelabelPaneTypes(int PaneTypeID, int Pane, bool Update) = 0;
    // Positions profsys, furn, LamTypes, constrtypes, FDecors, Utypes and
    // panetypes on the texts of the selectors.
    virtual void MoveDSToIDS() = 0;
    // Normalises the discount edits RR0 .. RR9 to numbers; raises at a
    // discount above MaximumDiscount.
    virtual void CorrectRedicts() = 0;
    // The index 0..3 of a lamination side name; -1 when there is none.
    virtual int GetSideIndex(const QString &SideName) = 0;
    // Applies the construction type now selected (ConstrTypeName and
    // ConstrTypeIndex): the type's values and its main profiles.
    virtual void ComboBoxCTypesChange() = 0;
    // Refills the model tab from the product's model.
    virtual void TabSheetModelShow() = 0;
    // Shows or hides the non-rectangular-sash warning (NonRectSashWarning)
    // for the product's sashes.
    virtual void ShowVNF() = 0;

    // --- the model loader and the new-construction set-up ------------------
    // A selector's entries; selecting sets the state's text and index of it
    // (-1: nothing selected) and, for the glass units while the change handler
    // is attached, runs it. Replacing the entries selects nothing.
    virtual QStringList Items(PanelSelector Selector) = 0;
    virtual void SetItems(PanelSelector Selector, const QStringList &Items) = 0;
    virtual int ItemIndex(PanelSelector Selector) = 0;
    virtual void SelectItem(PanelSelector Selector, int Index) = 0;
    // Refills of the selectors from the catalogue for the current
    // selections; Keep keeps the current choice.
    virtual void RefreshProfSys() = 0;
    virtual void RefreshSProfs() = 0;
    virtual void RefreshFurnSys() = 0;
    virtual void RefreshPaneTypes() = 0;
    virtual void UpdatePaneTemplate() = 0;
    virtual void RefreshLamTypes(bool Keep) = 0;
    virtual void LamTypesCBXChange() = 0;
    // Answers, when reloading, whether the shown type is still listed.
    virtual bool RefreshConstrTypes(bool Keep) = 0;
    virtual void RefreshUTypes(bool Keep) = 0;
    virtual void RefreshFDecors() = 0;
    // The click handlers of the check boxes the loader sets silently.
    virtual void CheckBoxDistConstrTypesClick() = 0;
    virtual void FBox1Click() = 0;
    virtual void MPRGClick() = 0;
    // Whether the panel's own mounting fields govern the mounting charges
    // (the mounting mode MPRG is shown).
    virtual bool IsMontControl() const = 0;
    // Rebuilds curarticuls for the current profile system.
    virtual void FilterArticuls() = 0;
    // The order's client's discounts per profile system and fittings.
    virtual void SetClientRedicts() = 0;
    // The filter action of the glass-unit selector.
    virtual void FilterPExecute() = 0;
    // The logged-parameters document and the logging of the current
    // selections with a price under a tag.
    virtual TECXMLParser &ConstrParamsDoc() = 0;
    virtual void StoreConstrParams(const QString &Tag, double Price) = 0;
    // The panel's close step; it may offer to save into the order.
    virtual void CalcOnDestroy() = 0;

    // --- the recalculation of a stored construction ------------------------
    // Refill the glazing-bar tab (nothing for a graphic model) and the
    // additional-profile tab from the current model.
    virtual void TabSheet8Show() = 0;
    virtual void TabSheet4Show() = 0;
    // The panel's distribution and price actions, run after a resize.
    virtual void Raspr() = 0;
    virtual void PricPr() = 0;
    // Grays every offer-option box (OfferOptionGrayed), reduces the panel to
    // the dialog of discounts, installation and options (OK and Cancel, no
    // menu) and shows it modally; true when it was closed with OK.
    virtual bool ShowOptionsDialog() = 0;
    // Makes the panel's form the whole panel again, as after that dialog.
    virtual void RecreateForm() = 0;
};

// The glass-unit selector's change handler detached for a scope and attached
// again however it ends: a glass unit selected there is shown without the
// filter action, which would judge it against selectors not set yet.
class PaneTypeChangeDetached {
public:
    explicit PaneTypeChangeDetached(CalcPanel &Panel)
        : FPanel(Panel)
    {
        FPanel.SetPaneTypeChangeAttached(false);
    }
    ~PaneTypeChangeDetached() { FPanel.SetPaneTypeChangeAttached(true); }
    PaneTypeChangeDetached(const PaneTypeChangeDetached &) = delete;
    PaneTypeChangeDetached &operator=(const PaneTypeChangeDetached &) = delete;

private:
    CalcPanel &FPanel;
};
