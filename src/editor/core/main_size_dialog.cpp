/*
 * Keeps one process-wide dialog pointer without owning it, null until set.
 */
#include "editor/core/main_size_dialog.h"

namespace {

MainSizeDialog *InstalledDialog = nullptr;

} // namespace

MainSizeDialog *CurrentMainSizeDialog()
{
    return InstalledDialog;
}

void SetMainSizeDialog(MainSizeDialog *Dialog)
{
    InstalledDialog = Dialog;
}
