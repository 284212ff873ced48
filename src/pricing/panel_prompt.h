#pragma once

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
};
