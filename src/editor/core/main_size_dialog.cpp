#include "editor/core/main_size_dialog.h"

namespace {

MainSizeDialog *&DialogSlot()
{
    static MainSizeDialog *dialog = nullptr;
    return dialog;
}

bool &DialogOnlyFlag()
{
    static bool only = false;
    return only;
}

} // namespace

MainSizeDialog *CurrentMainSizeDialog()
{
    return DialogSlot();
}

void SetMainSizeDialog(MainSizeDialog *Dialog)
{
    DialogSlot() = Dialog;
}

bool MainSizeDialogOnly()
{
    return DialogOnlyFlag();
}

void SetMainSizeDialogOnly(bool Value)
{
    DialogOnlyFlag() = Value;
}
