#pragma once

#include "calc/state/calc_panel.h"
#include "foundation/xml/ecxml_parser.h"
#include "pricing/catalogue_menus.h"
#include "pricing/offer/offer_results.h"

#include "pricing/classic/edge_profile_runs.h"
#include "pricing/classic/region_marking.h"
#include "pricing/panel_controls.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CalcState;
class DataSet;
class PanelPrompt;
class PositionSteps;
class SetAllKompl;
class TZkImage;
struct DMHooks;
struct MaterialList;
struct matlist;

// The calculation panel of one construction, without a window: its controls
// are values under their given names (PanelControls), its handlers plain
// methods, and what the calculation reads it keeps in CalcPanelState. The
// form TCtrl shows it; the order server and the bulk change drive it alone.
//
// Code that runs while a panel exists reaches it through Ctrl.
class PricingPanel : public CalcPanel {
public:
    PricingPanel(CalcState &Calc, PanelPrompt &Prompt);
    ~PricingPanel() override;

    PanelControls &Controls() { return FControls; }
    CalcState &Calc() const { return FCalc; }
    PanelPrompt &Prompt() const { return FPrompt; }

    // --- the controls ------------------------------------------------------
private:
    PanelControls FControls; // first: every control registers here

public:
    // The selectors and the quantity (GroupBoxParams).
    PanelControl GroupBoxParams{FControls, QStringLiteral("GroupBoxParams")};
    PanelComboBox ComboBoxPS{FControls, QStringLiteral("ComboBoxPS")};
    PanelComboBox ComboBoxFS{FControls, QStringLiteral("ComboBoxFS")};
    PanelComboBox ComboBoxPaneTypes{FControls, QStringLiteral("ComboBoxPaneTypes")};
    PanelComboBox ComboBoxCTypes{FControls, QStringLiteral("ComboBoxCTypes")};
    PanelComboBox ComboBoxUTypes{FControls, QStringLiteral("ComboBoxUTypes")};
    PanelComboBox LamTypesCBX{FControls, QStringLiteral("LamTypesCBX")};
    PanelComboBox LamTypesType{FControls, QStringLiteral("LamTypesType")};
    PanelComboBox ComboBoxDistLamTypes{FControls, QStringLiteral("ComboBoxDistLamTypes")};
    PanelComboBox ComboBoxFDecors{FControls, QStringLiteral("ComboBoxFDecors")};
    PanelControl Label5{FControls, QStringLiteral("Label5")}; // the label of ComboBoxDistLamTypes
    PanelControl LabelPaneTypes{FControls, QStringLiteral("LabelPaneTypes")};
    PanelButton ButtonPS{FControls, QStringLiteral("ButtonPS")};
    PanelButton ButtonFS{FControls, QStringLiteral("ButtonFS")};
    PanelButton ButtonPaneTypes{FControls, QStringLiteral("ButtonPaneTypes")};
    PanelButton ButtonLamTypes{FControls, QStringLiteral("ButtonLamTypes")};
    PanelControl LabelQty{FControls, QStringLiteral("LabelQty")};
    PanelSpinEdit SpinEditQty{FControls, QStringLiteral("SpinEditQty"), 1, 10000, 1};
    PanelCheckBox CheckBoxVirtual{FControls, QStringLiteral("CheckBoxVirtual")};
    PanelCheckBox CheckBoxOptVeto{FControls, QStringLiteral("CheckBoxOptVeto")};

    // The pages.
    PanelPageControl PageControl{FControls, QStringLiteral("PageControl")};
    PanelPage TabSheet3{FControls, QStringLiteral("TabSheet3")};
    PanelPage TabSheetModel{FControls, QStringLiteral("TabSheetModel")};
    PanelPage TabSheet4{FControls, QStringLiteral("TabSheet4")};
    PanelPage TabSheet5{FControls, QStringLiteral("TabSheet5")};
    PanelPage TabSheet8{FControls, QStringLiteral("TabSheet8")};
    PanelPage TabSheetKompl{FControls, QStringLiteral("TabSheetKompl")};
    PanelPage TabSheet7{FControls, QStringLiteral("TabSheet7")};
    // TabSheet3: the articles and the fictitious elements.
    PanelControl DBGrid2{FControls, QStringLiteral("DBGrid2")};
    PanelControl ll1{FControls, QStringLiteral("ll1")};
    PanelControl PanelArticulsDSC{FControls, QStringLiteral("PanelArticulsDSC")};
    PanelCheckBox FBox1{FControls, QStringLiteral("FBox1")};
    PanelCheckBox FBox2{FControls, QStringLiteral("FBox2")};
    PanelCheckBox FBox3{FControls, QStringLiteral("FBox3")};
    PanelCheckBox CheckBoxDistConstrTypes{FControls, QStringLiteral("CheckBoxDistConstrTypes")};
    // TabSheet7: the captions of the order's reserve fields.
    std::array<std::unique_ptr<PanelControl>, 10> LabelRes;  // LabelRes0 .. LabelRes9
    std::array<std::unique_ptr<PanelControl>, 5> LabelResD;  // LabelResD1 .. LabelResD4; entry 0 unused
    // The preview pictures of the classic pages (Image1 .. Image4; entry 0 unused).
    std::array<QImage, 5> Images;

