#pragma once

#include "calc/state/calc_panel.h"
#include "calc/model_file/model_designer.h"
#include "foundation/xml/ecxml_parser.h"

#include <QMap>
#include <QSize>
#include <QStringList>

#include <array>
#include <memory>

#include <functional>
#include <utility>
#include <vector>

class FixtureFile;

// The calculation panel of the tests: its state comes from panel.xml, where
// the values that Apply and the colour refresh set are already worked out by
// hand from the selections, so both actions only count their calls.
class FixturePanel : public CalcPanel {
public:
    CalcPanelState &State() override { return FState; }
    void ApplyExecute() override { ++ApplyCount; }
    void RefreshColorInfo() override { ++RefreshColorCount; }
    // Fills the current row of the bound curkompl from the record.
    void UpdateCurKomplByCRec(const TXMLItem *Record) override;
    // Counts the change handler's runs in FilterPCount.
    void SetPaneTypeChangeAttached(bool Attached) override { PaneTypeChangeAttached = Attached; }
    // Over the bound panetypes, table cache and curkompl; the caption goes
    // to LabelPaneTypes.
    QString UpdatelabelPaneTypes(int PaneTypeID, int Pane, bool Update) override;
    // Locates the bound catalogue sets on the selectors' texts.
    void MoveDSToIDS() override;
    // Counts its calls in CorrectRedictsCount.
    void CorrectRedicts() override { ++CorrectRedictsCount; }
    // Over LamNames of the bound table cache.
    int GetSideIndex(const QString &SideName) override;
    // Counts its calls in ConstrTypeChangeCount, then runs OnConstrTypeChange.
    void ComboBoxCTypesChange() override;
    void TabSheetModelShow() override { Calls << QStringLiteral("TabSheetModelShow"); }
    void ShowVNF() override { Calls << QStringLiteral("ShowVNF"); }

    int ApplyCount = 0;
    int RefreshColorCount = 0;
    int FilterPCount = 0;
    bool PaneTypeChangeAttached = true;
    QString LabelPaneTypes;
    int CorrectRedictsCount = 0;
    int ConstrTypeChangeCount = 0;
    std::function<void()> OnConstrTypeChange;

    // --- the model loader's operations --------------------------------------
    // Selectors over lists the test sets (SetItems); selecting writes the
    // state's text and index of the selector.
    QStringList Items(PanelSelector Selector) override { return FItems[int(Selector)]; }
    void SetItems(PanelSelector Selector, const QStringList &Items) override;
    int ItemIndex(PanelSelector Selector) override { return FIndex[int(Selector)]; }
    void SelectItem(PanelSelector Selector, int Index) override;
    // The handlers below only log their names (and arguments) in Calls.
    void RefreshProfSys() override { Calls << QStringLiteral("RefreshProfSys"); }
    void RefreshSProfs() override { Calls << QStringLiteral("RefreshSProfs"); }
    void RefreshFurnSys() override { Calls << QStringLiteral("RefreshFurnSys"); }
    void RefreshPaneTypes() override { Calls << QStringLiteral("RefreshPaneTypes"); }
    void UpdatePaneTemplate() override { Calls << QStringLiteral("UpdatePaneTemplate"); }
    void RefreshLamTypes(bool Keep) override { Calls << QStringLiteral("RefreshLamTypes(%1)").arg(Keep); }
    void LamTypesCBXChange() override { Calls << QStringLiteral("LamTypesCBXChange"); }
    bool RefreshConstrTypes(bool Keep) override
    {
        Calls << QStringLiteral("RefreshConstrTypes(%1)").arg(Keep);
        return Keep;
    }
    void RefreshUTypes(bool Keep) override { Calls << QStringLiteral("RefreshUTypes(%1)").arg(Keep); }
    void RefreshFDecors() override { Calls << QStringLiteral("RefreshFDecors"); }
    void CheckBoxDistConstrTypesClick() override { Calls << QStringLiteral("CheckBoxDistConstrTypesClick"); }
    void FBox1Click() override { Calls << QStringLiteral("FBox1Click"); }
    void MPRGClick() override { Calls << QStringLiteral("MPRGClick"); }
    bool IsMontControl() const override { return MontControl; }
    bool MontControl = false;
    // Runs OnFilterArticuls, where a test rebuilds curarticuls.
    void FilterArticuls() override
    {
        Calls << QStringLiteral("FilterArticuls");
        if (OnFilterArticuls)
            OnFilterArticuls();
    }
    void SetClientRedicts() override { Calls << QStringLiteral("SetClientRedicts"); }
    void FilterPExecute() override { Calls << QStringLiteral("FilterPExecute"); }
    TECXMLParser &ConstrParamsDoc() override { return *FParams; }
    void StoreConstrParams(const QString &Tag, double Price) override
    {
        Calls << QStringLiteral("StoreConstrParams(%1,%2)").arg(Tag).arg(Price);
    }
    void CalcOnDestroy() override
    {
        Calls << QStringLiteral("CalcOnDestroy");
        if (OnCalcOnDestroy)
            OnCalcOnDestroy();
    }
    QStringList Calls;
    std::function<void()> OnFilterArticuls;
    std::function<void()> OnCalcOnDestroy;

