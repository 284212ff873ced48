#pragma once

#include <QString>

#include <array>

class DataSet;
class PricingPanel;

// One accessory row of the construction (curkompl) as the offer charges it.
struct OfferAccessory {
    int NO = 0;
    int KID = 0;
    int TIP = 0;
    int SKP = 0;
    int UP5 = 0;
    double COL = 0; // pieces per construction
    double DEMONT = 0;
    double MONT = 0;
    double PPrice = 0; // price and cost for all pieces of the position
    double PInPrice = 0;
    double PAR1 = 0;
    double PAR2 = 0;
    double Par4 = 0;
    double Par5 = 0;
    double MQTY = 0;
    double MPERCENT = 0;
    double MLENGTH = 0;
    double MinMont = 0;
    double PQ = 0;
    double PL = 0;
    QString NAME;
    QString ZDESC;
    QString MAT;
    QString UPRMS;
    QString MarkNL;
    QString p1; // quantity formula and text
    QString p2; // description
    std::array<QString, 3> CUPName;

    // The current record of a set with curkompl's fields.
    static OfferAccessory FromRecord(const DataSet &Set);
};

// What an accessory line charges. Per piece: P, C, D, M; for all pieces:
// the rest.
struct AccessoryCharge {
    QString Name;
    QString Description;
    QString Material;
    QString Quantity;
    int Code = -3;    // price group of the line's discount
    double R = 0;     // discount, percent
    int LineType = 1; // 3 for a profile-like accessory, with width W
    double W = 0;
    double P = 0;
    double C = 0;
    double D = 0;
    double M = 0;
    double PR = 0;
    double MountPart = 0;    // Qty × M × the line's mounting multiplier
    double DismountPart = 0; // Qty × D × the line's dismantling multiplier
    double PM() const { return MountPart + DismountPart; }
    double Evaluated = 0;    // the quantity formula p1; 0 when it does not evaluate
};

// The mounting and dismantling charges of one offer run: the rates, the
// ordered work, the heading of the mounting column, the charges of accessory
// lines and of the product, and the minimum sums. It reads the panel, its
// calculation state and settings when asked, so a run makes one afresh.
class OfferMounting {
public:
    explicit OfferMounting(PricingPanel &Panel);

    // The percentage shares and entered rates, as fractions. A rate text of
    // the panel that is not a number raises the conversion error.
    void ReadRates();
    // Which work is ordered, and the multipliers with the mounting discount.
    void ReadFlags();
    // The first factors of the product. The panel's share of the price
    // restores them later, so they touch nothing else of the run.
    void StartFactors();
    // The heading of the mounting column, translated.
    QString Heading() const;
    // Mounting of the colour line of price P.
    double ColourMount(double P) const;
    // Whether extenders and special profiles are charged mounting (0 or 1).
    double SpecialsFactor() const;
    // The mounting of an offer option of price P for Qty pieces: PerPiece a
    // piece and Percent of P, less the mounting discount. A chosen option is
    // ordered work, so the panel's mounting boxes do not switch it off.
    double OptionMount(double PerPiece, double Percent, double P, int Qty) const;

    // The accessory line of A for Qty pieces. RestPrice takes the price
    // additions of the line; a hidden line's charges go into ExtraMount.
    // An accessory whose quantity does not evaluate is charged as 0 with a
    // calculation warning naming it, or refused when its mounting needs it.
    AccessoryCharge Accessory(const OfferAccessory &A, int Qty, double &RestPrice);

    // The product's factors by the mounting mode and the minimum sums, for
    // the product's remainder RestPrice. A mode outside 0..3 raises.
    void ProductCharges(double RestPrice, int Qty);
    // The product line's mounting (with ExtraMount) and dismantling.
    double ProductMount() const { return FProductBase * MountFactor + ExtraMount; }
    double ProductDismount() const { return FProductBase * DismountFactor; }

    double MountShare = 0;
    double DismountShare = 0;
    double MountRate = 0;
    double DismountRate = 0;
    double MountOn = 0;
    double DismountOn = 0;
    double MountMult = 0;
    double DismountMult = 0;
    double MountFactor = 0;
    double DismountFactor = 0;
    double ExtraMount = 0; // 0 at the start of a run, which makes its own OfferMounting

private:
    PricingPanel &FPanel;
    bool FSeparate = false;
    // What the product's factors multiply: RestPrice for a share of the
    // price, else the base that divided the rates.
    double FProductBase = 0;

    bool UserMontEnabled() const;
    int ProductMode() const;
    void MeasuredFactors(double m, double d, bool ByArea, bool Markup, double Base, int Qty);
    void CountedFactors(double m, double d, double Base, int Qty);
    void MinimumSums(int Qty);
    double MountingDiscountShare() const;
};