    // The discounts and mounting (GroupBoxRed).
    PanelControl GroupBoxRed{FControls, QStringLiteral("GroupBoxRed")};
    std::array<std::unique_ptr<PanelEdit>, 10> RR; // RR0 .. RR9
    PanelControl PanelR1{FControls, QStringLiteral("PanelR1")};
    PanelControl PanelR2{FControls, QStringLiteral("PanelR2")};
    PanelControl PanelR3{FControls, QStringLiteral("PanelR3")};
    PanelCheckBox CheckBox1{FControls, QStringLiteral("CheckBox1")};
    PanelCheckBox CheckBox2{FControls, QStringLiteral("CheckBox2")};
    PanelCheckBox CheckBox3{FControls, QStringLiteral("CheckBox3")};
    PanelControl LabelPriceInfo{FControls, QStringLiteral("LabelPriceInfo")};

    // The offer options: PageControlOpt with a page "TS_" + g for each group
    // g of options and on it one box "OC_" + ID an option of the group, made
    // when a new calculation is prepared (PullState makes the pages and
    // boxes the set-up named, a page before its boxes).
    PanelControl PageControlOpt{FControls, QStringLiteral("PageControlOpt")};
    PanelCheckBox &AddOfferOption(int ID, const QString &Caption);
    PanelCheckBox *OfferOption(int ID) const;
    // The page of an option's group (nullptr for an option without a box).
    const PanelPage *OfferOptionPage(int ID) const;
    const std::vector<std::unique_ptr<PanelCheckBox>> &OfferOptions() const { return FOfferOptions; }

    // The bottom strip.
    PanelControl PanelInfo{FControls, QStringLiteral("PanelInfo")};
    PanelControl LabelN90S{FControls, QStringLiteral("LabelN90S")};
    PanelButton BitBtnBack{FControls, QStringLiteral("BitBtnBack")};
    PanelButton BitBtnNext{FControls, QStringLiteral("BitBtnNext")};
    PanelButton ButtonAddToOffer{FControls, QStringLiteral("ButtonAddToOffer")};
    PanelButton BitBtnExit{FControls, QStringLiteral("BitBtnExit")};
    PanelButton BitBtnDraft{FControls, QStringLiteral("BitBtnDraft")};
    PanelControl NDIV{FControls, QStringLiteral("NDIV")}; // the separator of the service menu

    // The actions (ActionList1, then ActionList2).
    PanelAction &Action(const QString &Name) const;
    const std::vector<std::unique_ptr<PanelAction>> &Actions() const { return FActions; }

    // --- the selectors -----------------------------------------------------
    // Refills C from field Name of every record of ds, FValue first when not
    // empty; keeps the shown text when it is still listed, else entry 0;
    // fires C's close-up handler; leaves ds on the record of the shown text.
    static void RebuildList(PanelComboBox &C, DataSet &ds, const QString &Name, const QString &FValue);
    void RefreshProfSys() override;
    void RefreshFurnSys() override;
    void RefreshPaneTypes() override;
    void RefreshFDecors() override;
    // With ReloadList: refills and answers whether the shown type is still
    // listed; without, answers false. Sets the construction-type values.
    bool RefreshConstrTypes(bool ReloadList) override;
    void RefreshUTypes(bool ReloadList) override;
    void RefreshSProfs() override;
    // Ticks or clears CBX with its click handler detached.
    static void SafeSetCbxValue(PanelCheckBox &CBX, bool Value);
    // Set while a change of the construction type is being filtered.
    bool ConstrTypeChanging = false;

