#pragma once

#include "pricing/offer/offer_document.h"
#include "pricing/offer/offer_lines.h"
#include "pricing/offer/offer_mounting.h"

#include <QString>

class CalcEnvironment;
class CalcState;
class OfferResults;
class OfferTextTable;
class PricingPanel;
struct SegmentProfileSlot;

// One run of the commercial offer over the panel's construction: the lines
// in their order, each taking its price out of the product's remainder, the
// product line with its mounting, the final formula and the totals.
class KomPredRun {
public:
    explicit KomPredRun(PricingPanel &Panel);
    void Execute();

private:
    PricingPanel &FPanel;
    CalcState &FCalc;
    CalcEnvironment &FEnv;
    OfferResults &FResults;
    OfferTextTable &FTable;
    OfferDocument FDoc;
    OfferMounting FMount;
    int FQty = 1;
    double FRestPrice = 0;
    double FRestCost = 0;
    bool FPriceWasValid = false;
    int FProductRow = 0;
    int FAccessoryStart = 0;

    double Rp() const;
    double Rm() const;
    double Rl() const;
    // " *" and the pieces after a quantity, for more than one piece.
    QString WithPieces(const QString &Quantity) const;
    // An amount of all the pieces as it enters the totals: rounded per piece.
    double PieceMoney(double Amount) const;
    // The area of the construction in m², as its kind of model measures it.
    double ConstructionArea() const;
    // Its regions: the panes of a graphic construction, whose line model
    // holds no regions, or the classic model's regions.
    int RegionCount() const;
    // A line's discounted price, cost and mounting into the statistics of
    // Row and the totals, each amount rounded to cents.
    void Count(int Row, double PR, double Cost, double PM);

    // kompred.cpp: the run's frame and the product.
    void CheckNegativeDiscounts();
    void StartDocument();
    void CalculateAndPrice();
    void CountConstruction();
    void WriteRemarks();
    void CountPanes();
    void ConstructionRow();
    void GlazingRow();
    void ColourRow();
    void BeadRow();
    void ProductLine();
    void ProductRow();
    void FinalFormula();
    void MountingMaterialRow();
    void Trailer();
    void ProductStats();
    void CheckLines();

    // kompred_lines.cpp: the separate lines.
    void OptionLines();
    void ServicesLine();
    void GlazingBarLines();
    void MaterialLines();
    void ClassicProfileLines();
    void ProfileSlot(SegmentProfileSlot &Slot, bool Extender);
    void GraphicProfileLines();
    void GlassReplacementLines();
    void AccessoryLines();
    int ReportRow(const QString &Name) const;
};
