#pragma once

#include "model/zk_image_view.h"

#include <QString>

// An editor half that draws nothing: tests derive from it and override only
// the calls they watch. Texts measure TextHeightValue high and 0 wide.
class NullImageView : public ZkImageView {
public:
    void Paint(TZkImage &) override {}
    void MakeAlign(TZkImage &) override {}
    void EditLineProperties(TZkImage &, bool) override {}
    void EditBarProperties(TZkImage &) override {}
    void DrawBar(TZkImage &, const TXMLItem &, int) override {}
    double TextHeight(const QString &) override { return TextHeightValue; }
    double TextWidth(const QString &) override { return 0; }
    void PrintSizeRec(TZkImage &, TXMLItem *) override {}

    double TextHeightValue = 12;
};