    // The selector handlers; Sender is nullptr when code calls them.
    void ComboBoxPSChange(PanelControl *Sender);
    void ComboBoxFSChange(PanelControl *Sender);
    void ComboBoxCTypesChange(PanelControl *Sender);
    void ComboBoxCTypesChange() override { ComboBoxCTypesChange(nullptr); }
    void ComboBoxDistLamTypesChange(PanelControl *Sender);
    void CheckBox2Click(PanelControl *Sender);
    void SpinEditQtyChange(PanelControl *Sender);
    void CheckBoxDistConstrTypesClick(PanelControl *Sender);
    // The model loader's call after it set the box in the state.
    void CheckBoxDistConstrTypesClick() override;
    // The embedded editor's marking of a changed selector: Marked when its
    // text differs from the Hint of the set-up time (or, for the glass unit,
    // its template from the bulk change's).
    void ComboCloseUp(PanelControl *Sender);
    // The bulk change's document of the parameters it sets (PaneType/Template).
    TECXMLParser &ParamChangeDoc() { return FParamChangeDoc; }
    // The drop-down width of C for its items' widths in its font, as the form
    // measures them, and a scroll bar's width.
    static void ComboBoxPSDropDown(PanelComboBox &C, const QList<int> &ItemWidths, int BoxWidth, int ScrollBarWidth);
    // The profile parameters PP1 .. PP5 of the current articuls record.
    void StoreGPP();

    // The form's handlers.
    void SpinEditQtyKeyPress(int Key);
    void FormKeyUp(int Key);
    void BitBtnNextClick(PanelControl *Sender);
    void GotoQAExecute(PanelControl *Sender);
    void ResulExecute(PanelControl *Sender);
    void FormCreate();
    void FormShow();
    void FormClose();
    // Set when a handler closes the panel (Esc in the quantity).
    bool CloseRequested() const { return FCloseRequested; }
    // The form's size, and whether a screen of that size shows it maximised.
    static constexpr QSize FormSize{1200, 650};
    static bool ShowMaximised(const QSize &Screen);
    // The data module's handler of a move in the current articles, run once
    // when the panel is shown; the session connects it.
    std::function<void()> CurrentArticlesChanged;
    // Shows in the controls what the model loader and the new-calculation
    // set-up wrote into the state directly.
    void PullState();

    // --- colour, lamination and glass-unit state ---------------------------
    void RefreshLamTypes(bool ReloadList) override;
    void LamTypesCBXChange(PanelControl *Sender);
    void LamTypesCBXChange() override { LamTypesCBXChange(nullptr); }
    void RefreshColorInfo() override;
    // The chosen lamination's colour: the list's first entry is no
    // lamination, a white window.
    QString LamColourName() const;
    void UpdatePaneTemplate() override;
    QString UpdatelabelPaneTypes(int panetypes_id, int nop, bool update) override;
    void ShowVNF() override;

    // --- lookups for the offer and the save --------------------------------
    void MoveDSToIDS() override;
    // The same, giving the selectors whose text names no catalogue record
    // (their data sets stay where they were).
    QList<const PanelComboBox *> LocateSelections();
    // The current curkompl line's name with the parts its TN flags ask for.
    QString GetCurrTNName() const;
    // Sets BeadDescription from the calculation's beads.
    void GetShtapDscName();
    int GetSideIndex(const QString &s) override;
    void ButtonLamTypesClick(PanelControl *Sender);

    // --- catalogue menus ----------------------------------------------------
    // The folder menus of the glass units and the laminations and the
    // accessory menu: built the first time they pop up, kept for the panel's
    // life; the form shows them.
    CatalogueMenuItem PopupMenuPanes;
    CatalogueMenuItem PopupMenuLamTypes;
    CatalogueMenuItem PopupMenuKompl;
    // Builds the folder menu of DS into PM unless PM has items already, and
    // lists in CBX every record name it lacks. The lamination menu starts
    // with the white entry (Tag -1).
    void LoadFolderedListInPopupMenu(DataSet &DS, PanelComboBox &CBX, CatalogueMenuItem &PM,
                                     const MenuClick &MOnClick);
    // Select the record of the item's Tag in the selector and filter; a record
    // that is gone changes nothing.
    void MenuItemPanesClick(const CatalogueMenuItem &Sender);
    void MenuItenLamtypesClick(const CatalogueMenuItem &Sender);

