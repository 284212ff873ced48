#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class TECXMLParser;
class TXMLItem;

// The values that open every CONSTROFFER document.
struct OfferHeader {
    QDate Date;
    int BuildVer = 0;
    QString UpdateVer;
    int OID = 0;       // the order
    int CID = 0;       // the construction row
    int REGION_ID = 0; // the current region
};

// The texts of the construction the offer describes.
struct OfferConstruction {
    struct Trim {
        QString Name;
        QString DSC;
    };
    // The trim colour, when one applies.
    std::optional<Trim> Decor;
    // Fittings name with the trim suffix, for construction types without HF.
    std::optional<QString> FurnType;
    QString ConstrType; // the description line of the construction
};

// The values that close the document, after the totals.
struct OfferClosing {
    double SQR = 0;
    double X = 0;
    double Y = 0;
    QString QTY;
    int COUNT = 0;
    QString POS;
    QString OfferDSC;
    QString DrawingDSC;
    QString ManDSC;
    double OE = 0;
    QString CURRENCY;
    QString WARNINGS;
};

// The accessory row an accessory line (type 1) comes from.
struct OfferLineAccessory {
    int SIF = 0; // UP5
    int KID = 0;
    int NOK = 0; // NO
    int KTIP = 0; // TIP
};

// One line of the offer. The optional fields are written only when set;
// a glass-unit replacement (type 8) carries only type, name, dsc, qty and
// cred whatever else is set.
struct OfferLine {
    static constexpr int GlassReplacement = 8;

    int Type = 0;
    std::optional<double> W;
    QString Name;
    QString Dsc;
    QString Qty;
    std::optional<int> Count;
    std::optional<int> Cred;
    double PB = 0;
    double R = 0;
    double PR = 0;
    double PM = 0;
    std::optional<double> PDM;
    std::optional<OfferLineAccessory> Accessory;
};

// The product line's prices, written after all other lines.
struct OfferLinePrices {
    double PB = 0;
    double R = 0;
    double PR = 0;
    double PM = 0;
    double PDM = 0;
};

// Writes CONSTROFFER into its document. The document's readers go by name,
// yet its elements keep one order: a run calls the writer's steps in the
// order they are declared here. Numbers are written with the program's
// decimal separator, which the header records; money is first rounded to two
// decimals (12.5, not 12.50).
class OfferDocument {
public:
    explicit OfferDocument(TECXMLParser &Doc);

    TXMLItem *Root() const;

    // Clears the document, names its root CONSTROFFER and writes the header.
    void Start(const OfferHeader &Header);
    void SetThermal(double RNPK, double KGlass);
    // GOST and GOSTU: one code of each kind per construction of the product.
    void SetConstrCodes(const QStringList &Codes, const QStringList &CodesEx);
    // An offer remark of a material row: its first line, its second and the
    // rest, with every "[name]" of Params ("name=value;...") replaced,
    // ignoring case.
    void AddRemark(const QString &OfferRem, const QString &Params, int GoodsID);
    // Equal remarks appear once.
    void GroupRemarks();
    // DecorName (always empty), Decor, FURNTYPE and CONSTRTYPE.
    void SetConstruction(const OfferConstruction &Construction);
    void SetMountHeading(const QString &Heading);
    // PANETYPES with the glass-unit type names, and PANECOUNT.
    void SetPanes(const QString &Description, const QStringList &TypeNames, const QString &Count);
    // LAMTYPE, the colour line.
    void SetColour(const QString &Dsc, double PB, double R, double PR, double PM);
    // PROFILES; List is copied under the name LIST (nothing when null).
    void SetProfiles(const QString &Beads, const QString &Dsc, const QString &Main, const TXMLItem *List);
    // Node1 of OFFERITEMS: the product line without its prices.
    void OpenProductLine(const QString &SizeCaption, const QString &Qty);
    // The next line of OFFERITEMS ("Node2", ...).
    TXMLItem *AddLine(const OfferLine &Line);
    void SetProductPrices(const OfferLinePrices &Prices);
    void SetWeight(double Weight);
    void SetTotals(double PT, double MT, double DMT);
    void SetClosing(const OfferClosing &Closing);

    // How many lines have neither qty nor dsc.
    int LinesWithoutQuantity() const;

private:
    TXMLItem *Child(const QString &Name) const;

    TECXMLParser &FDoc;
};
