/*
 * Passes each of the view's editing callbacks on to a command object that is built on the given
 * image and lives for that one call.
 */
#include "editor/core/zk_editor_view.h"

#include "editor/core/line_align.h"
#include "editor/core/property_commands.h"

void ZkEditorView::MakeAlign(TZkImage &Image)
{
    LineAlign(Image).MakeAlign();
}

void ZkEditorView::EditLineProperties(TZkImage &Image, bool ShowF)
{
    PropertyCommands(Image).EditLineProperties(ShowF);
}

void ZkEditorView::EditBarProperties(TZkImage &Image)
{
    PropertyCommands(Image).EditBarProperties();
}