    // --- catalogue pickers -------------------------------------------------
    // The description picker over ds; a choice selects its NAME in CB and
    // runs CB's change handler without a sender.
    void ShowList(PanelComboBox &CB, DataSet &ds, const QString &NAME, const QString &DSC_IMG,
                  const QString &DSC_TEXT);
    void LabelPSClick(PanelControl *Sender);
    void LabelFSClick(PanelControl *Sender);
    void LabelPaneTypesClick(PanelControl *Sender);

private:
    TECXMLParser FPickerParams; // what the picker shows; set afresh for every picker

public:
    // --- pricing -----------------------------------------------------------
    // Wires the actions PrizeCC, Prize and CP to their handlers.
    void ConnectPricingActions();
    // Sums price, cost and weight of FullSpisok into the calculation state,
    // recalculating first while CalcValid is clear; nothing while PriceValid
    // is set. A pricing with markups asks the markup password unless the
    // configuration, a silent batch or automation spares it. A failure
    // leaves the sums as they were and PriceValid clear. No pending events
    // are processed, so no handler runs inside it.
    void PrizeCCExecute(PanelControl *Sender);
    // Prices the construction and shows its cost.
    void PrizeExecute(PanelControl *Sender);
    // Shows the panel modally (OnShowModal); over the panel already up it
    // prices the construction and shows its price instead.
    void CPExecute(PanelControl *Sender);
    // Prints the current order's standard offer report, 4.
    void ButtonOfferClick(PanelControl *Sender);
    // Prints the current position's materials specification, 23, with Shift
    // held, else its assembly drawing, 1.
    void BitBtnDraftClick(PanelControl *Sender);
    // Price P1 and cost P2 of the rows of CalcSpisok that belong to the
    // elements listed in ID, a row shared among its elements as often as
    // each is listed; lamination and additional services count in neither.
    void GetPricesOfID(const QString &ID, double &P1, double &P2) const;
    // What the windows around the panel do for it; unset, nothing happens.
    std::function<void()> OnShowModal;
    // Runs the orders window's standard report action of that number.
    std::function<void(int Report)> OnOrdersReport;

    // --- what the calculation reads and the model loader sets ---------------
    CalcPanelState &State() override { return FState; }
    QStringList Items(PanelSelector Selector) override;
    void SetItems(PanelSelector Selector, const QStringList &Items) override;
    int ItemIndex(PanelSelector Selector) override;
    void SelectItem(PanelSelector Selector, int Index) override;
    PanelComboBox &Selector(PanelSelector Selector);
    void SetPaneTypeChangeAttached(bool Attached) override;

    // --- discounts and mounting -------------------------------------------
    // The registers' spin buttons SB0 .. SB9 (Tag: the register) and labels
    // LL0 .. LL9; RR0, SB0 and LL0 stay hidden.
    std::array<std::unique_ptr<PanelSpinButton>, 10> SB;
    std::array<std::unique_ptr<PanelControl>, 10> LL;
    PanelButton ButtonFillRedicts{FControls, QStringLiteral("ButtonFillRedicts")};
    // How mounting is charged; per mode the group box GBM<mode> with its
    // mounting rate MV<mode> and dismantling rate DV<mode>.
    PanelRadioGroup MPRG{FControls, QStringLiteral("MPRG"),
                         {QStringLiteral("{% от стоимости}"), QStringLiteral("{за кв. метр}"),
                          QStringLiteral("{за пог. метр}"), QStringLiteral("{за штуку}")}};
    std::array<std::unique_ptr<PanelControl>, 4> GBM;
    std::array<std::unique_ptr<PanelEdit>, 4> MV;
    std::array<std::unique_ptr<PanelEdit>, 4> DV;

    // The registers as the last CorrectRedicts left them, each compounded
    // with RR0: by discount group (entry i: RR<i>) and by price category
    // (entries 0 .. 10; entry 11 mounting).
    std::array<double, 10> CurRedicts{};
    std::array<double, 12> GroupRedicts{};
    // The discount of a price category (0 .. 11, clamped), as the data
    // module's material lists ask for it.
    double DiscountPercent(int Code) const;

