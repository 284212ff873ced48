#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

class DataSet;
class TECXMLParser;

// Typed settings by number, as the settings catalogue holds them. A setting
// that the source does not have raises ERangeError; nothing falls back to a
// default here.
class CalcSettings {
public:
    virtual ~CalcSettings() = default;
    virtual bool Flag(int ID) const = 0;
    virtual int Integer(int ID) const = 0;
    virtual double Float(int ID) const = 0;
    virtual QString Text(int ID) const = 0;
    // The settings of two integers (i1, i2).
    virtual std::pair<int, int> Integers(int ID) const = 0;
    // The margin coefficient of a model kind 0 to 10.
    virtual double ModelCoefficient(int Kind) const = 0;
    // The kinds whose margins the shape of a construction raises.
    static constexpr int PolygonModel = 2;
    static constexpr int ArchModel = 4;
    static constexpr int CircleModel = 6;
    // A setting of a switch and two rates (i1, f1, f2), as the mounting
    // settings by square and by running metres are.
    struct SwitchedRates {
        bool On = false;
        double F1 = 0;
        double F2 = 0;
    };
    virtual SwitchedRates Rates(int ID) const = 0;
    // The lists of a report position (settings 501..509, K 1..9): name
    // prefixes that identify its accessories (s2) and two lists of profile
    // names whose cost it reports (s3, s4), each comma-separated.
    struct ReportPositionLists {
        QString Ident;
        QString Cost1;
        QString Cost2;
    };
    virtual ReportPositionLists ReportPosition(int K) const = 0;
};

// What the calculation reads and fills around it: the data sets by their
// given names, the configuration documents with the table caches, and the
// typed settings. The working session binds it to the main data module and
// the main form; tests bind it to in-memory data sets. Nothing is owned.
//
// Asking for something that is not bound raises EDatabaseError naming it, so
// a missing binding never reads as an empty set.
class CalcEnvironment {
public:
    // The data sets the calculation may be bound to.
    static const QStringList &DataSetNames();
    // The documents: GlobalConfigDoc, UserConfigDoc, OfferConfigDoc,
    // UserRightsDoc and TableCacheDoc.
    static const QStringList &DocumentNames();

    // Binding raises EDatabaseError for a name outside the lists above.
    void BindDataSet(const QString &Name, DataSet *Set);
    void BindDocument(const QString &Name, TECXMLParser *Document);
    void BindSettings(const CalcSettings *Settings) { FSettings = Settings; }

    bool HasDataSet(const QString &Name) const;
    DataSet &NamedDataSet(const QString &Name) const;
    TECXMLParser &NamedDocument(const QString &Name) const;
    const CalcSettings &Settings() const;

    // Catalogue and selections.
    DataSet &profsys() const { return NamedDataSet(QStringLiteral("profsys")); }
    DataSet &furn() const { return NamedDataSet(QStringLiteral("furn")); }
    DataSet &articuls() const { return NamedDataSet(QStringLiteral("articuls")); }
    DataSet &curarticuls() const { return NamedDataSet(QStringLiteral("curarticuls")); }
    DataSet &curkompl() const { return NamedDataSet(QStringLiteral("curkompl")); }
    DataSet &constrtypes() const { return NamedDataSet(QStringLiteral("constrtypes")); }
    DataSet &panetypes() const { return NamedDataSet(QStringLiteral("panetypes")); }
    DataSet &panetypes_copy() const { return NamedDataSet(QStringLiteral("panetypes_copy")); }
    DataSet &LamTypes() const { return NamedDataSet(QStringLiteral("LamTypes")); }
    DataSet &Utypes() const { return NamedDataSet(QStringLiteral("Utypes")); }
    DataSet &FDecors() const { return NamedDataSet(QStringLiteral("FDecors")); }
    DataSet &t_inners() const { return NamedDataSet(QStringLiteral("t_inners")); }
    DataSet &t_pricl() const { return NamedDataSet(QStringLiteral("t_pricl")); }
    DataSet &t_rassh() const { return NamedDataSet(QStringLiteral("t_rassh")); }
    // The special profiles and extenders of every system.
    DataSet &t_pricl_copy() const { return NamedDataSet(QStringLiteral("t_pricl_copy")); }
    DataSet &t_rassh_copy() const { return NamedDataSet(QStringLiteral("t_rassh_copy")); }
    DataSet &uparams() const { return NamedDataSet(QStringLiteral("uparams")); }
    DataSet &OMRules() const { return NamedDataSet(QStringLiteral("OMRules")); }
    // Orders, their client and region.
    DataSet &offers() const { return NamedDataSet(QStringLiteral("offers")); }
    DataSet &constructions() const { return NamedDataSet(QStringLiteral("constructions")); }
    DataSet &Clients() const { return NamedDataSet(QStringLiteral("Clients")); }
    DataSet &Regions() const { return NamedDataSet(QStringLiteral("Regions")); }
    DataSet &OstConstructions() const { return NamedDataSet(QStringLiteral("OstConstructions")); } // stock
    // Results the calculation fills.
    DataSet &profiles() const { return NamedDataSet(QStringLiteral("profiles")); }
    DataSet &GMGS() const { return NamedDataSet(QStringLiteral("GMGS")); }
    DataSet &panes_images() const { return NamedDataSet(QStringLiteral("panes_images")); }
    DataSet &constructions_arc() const { return NamedDataSet(QStringLiteral("constructions_arc")); }
    DataSet &constructions_calculation() const { return NamedDataSet(QStringLiteral("constructions_calculation")); }
    DataSet &constructions_calculationU() const
    {
        return NamedDataSet(QStringLiteral("constructions_calculationU"));
    }
    DataSet &LogoCD() const { return NamedDataSet(QStringLiteral("LogoCD")); }

    TECXMLParser &GlobalConfigDoc() const { return NamedDocument(QStringLiteral("GlobalConfigDoc")); }
    TECXMLParser &UserConfigDoc() const { return NamedDocument(QStringLiteral("UserConfigDoc")); }
    TECXMLParser &OfferConfigDoc() const { return NamedDocument(QStringLiteral("OfferConfigDoc")); }
    TECXMLParser &UserRightsDoc() const { return NamedDocument(QStringLiteral("UserRightsDoc")); }
    TECXMLParser &TableCacheDoc() const { return NamedDocument(QStringLiteral("TableCacheDoc")); }

    // The pane and sash pictures of the report drawings, held here (unlike
    // what is bound): entry 1 all panes, entry s + 2 the pane or sash of
    // contour s, up to entry 1001; entry 0 stays unused.
    static constexpr int PictureEntries = 1002;
    std::array<QImage, PictureEntries> PaneImages;
    std::array<QImage, PictureEntries> SashImages;
    // The classic construction's report pictures by region number: the
    // construction drawn for the opening alone, and its glass unit.
    std::array<QImage, PictureEntries> OpeningImages;
    std::array<QImage, PictureEntries> GlassUnitImages;

private:
    QHash<QString, DataSet *> FDataSets;
    QHash<QString, TECXMLParser *> FDocuments;
    const CalcSettings *FSettings = nullptr;
};
