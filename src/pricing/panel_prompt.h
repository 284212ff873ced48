#pragma once

#include <QString>

class DataSet;
class PanelControl;
class TECXMLParser;

// What the panel's logic asks of the user and of the windows around it; the
// form implements it, tests answer it.
class PanelPrompt {
public:
    virtual ~PanelPrompt() = default;
    // The description picker over Items, configured by Params (MainFilter,
    // DSC_IMG, DSC_TEXT); the chosen record's ID, -1 when none was chosen.
    virtual int PickDescription(DataSet &Items, TECXMLParser &Params) = 0;
    // The help topic of that number.
    virtual void ShowHelp(int Topic) = 0;
    // Moves the keyboard focus to the control; a panel without a window has
    // nothing to focus.
    virtual void FocusControl(const PanelControl & /*Control*/) {}
    // The folder-and-list picker over the list of that table, standing on
    // its current record. Editable (the customers): the list can be edited,
    // its commands are enabled and the clients panel shows inside. The
    // chosen ID; 0 or below when none was chosen.
    virtual int PickListEntry(const QString & /*Table*/, bool /*Editable*/) { return 0; }
    // Hides the panel's window while a dialog of the designer has the
    // screen, and shows it again.
    virtual void SetPanelShown(bool /*Shown*/) {}
    // The panel's window is up; a panel without a window never is.
    virtual bool PanelShown() const { return false; }
};