    // Normalises RR0 .. RR9 against the user's fixed and maximum discounts
    // and fills CurRedicts and GroupRedicts; a register that is not a number
    // raises there, the registers before it normalised.
    void CorrectRedicts() override;
    // RR1 .. RR9 from the formulas of the current client record; a formula
    // that fails writes "0" and is named in one warning.
    void SetClientRedicts() override;
    // A register, a rate or the mounting mode changed: the results are stale.
    void RR1Change(PanelControl *Sender);
    // Register Sender->Tag() minus or plus 1.
    void SB1DownClick(PanelControl *Sender);
    void SB1UpClick(PanelControl *Sender);
    // RR1 into the other group registers but mounting (RR2).
    void ButtonFillRedictsClick(PanelControl *Sender);
    // The registers and mounting boxes into the user's registry record.
    void SaveRedictExecute(PanelControl *Sender);
    void LoadRedictExecute(PanelControl *Sender);
    // Normalises the rates MV0, DV0 .. MV3, DV3 to two decimals; a rate that
    // is not a number raises there, the rates before it normalised.
    void CorrectMVls();
    // Shows the rate group of the chosen mounting mode.
    void MPRGClick(PanelControl *Sender);
    void MPRGClick() override { MPRGClick(nullptr); }
    // Whether the panel's own mounting values decide the mounting charges.
    bool IsMontControl() const override;
    // Shows the discount and mounting values of the state in their controls.
    void PullDiscounts();

private:
    void CreateDiscountControls();
    void SetRegister(int Register, const QString &Text);
    void SpinRegister(const PanelControl &Sender, int Step);
    // The user's rights let the user change the discounts.
    bool DiscountsOpen() const;

public:
    // --- the pages -----------------------------------------------------------
    // TabSheet7, the order page: its fields are bound to the current offers
    // record by the form; these are its buttons and unbound pickers. The
    // pickers' dates are State().OfferDate and State().ReadyDate.
    PanelButton CButton{FControls, QStringLiteral("CButton")}; // the customer
    PanelButton GButton{FControls, QStringLiteral("GButton")}; // the address
    PanelButton MButton{FControls, QStringLiteral("MButton")}; // the manager
    PanelButton DButton{FControls, QStringLiteral("DButton")}; // the direction
    PanelButton BitBtn23{FControls, QStringLiteral("BitBtn23")};
    PanelSpinButton SpinButton1{FControls, QStringLiteral("SpinButton1")};
    PanelControl DTOfferDate{FControls, QStringLiteral("DTOfferDate")};
    PanelControl DTOfferReady{FControls, QStringLiteral("DTOfferReady")};
    // A customer chosen: the client's discounts apply and the order takes
    // the client's data.
    void CButtonClick(PanelControl *Sender);
    void DButtonClick(PanelControl *Sender);
    void MButtonClick(PanelControl *Sender);
    void GButtonClick(PanelControl *Sender);
    // NONAKL of the order plus or minus 1.
    void SpinButton1UpClick(PanelControl *Sender);
    void SpinButton1DownClick(PanelControl *Sender);
    // With the order-date picker as Sender its date goes into ACTDATE;
    // without one the ready date goes into ZREADYD.
    void DTOfferDateChange(PanelControl *Sender);
    void DTOfferReadyChange(PanelControl *Sender);
    // A new order, which the construction is then added to.
    void BitBtn23Click(PanelControl *Sender);
    // What the orders window does for the order page; unset, nothing
    // happens (OnNewOffer: the new order's ID, 0 when none was made).
    std::function<void()> OnSetClientData;
    std::function<void()> OnEditAddress;
    std::function<int()> OnNewOffer;

    // TabSheet3: a double click with the right button on ll1 gives every
    // part the article of the current row.
    void ll1MouseDown(bool RightButton, bool DoubleClick);

    // TabSheetModel: the default special profile of the system on the bottom
    // edges of the frame contours, by the mode NDef of Config/L0. With a
    // Sender (the page shown) mode 0 opens the bar dialog per bottom edge,
    // and the model is drawn into ImageSProfiles.
    void TabSheetModelShow(PanelControl *Sender);
    QImage ImageSProfiles;
    QSize ImageSProfilesSize{400, 300};

private:
    void WirePages();
    // A read-only pick from Table's list written into the order's FieldName.
    void PickOrderListEntry(const QString &Table, const QString &FieldName);
    void StepOrderNumber(int Step);
    // The default special profile on the bottom edges of the frame contours
    // by Mode (NDef); Asking: mode 0 opens the bar dialog per bottom edge.
    void AssignDefaultProfiles(TZkImage &Model, const QString &Profile, int Mode, bool Asking);
    // Whether the construction type of that name is a later one (its F not
    // 0) that is not a window (IW not 1).
    bool ConstrTypeWithoutProfiles(const QString &TypeName);
    // The bar dialog of a frame edge with the panel hidden; ModelTip and the
    // marked bar are restored however it ends.
    void ShowBarDialog(TZkImage &Model, int Contur, int Vertex, int ConfigID);

public:
    // --- applying the selected systems -------------------------------------
    // The fictitious-element boxes FBox1 .. FBox3 to their click handler.
    void ConnectApplyControls();
    // Writes the profile state the calculation reads (the values of
    // CalcPanelState set by the Apply action) from the current articles.
    // A failure leaves the state as it was; the articles' filter and display
    // links come back on every path.
    void ApplyExecute() override;
    // Rebuilds curarticuls for the filtered articles: one row a role offered,
    // keeping a chosen article while it is offered (on a construction-type
    // change only the beads keep theirs).
    void FilterArticuls() override;
    // Re-filters every selector after a change, keeps or replaces the glass
    // unit and rebuilds the current articles.
    void FilterPExecute(PanelControl *Sender);
    void FilterPExecute() override { FilterPExecute(nullptr); }
    // A fictitious-element box was clicked: refilters as FBox1 with a sender.
    void FBox1Click(PanelControl *Sender);
    // The model loader's call after it set the boxes in the state.
    void FBox1Click() override;