    // --- the recalculation's operations ---------------------------------------
    void TabSheet8Show() override { Calls << QStringLiteral("TabSheet8Show"); }
    void TabSheet4Show() override { Calls << QStringLiteral("TabSheet4Show"); }
    // Log their names, and in SilentProfileRuns whether the runs were silent.
    void Raspr() override;
    void PricPr() override;
    QList<bool> SilentProfileRuns;
    // Grays the options of the state, then runs OnOptionsDialog, where a test
    // plays the user; answers OptionsDialogOK.
    bool ShowOptionsDialog() override
    {
        Calls << QStringLiteral("ShowOptionsDialog");
        for (auto option = FState.OfferOptions.cbegin(); option != FState.OfferOptions.cend(); ++option)
            FState.OfferOptionGrayed[option.key()] = true;
        if (OnOptionsDialog)
            OnOptionsDialog();
        return OptionsDialogOK;
    }
    void RecreateForm() override { Calls << QStringLiteral("RecreateForm"); }
    std::function<void()> OnOptionsDialog;
    bool OptionsDialogOK = true;

private:
    CalcPanelState FState;
    std::array<QStringList, int(PanelSelector::Count)> FItems;
    std::array<int, int(PanelSelector::Count)> FIndex = MakeIndexes();
    std::unique_ptr<TECXMLParser> FParams = std::make_unique<TECXMLParser>();

    static std::array<int, int(PanelSelector::Count)> MakeIndexes()
    {
        std::array<int, int(PanelSelector::Count)> indexes;
        indexes.fill(-1);
        return indexes;
    }
};

