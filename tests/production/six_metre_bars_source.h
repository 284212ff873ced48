#pragma once

#include "offers/profile_extraction.h"

// Cutting data of a catalogue whose every profile is cut from 6 m bars of
// optimisation profile 1, with no sashes, elements or rack cells.
class SixMetreBarsSource : public CutSource {
public:
    bool Goods(int, CutGoods &Goods) override
    {
        Goods.OptL = 6000;
        Goods.OptNPS = QStringLiteral("1");
        Goods.Header[0] = 6000;
        return true;
    }
    bool ComponentExcluded(int) override { return false; }
    const CutConstruction &Construction() override { return FConstruction; }
    CutSash Sash(int) override { return {}; }
    QString RackCell(int) override { return {}; }
    bool Element(const QString &, CutElement &) override { return false; }
    QString GroupSummary(const QString &, int, int) override { return {}; }

private:
    CutConstruction FConstruction;
};
