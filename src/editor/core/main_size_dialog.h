#pragma once

#include <QString>

// The new-construction dialog as the editor sees it.
class MainSizeDialog {
public:
    virtual ~MainSizeDialog() = default;
    virtual bool ShowModal() = 0;
    virtual int ActiveTag() const = 0;
    virtual int SpinValue(const QString &Name) const = 0;
    virtual bool Checked(const QString &Name) const = 0;
};

MainSizeDialog *CurrentMainSizeDialog();
void SetMainSizeDialog(MainSizeDialog *Dialog);
bool MainSizeDialogOnly();
void SetMainSizeDialogOnly(bool Value);
