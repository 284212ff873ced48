#pragma once

#include "calc/state/calc_environment.h"
#include "fixture_databases.h"
#include "fixture_panel.h"
#include "fixture_settings.h"
#include "platform/message_dialog.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class DataSet;
class FieldDefList;
class TBRSRV;
class TDMr;
class TECXMLParser;
class TXMLItem;
class TZkImage;

// The calculation tests' world, read from tests/fixtures/calc (see its
// README): the catalogue and the main data module's data sets in memory,
// with the fields the database (stored tables) or the main data module's
// layouts (in-memory sets) give them; the typed settings; the configuration
// documents and table caches; the panel; the hand-worked Config section;
// and the models of one window drawn several ways. The environment is bound
// to all of it.
class CalcFixture {
public:
    // Loads catalogue.xml, main_data.xml, settings.xml, documents.xml and panel.xml.
    CalcFixture();
    ~CalcFixture();
    CalcFixture(const CalcFixture &) = delete;
    CalcFixture &operator=(const CalcFixture &) = delete;

    CalcEnvironment &Environment() { return FEnvironment; }
    FixturePanel &Panel() { return FPanel; }
    FixtureSettings &Settings() { return *FSettings; }

    // Every data set of the fixture (goods and links too) by its name.
    DataSet &Set(const QString &Name) const;
    QStringList SetNames() const;
    TECXMLParser &Document(const QString &Name) const;

    // Appends the rows of a further table file (catalogue_roots.xml adds the
    // optional root objects) to the sets already loaded.
    void AddTables(const QString &FileName);
    // Sets the panel values a variant file names (panel_laminated.xml).
    void LoadPanelVariant(const QString &FileName);
    // Lists the catalogue's systems, colours, sides, types, seal and decor
    // in Panel's selectors, and lets the decor colour be chosen, so that the
    // model reader finds a document's selections again.
    void ListCatalogueInPanel(FixturePanel &Panel);

    // config.xml: the Config section worked out by hand.
    const TXMLItem &Config() const;
    // The model of models/<Name>.xml with the fixture's Config, raised to level 9.
    std::unique_ptr<TZkImage> RaiseModel(const QString &Name) const;

    // The models of the fixture.
    static const QStringList &ModelNames();

private:
    void LoadTables(const QString &FileName, bool Append);
    DataSet &NewSet(const QString &Name, const FieldDefList &Defs);
    void LoadDocuments();
    void Bind();

    std::map<QString, std::unique_ptr<DataSet>> FSets;
    std::map<QString, std::unique_ptr<TECXMLParser>> FDocuments;
    std::unique_ptr<FixtureSettings> FSettings;
    std::unique_ptr<TECXMLParser> FConfig;
    FixturePanel FPanel;
    CalcEnvironment FEnvironment;
};

// Returns Calc() (and DMr) to what a fresh program finds: unbound, no hooks, no session,
// the tables, coefficients and colours of a new product. Every calculation
// test starts this way.
void ReturnCalcStateToFresh();

// The fixture as the product calculation's world: its environment, panel and
// a recording designer bound to Calc() inside a construction session, the
// calculation data module on the fixture's own databases, and the message
// box answered by keeping its texts. Destroying it returns the calculation
// state to what a fresh program finds.
class FixtureCalculation {
public:
    explicit FixtureCalculation(CalcFixture &Fixture);
    ~FixtureCalculation();
    FixtureCalculation(const FixtureCalculation &) = delete;
    FixtureCalculation &operator=(const FixtureCalculation &) = delete;

    // Image becomes the designer's model and the product is calculated afresh.
    void Calculate(std::unique_ptr<TZkImage> Image);
    // Adds the rows of a further table file to the fixture's sets and to the
    // databases, and starts the calculation data module again on them.
    void AddTables(const QString &FileName);
    // Starts the calculation data module again on the databases as they are.
    void RestartModule();
    // The calculation data module on the fixture's databases.
    TDMr &Dmr();

    FixtureDatabases Databases;
    FixtureDesigner Designer;
    std::unique_ptr<TZkImage> Model;
    QStringList Shown; // texts of the message boxes

private:
    CalcFixture &FFixture;
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    MessageDialogHandler FPreviousDialog;
};