// The designer window of the tests: a recording fake over values of its own.
class FixtureDesigner : public ModelDesigner {
public:
    int ModelTip() const override { return Tip; }
    QString ModelName() const override { return Name; }
    QSize DrawingSize() const override { return Size; }
    int SpinValue(const QString &Control) const override { return Spins.value(Control); }
    bool Checked(const QString &Control) const override { return Flags.value(Control); }
    TZkImage *DesignerModel() const override { return Model; }
    void SetModelTip(int Value) override { Tip = Value; }
    void SetModelName(const QString &Value) override { Name = Value; }
    void SetSpinValue(const QString &Control, int Value) override { Spins[Control] = Value; }
    void SetChecked(const QString &Control, bool Value) override { Flags[Control] = Value; }
    void SetConstructionFlag(int Value) override { ConstructionFlag = Value; }
    void ResetDrawingSize() override { Calls << QStringLiteral("ResetDrawingSize"); }
    void ConvertToOldDesigner() override { Calls << QStringLiteral("ConvertToOldDesigner"); }
    // Logs the call, then runs OnShowModal, where a test plays the user.
    void ShowModal() override
    {
        Calls << QStringLiteral("ShowModal");
        if (OnShowModal)
            OnShowModal();
    }
    void ClearActivated() override { Calls << QStringLiteral("ClearActivated"); }
    void FormActivate() override { Calls << QStringLiteral("FormActivate"); }
    void ShowModelPage() override { Calls << QStringLiteral("ShowModelPage"); }
    void SetShapeSize(int Height, int Width) override
    {
        Calls << QStringLiteral("SetShapeSize(%1,%2)").arg(Height).arg(Width);
    }
    void ClearLabel1() override { Calls << QStringLiteral("ClearLabel1"); }
    void Label1DblClick() override { Calls << QStringLiteral("Label1DblClick"); }
    // The classic drawing of the offer's picture: logged, the drawing itself
    // through OnDrawConstruction, where a test may paint or throw.
    void SetDrawingScale(double Value) override
    {
        DrawingScale = Value;
        Calls << QStringLiteral("SetDrawingScale(%1)").arg(Value);
    }
    void SetDrawingMargins(int X, int Y) override
    {
        DrawingMargins = QSize(X, Y);
        Calls << QStringLiteral("SetDrawingMargins(%1,%2)").arg(X).arg(Y);
    }
    void SetEnlargedFont(bool On) override
    {
        EnlargedFont = On;
        Calls << QStringLiteral("SetEnlargedFont(%1)").arg(On);
    }
    void DrawConstruction(QPaintDevice &Canvas, int Width, int Height, int FontSize) override
    {
        Calls << QStringLiteral("DrawConstruction(%1,%2,%3)").arg(Width).arg(Height).arg(FontSize);
        if (OnDrawConstruction)
            OnDrawConstruction(Canvas);
    }

    // --- classic regions: the dialogs log their calls; OnRasbIn and
    // OnOpeningTypes play the user, RasbInOK is the dialog's answer.
    RasbInValues &RasbIn() override { return RasbInState; }
    bool ShowRasbIn() override
    {
        Calls << QStringLiteral("ShowRasbIn");
        if (OnRasbIn)
            OnRasbIn();
        return RasbInOK;
    }
    void ShowOpeningTypes() override
    {
        Calls << QStringLiteral("ShowOpeningTypes");
        if (OnOpeningTypes)
            OnOpeningTypes();
    }
    void SetupShtulp() override
    {
        Calls << QStringLiteral("SetupShtulp");
        if (OnSetupShtulp)
            OnSetupShtulp();
    }
    void Image1redraw() override { Calls << QStringLiteral("Image1redraw"); }
    // Logs the count and the marked regions ("RisovSost(4:1,3)").
    void RisovSost(QImage &, int RegionCount, const QList<int> &Marked) override
    {
        QStringList marked;
        for (int region : Marked)
            marked << QString::number(region);
        Calls << QStringLiteral("RisovSost(%1:%2)").arg(RegionCount).arg(marked.join(QLatin1Char(',')));
    }
    QImage DrawingPicture() const override { return Drawing; }

    int Tip = 7;
    QString Name;
    QSize Size;
    QMap<QString, int> Spins;
    QMap<QString, bool> Flags;
    TZkImage *Model = nullptr;
    int ConstructionFlag = 0;
    QStringList Calls;
    std::function<void()> OnShowModal;
    double DrawingScale = 0;
    QSize DrawingMargins;
    bool EnlargedFont = false;
    std::function<void(QPaintDevice &)> OnDrawConstruction;

    RasbInValues RasbInState;
    bool RasbInOK = true;
    std::function<void()> OnRasbIn;
    std::function<void()> OnOpeningTypes;
    std::function<void()> OnSetupShtulp;
    QImage Drawing;
};

// Sets the members of State that the file's root names, one child each, the
// member's name as the element's. Lists are written "1,11"; the discount edits
// are RR0 .. RR9, the order options OrderOption1 .. OrderOption5, the offer
// options OC_ + ID, the bead slots by their kind (FrameBead, SashBead, ...)
// with Object and Article. An unknown name or a value of the wrong type
// raises EFixtureError naming the file and the element.
void LoadPanelState(FixturePanel &Panel, const FixtureFile &File);

// The offsets and line widths of the panel's state that Apply sets, by their
// names in panel.xml.
const std::vector<std::pair<const char *, double CalcPanelState::*>> &PanelOffsets();
