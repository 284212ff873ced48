#pragma once

#include "calc/state/calc_panel.h"
#include "foundation/xml/ecxml_parser.h"
#include "pricing/panel_controls.h"

#include <QImage>

#include <array>
#include <memory>
#include <vector>

class CalcState;
class DataSet;
class PanelPrompt;
struct MaterialList;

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

    // The offer options: PageControlOpt with one box "OC_" + ID an option,
    // made when a new calculation is prepared.
    PanelControl PageControlOpt{FControls, QStringLiteral("PageControlOpt")};
    PanelCheckBox &AddOfferOption(int ID, const QString &Caption);
    PanelCheckBox *OfferOption(int ID) const;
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

    // The selector handlers; Sender is nullptr when code calls them.
    void ComboBoxPSChange(PanelControl *Sender);
    void ComboBoxFSChange(PanelControl *Sender);
    void ComboBoxCTypesChange(PanelControl *Sender);
    void ComboBoxCTypesChange() override { ComboBoxCTypesChange(nullptr); }
    void ComboBoxDistLamTypesChange(PanelControl *Sender);
    void CheckBox2Click(PanelControl *Sender);
    void SpinEditQtyChange(PanelControl *Sender);
    void CheckBoxDistConstrTypesClick(PanelControl *Sender);
    void CheckBoxDistConstrTypesClick() override { CheckBoxDistConstrTypesClick(nullptr); }
    // The embedded editor's marking of a changed selector.
    void ComboCloseUp(PanelControl *Sender);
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

    // --- colour, lamination and glass-unit state ---------------------------
    void RefreshLamTypes(bool ReloadList) override;
    void LamTypesCBXChange(PanelControl *Sender);
    void LamTypesCBXChange() override { LamTypesCBXChange(nullptr); }
    void RefreshColorInfo() override;
    void UpdatePaneTemplate() override;
    QString UpdatelabelPaneTypes(int panetypes_id, int nop, bool update) override;
    void ShowVNF() override;

    // --- lookups for the offer and the save --------------------------------
    void MoveDSToIDS() override;
    QString GetCurrTNName() const;
    void GetShtapDscName();
    int GetSideIndex(const QString &s) override;
    void ButtonLamTypesClick(PanelControl *Sender);

    // --- catalogue pickers -------------------------------------------------
    // The description picker over ds; a choice selects its NAME in CB and
    // runs CB's change handler without a sender.
    void ShowList(PanelComboBox &CB, DataSet &ds, const QString &NAME, const QString &DSC_IMG,
                  const QString &DSC_TEXT);
    void LabelPSClick(PanelControl *Sender);
    void LabelFSClick(PanelControl *Sender);
    void LabelPaneTypesClick(PanelControl *Sender);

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
    // Shows the panel modally (OnShowModal).
    void CPExecute(PanelControl *Sender);
    // Prints the current order's standard offer report (OnOfferReport).
    void ButtonOfferClick(PanelControl *Sender);
    // Price P1 and cost P2 of the rows of CalcSpisok that belong to the
    // elements listed in ID, a row shared among its elements as often as
    // each is listed; lamination and additional services count in neither.
    void GetPricesOfID(const QString &ID, double &P1, double &P2) const;
    // What the windows around the panel do for it; unset, nothing happens.
    std::function<void()> OnShowModal;
    std::function<void()> OnOfferReport;

    // --- what the calculation reads and the model loader sets ---------------
    CalcPanelState &State() override { return FState; }
    QStringList Items(PanelSelector Selector) override;
    void SetItems(PanelSelector Selector, const QStringList &Items) override;
    int ItemIndex(PanelSelector Selector) override;
    void SelectItem(PanelSelector Selector, int Index) override;
    PanelComboBox &Selector(PanelSelector Selector);
    void SetPaneTypeChangeAttached(bool Attached) override;

    // --- the operations of the apply, pricing, offer and accessory steps ----
    void ApplyExecute() override;
    void UpdateCurKomplByCRec(const TXMLItem *Record) override;
    void CorrectRedicts() override;
    void TabSheetModelShow() override;
    void FBox1Click() override;
    void MPRGClick() override;
    void FilterArticuls() override;
    void SetClientRedicts() override;
    void FilterPExecute(PanelControl *Sender);
    void FilterPExecute() override { FilterPExecute(nullptr); }
    TECXMLParser &ConstrParamsDoc() override { return FConstrParamsDoc; }
    void StoreConstrParams(const QString &Tag, double Price) override;
    void CalcOnDestroy() override;
    void TabSheet8Show() override;
    void TabSheet4Show() override;
    void Raspr() override;
    void PricPr() override;
    bool ShowOptionsDialog() override;
    void RecreateForm() override;

    // The five price options of the model file's PRICEPARAM (O1 .. O5).
    std::array<bool, 5> oo{};

private:
    CalcState &FCalc;
    PanelPrompt &FPrompt;
    CalcPanelState FState;
    std::vector<std::unique_ptr<PanelAction>> FActions;
    std::vector<std::unique_ptr<PanelCheckBox>> FOfferOptions;
    bool FCloseRequested = false;
    TECXMLParser FConstrParamsDoc;
};

// The current calculation panel; nullptr while there is none.
extern PricingPanel *Ctrl;

// The message of a price button for the position's total: the total in the
// button's currency (Tag 1 the currency of offers, 2 the additional one,
// else the base currency) with its sign, and a warning when a row of Rows
// names a profile-offcut code (97, 98 or 99) among its optimisation profiles.
struct PositionPriceMessage {
    QString Text;
    bool Warning = false; // shown as a warning, else as information
};
PositionPriceMessage PositionPriceText(double PositionTotal, int Tag, const MaterialList &Rows);

// The accessory copy buffer of the panels, for the program's whole run.
TECXMLParser &AccessoryBufferDoc();
