#pragma once

#include "calc/calc_panel.h"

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
    void SelectPaneType(int Index) override;
    void SetPaneTypeChangeAttached(bool Attached) override { PaneTypeChangeAttached = Attached; }
    // Over the bound panetypes, table cache and curkompl; the caption goes
    // to LabelPaneTypes.
    QString UpdatelabelPaneTypes(int PaneTypeID, int Pane, bool Update) override;

    int ApplyCount = 0;
    int RefreshColorCount = 0;
    int FilterPCount = 0;
    bool PaneTypeChangeAttached = true;
    QString LabelPaneTypes;

private:
    CalcPanelState FState;
};

// Sets the members of State that the file's root names, one child each, the
// member's name as the element's. Lists are written "1,11"; the discount edits
// are RR0 .. RR9, the order options OrderOption1 .. OrderOption5, the offer
// options OC_ + ID, the bead slots by their kind (FrameBead, SashBead, ...)
// with Object and Article. An unknown name or a value of the wrong type
// raises EFixtureError naming the file and the element.
void LoadPanelState(CalcPanelState &State, const FixtureFile &File);
