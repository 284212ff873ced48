#pragma once

#include <QString>

// The new-construction dialog as the editor's new-model command sees it: the
// dialog of the designer windows, which the session installs (tests install
// scripted answers). The dialog keeps its values between showings.
class MainSizeDialog {
public:
    virtual ~MainSizeDialog() = default;
    // Shows the dialog modally; true when it closed with OK.
    virtual bool ShowModal() = 0;
    // The Tag of the active tab: 0 rectangle, 2 polygon, 3 balcony block,
    // 4 arched, 6 circle.
    virtual int ActiveTag() const = 0;
    // The value of the spin edit of that name (RSpinEdit1, "_1SP" + i, ...),
    // and the state of the radio button or check box of that name.
    virtual int SpinValue(const QString &Name) const = 0;
    virtual bool Checked(const QString &Name) const = 0;
};

// The installed dialog; none until the session installs it.
MainSizeDialog *CurrentMainSizeDialog();
void SetMainSizeDialog(MainSizeDialog *Dialog);
