#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <functional>

class DataSet;
class ScriptEngine;
class TECXMLParser;

// The values a report finds as script variables when it starts, gathered by
// the report form from the session at each start.
struct ReportStartValues {
    QString DBPath;
    bool EditMode = false;
    bool OptMode = false;
    QString OffersSQL;
    QString UpdateVer;
    QString BuildVer;
    QString CurrentUserName;
    int CurrentUserID = 0;
    QString CurrencyName;
    double CurrencyValue = 1;
    QString CurrencyNameEx;
    double CurrencyValueEx = 1;
    // The program folder, with its trailing separator.
    QString FDIR;
    int PANESDELTA = 0;
    bool FModePanes = false;
    int ConstrDeltaX = 0;
    int ConstrDeltaY = 0;
    // The company requisites texts 0 to 3.
    std::array<QString, 4> Rekv;
};

// What the report start asks of the windows above the reports; the session
// fills the slots, an unset one gives the neutral value.
struct ReportStartHookSet {
    // A stored construction is open for editing.
    std::function<bool()> EditMode;
    // The tolerances of the last stock searches: glass panes (size, mode)
    // and finished constructions (width, height).
    std::function<std::pair<int, bool>()> PaneSearch;
    std::function<std::pair<int, int>()> ConstrSearch;
    // The designer's pictures for the drawing report: the main image (0) or
    // drawing image n, and the n-th drawing object; null when there is none.
    std::function<QImage(int Index)> DrawingImage;
    std::function<QImage(int Index)> DrawingObjectImage;
    // The production batch window: its reports run in the optimisation's
    // report mode, and the name of the cut job whose reports run.
    std::function<bool()> OptMode;
    std::function<QString()> BatchName;
};
ReportStartHookSet &ReportStartHooks();

// The result of the last batch optimisation (root "OptResult", with its
// Settings item) and one item per stored optimisation step.
TECXMLParser &OptResultDoc();
// Rows a window hands to the standard report it runs next (root "ReportData",
// one record item per row), read by that report's template.
TECXMLParser &ReportDataDoc();

// Sets the start variables in their order, CLNames among them; the batch
// variables (PARTNAME, PARTDATE, DefaultPartDir, PartYear, PartMonth,
// PartDay) only with BatchVariables. A GetRecyclers or StoreRecyclers item
// that does not read as a flag leaves its variable unset; any other value
// that does not read raises.
void SetReportStartVariables(ScriptEngine &Engine, const ReportStartValues &Values, TECXMLParser &OPT,
                             bool BatchVariables);

// The logo into LOGO of the table's current row, posted: the configured hex
// text, then the files Logo.bmp, Logo.jpg, Logo.png and Logo.tif of Folder in
// that order, then the user's hex text, each replacing what came before.
// Empty or damaged texts and files that hold no picture change nothing.
void LoadReportLogo(DataSet &LogoCD, const QString &GlobalHex, const QString &Folder, const QString &UserHex);
