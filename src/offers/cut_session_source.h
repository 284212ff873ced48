#pragma once

#include "offers/profile_extraction.h"

// The working session's side of the cutting: the order and position the
// main data module stands on, the calculation catalogue, the current
// calculation and the calculation panel.
class SessionCutSource : public CutSource {
public:
    SessionCutSource();

    bool Goods(int ID, CutGoods &Goods) override;
    bool ComponentExcluded(int Nok) override;
    const CutConstruction &Construction() override { return FConstruction; }
    CutSash Sash(int Nos) override;
    QString RackCell(int Nor) override;
    bool Element(const QString &ID, CutElement &Element) override;
    QString GroupSummary(const QString &Group, int Nor, int Nos) override;

private:
    CutConstruction FConstruction;
};