    // --- classic regions ---------------------------------------------------
    // The marks of the classic regions on the previews Image1 and Image4, one
    // byte a region index (1 marked); showing either page clears them.
    RegionSelection RegionSelected{"RegionSelected"};
    // Clears the marks of the glass regions 1..CConturS of the line model.
    void ClearRegionSelected();
    // Pixels of the classic previews per unit of the classic model.
    double ClassicDrawingScale = 1;
    // A press on the preview Images[Image] (1 or 4) at pixel (X, Y): a double
    // click flips the marks of the rectangular glass regions under it; the
    // preview is redrawn with its marks and Image4 with the glazing bars.
    void Image1MouseDown(int Image, bool DoubleClick, int X, int Y);
    // Row or Column for the marked regions' arrangement, neighbours' widths
    // or heights differing by at most delta real units; raises when they
    // form neither or both.
    void CheckSTVForNormalize(int delta, bool &Row, bool &Column);
    // Equalizing and the glazing-bar split check the marked regions and
    // calculate quietly, which a classic model's calculation refuses: marks
    // and model stay as they were.
    void NormalizeExecute(PanelControl *Sender);
    void RasbExecute(PanelControl *Sender);
    // Removes every glazing bar of the classic model after asking.
    void CalcelShAExecute(PanelControl *Sender);
    // The opening-types dialog with the panel hidden; the panel comes back
    // and the results are stale however it ends.
    void ChOpenTypesExecute(PanelControl *Sender);
    // The designer's drawing into a PNG file the user names.
    void SaveToBmpAExecute(PanelControl *Sender);
    void SaveToFileAExecute(PanelControl *Sender);
    // Levelling the balcony impost: the editor levels it as it builds a
    // balcony block, and a record levelled before says so; a classic
    // construction is not calculated, so the profile widths the levelling
    // needs are unknown. Either way the user is told; the model stays.
    void MakeBalRecAExecute(PanelControl *Sender);

private:
    void ConnectClassicRegionActions();
    // Apply and the calculation entry with QuietCalc set; QuietCalc and
    // CalcValid are clear afterwards on every path.
    void RunQuietCalc();
    // The arrangement check with delta, then the quiet calculation.
    void CheckAndCalcMarkedRegions(int delta);

public:
    // --- the operations of the pricing, offer and accessory steps -----------
    void UpdateCurKomplByCRec(const TXMLItem *Record) override;
    void TabSheetModelShow() override;
    TECXMLParser &ConstrParamsDoc() override;
    void StoreConstrParams(const QString &Tag, double Price) override;
    void CalcOnDestroy() override;
    void TabSheet8Show() override;
    void TabSheet4Show() override;
    void Raspr() override;
    void PricPr() override;
    bool ShowOptionsDialog() override;
    void RecreateForm() override;
    // What the window around the panel does for these two: shows itself as
    // the options dialog (true: closed with OK), and becomes the whole panel
    // again. Unset, the dialog answers as cancelled and nothing is done.
    std::function<bool()> OnShowOptionsDialog;
    std::function<void()> OnRecreateForm;

    // --- classic profiles ----------------------------------------------------
    // The classic pages' show handlers; Sender nullptr when code calls them.
    // Showing the special-profile page rebuilds the special edges, refills
    // the profile lists and pictures and puts the system's default special
    // profiles on the bottom edges: with a Sender the dialog may ask per
    // edge, without one nothing is asked.
    void TabSheet4Show(PanelControl *Sender);
    // The equalize page's picture Images[1].
    void TabSheet5Show(PanelControl *Sender);
    // The split dialog's glazing-bar list and the picture Images[4].
    void TabSheet8Show(PanelControl *Sender);
    // The profile lists of RasprF and PricprF from the system's catalogue;
    // placed profiles the system lacks move to its profile of the same
    // offer text (special profiles) or width (extenders), else keep theirs
    // from the unfiltered catalogue.
    void LoadProfilesExecute(PanelControl *Sender);
    // Redraws the pictures Images[2] and Images[3] with their labels.
    void VvedrisExecute(PanelControl *Sender);
    // Special profile DI of PricprF on the outer edge lying on the line
    // (model units): automatically with ASetUP, else by the dialog.
    void Setprics(double x1, double y1, double x2, double y2, int DI, bool ASetUP);
    // Wires the actions Vvedris and LoadProfiles.
    void ConnectClassicProfileActions();
    // Told when the runs have drawn the pictures Images[2] and Images[3].
    std::function<void()> ClassicPicturesChanged;

private:
    // The runs over the panel's pictures and drawing scale.
    EdgeProfileRuns ProfileRuns();

public:
    // --- the commercial offer's results ---------------------------------------
    OfferResults Offer;
    // Hands the offer's picture to the window that keeps it with the
    // construction; unset, nothing happens.
    std::function<void(const QImage &)> OfferPictureDrawn;
    // The last step of the offer: draws Offer.Picture through the
    // calculation's designer (sizes hidden when the construction type asks
    // for it) and hands it on.
    void KomPredPicture(bool HideSizes);

