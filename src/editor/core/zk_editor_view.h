#pragma once

#include "editor/draw/zk_draw_view.h"

// The editor's whole view: the drawing half and the editing commands that the
// model calls back into (line binding and the property dialogs).
class ZkEditorView : public ZkDrawView {
public:
    void MakeAlign(TZkImage &Image) override;
    void EditLineProperties(TZkImage &Image, bool ShowF) override;
    void EditBarProperties(TZkImage &Image) override;
};