    // --- saving into the order ----------------------------------------------
    // Writes the calculated construction into the current row of
    // constructions (in edit or insert state): its fields, blobs and check
    // sums, then the non-standard marks and bar parameters, and hands its
    // details to a new background writer. With Suspended the caller applies
    // the row and starts the writer; else the row is applied and committed
    // and the writer runs at once.
    void SaveCurrdataToConstr(bool Suspended);
    // Separate check boxes for mounting and dismantling.
    bool SeparateMounting() const;

    // --- accessory dialog --------------------------------------------------
    // The catalogue sets the accessory dialogs read: the accessories (kompl;
    // its current record is the one being installed), the goods (t_parts) and
    // their folders (goodcat). Unset, the data modules' sets are used.
    DataSet *KomplSet = nullptr;
    DataSet *GoodsSet = nullptr;
    DataSet *GoodsFoldersSet = nullptr;
    DataSet &Kompl() const;
    DataSet &Goods() const;
    DataSet &GoodsFolders() const;
    // Shows the installation dialog over Dialog modally; true when it closed
    // with OK (its lines posted). The form TCtrl fills it; unset, the dialog
    // answers as cancelled.
    std::function<bool(SetAllKompl &Dialog)> ShowSetAllKompl;
    // Action SetAllKomplA: the installation dialog for the accessory current
    // in kompl over the curkompl line in insert or edit mode. Any close but
    // OK cancels the line's edit, also when the dialog fails to open.
    void SetAllKomplAExecute(PanelControl *Sender);

    // --- accessory lines ------------------------------------------------------
    // The folders of the accessories (komplcat); unset, the main data module's.
    DataSet *KomplFoldersSet = nullptr;
    DataSet &KomplFolders() const;
    // The add and delete buttons of TabSheetKompl; the add button's right
    // click opens PopupMenuKompl.
    PanelButton BitBtnAddKompl{FControls, QStringLiteral("BitBtnAddKompl")};
    PanelButton BitBtn14{FControls, QStringLiteral("BitBtn14")};
    // The bookmarks of the lines selected in DBGridCurKompl, in the order
    // they were selected.
    QList<quint64> DBGridCurKomplSelected;
    // Edits the current curkompl line as its TIP asks; other types are not edited.
    void EditCurKomplAExecute(PanelControl *Sender);
    // The older one-addition dialog over the current kompl record.
    void SetupKomplAExecute(PanelControl *Sender);
    // The copy buffer: copy replaces it with the selected lines (none
    // selected keeps it), paste appends its lines, clear empties curkompl.
    void KomplBufferCopyAExecute(PanelControl *Sender);
    void KomplBufferPatveAExecute(PanelControl *Sender);
    void KomplBufferClearAExecute(PanelControl *Sender);
    // Builds the catalogue menu of the add button on its first opening.
    void PopupMenuKomplPopup();
    void KomplMIClick(const CatalogueMenuItem &Sender);
    // The glass-unit template line in the installation dialog.
    void PanesTemplateAExecute(PanelControl *Sender);
    // The value-list menu: rebuilt from List's entries when it opens; a
    // choice selects the entry and runs List's change handler.
    CatalogueMenuItem PopupMenu;
    void PopupMenuPopup(PanelComboBox &List);
    void PopUpItemClick(const CatalogueMenuItem &Sender);
    void PopupMenuLamTypesPopup();
    void PopupMenuPanesPopup();
    // The system command of the panel's window; true when the panel handled
    // it (the minimise command minimises the whole application).
    static constexpr int MinimiseCommand = 61472;
    bool WMSysCommand(int Command);
    // Adds a line for the accessory chosen in the picker (with a Sender) or
    // for the current kompl record (without), by its type.
    void BitBtnAddKomplClick(PanelControl *Sender);
    void BitBtn14Click(PanelControl *Sender);
    // A special-profile line of the configuration at position Sender.Tag of Config/L0.
    void ItempSprofsClick(const CatalogueMenuItem &Sender);
    // Fixes the chosen glass unit, with its bead, for the openings chosen in
    // the installation dialog.
    void FixPaneAExecute(PanelControl *Sender);
    // Turns the priced construction into a fictitious one whose goods are
    // accessory lines.
    void ConstrToComplAExecute(PanelControl *Sender);
    // Special profiles of a graphic construction: the walk over the frame
    // bars, or one new special-profile line.
    void SProfilesAExecute(PanelControl *Sender);
    void SProfilesSimpleAExecute(PanelControl *Sender);
    // The menu of the line configurations of Config/L0, rebuilt when it opens.
    CatalogueMenuItem PopupMenuSProfs;
    void PopupMenuSProfsPopup();
    // Deletes S1 .. S8 of every frame bar's profile record.
    void ClearSProfilesAExecute(PanelControl *Sender);
    // What the windows around the panel do for its accessory commands; unset,
    // nothing is shown and nothing chosen.
    // The catalogue picker over Folders and Items; DblClick adds the entry
    // under the cursor at once. The chosen ID, -1 when none was chosen.
    std::function<int(DataSet &Folders, DataSet &Items, TECXMLParser &Params, const std::function<void()> &DblClick)>
        OnPickAccessory;
    // Shows TSetKomplF modally over the current kompl record.
    std::function<void()> OnSetupKompl;
    // Shows PopupMenuSProfs at the mouse position.
    std::function<void()> OnPopupSProfs;
    std::function<void()> OnMinimiseApplication;

private:
    void ConnectAccessoryActions();
    // Runs SetAllKomplA on the line being edited or appended; a line the
    // dialog did not post is cancelled.
    void RunInstallDialog();
    // A new line for the current kompl record, by its type.
    void AddCurrentKompl();
    void EditSpecialProfileLine();
    // The line configuration of that name under Config/L0; none without a model.
    TXMLItem *LineConfiguration(const QString &Name) const;
    // Whether the glass of that opening sits inside a sash.
    bool GlazedInSash(int Opening) const;
    PanelComboBox *FPopupList = nullptr; // the list PopupMenu was opened on

public:

    // --- the offer run ---------------------------------------------------------
    // Composes the offer of the calculated construction (the action KomPred):
    // calculates and prices it first, rebuilds Offer and draws its picture.
    // Refusals raise with the document and the table incomplete.
    void KomPredExecute(PanelControl *Sender);
    // A price button (Tag 0 base currency, 1 offers', 2 additional): the
    // offer's position total in the button's currency.
    void ButtonPriceClick(int Tag);

    // --- adding to the order and closing the calculation -------------------------
    // Action AddToOfferA: after the user's Yes stores the calculated
    // construction as a new position of the current order, applies it, runs
    // its writer, logs the change and closes the panel. A refusal or failure
    // before the row is applied leaves no row, marks, bar parameters or
    // writer behind; a writer failure afterwards is shown in place of the
    // success message, the position staying added. A construction opened
    // from a stored position is added as a new one too, the stored one
    // staying as it was.
    void AddToOfferAExecute(PanelControl *Sender);
    // What the add and the closing do to the orders database; unset, the
    // main data module's sets.
    PositionSteps *StepsOverride = nullptr;
    PositionSteps &OrderSteps() const;
    // Closes the panel's window; unset, CloseRequested alone tells it.
    std::function<void()> OnClosePanel;

private:
    void ConnectClosingActions();
    // The end of a successful add: the outcome told, the panel closed.
    void FinishAdding(const QString &WriterFailure);

private:
    CalcState &FCalc;
    PanelPrompt &FPrompt;
    CalcPanelState FState;
    std::vector<std::unique_ptr<PanelAction>> FActions;
    std::vector<std::unique_ptr<PanelCheckBox>> FOfferOptions;
    std::vector<std::unique_ptr<PanelPage>> FOfferOptionPages;
    bool FCloseRequested = false;
    TECXMLParser FParamChangeDoc;

    void WireControls();
    // Refuses a save whose stored selection names no catalogue record.
    void CheckSavedSelections();
    // A control's change written into the state.
    void SyncState(const PanelControl &Control);
};

// The current calculation panel; nullptr while there is none.
extern PricingPanel *Ctrl;

// Answers the data module's panel hooks from Ctrl; with no panel they answer
// as if unset. ClearCalculatedState clears the calculation's flags in any case.
void InstallPanelHooks(DMHooks &Hooks);
// Takes them out again.
void RemovePanelHooks(DMHooks &Hooks);
// The message of a price button for the position's total: the total in the
// button's currency (Tag 1 the currency of offers, 2 the additional one,
// else the base currency) with its sign, and a warning when a row of Rows
// names a profile-offcut code (97, 98 or 99) among its optimisation profiles.
struct PositionPriceMessage {
    QString Text;
    bool Warning = false; // shown as a warning, else as information
};
PositionPriceMessage PositionPriceText(double PositionTotal, int Tag, const MaterialList &Rows);
// Whether a material row names a profile-offcut code (97, 98 or 99) among
// its optimisation profiles or as its own.
bool NamesProfileOffcuts(const matlist &Row);

// The accessory copy buffer of the panels, for the program's whole run.
TECXMLParser &AccessoryBufferDoc();

// The bead names of the calculated construction joined by " / ", for the
// commercial offer; empty at start.
QString &BeadDescription();
