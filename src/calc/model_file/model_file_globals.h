#pragma once

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <vector>

// The build the model documents are written as; a document that asks for a
// later one (MinBuildVer) is refused by this build's reader.
constexpr int ModelFileBuild = 34;

// One profile slot of a segment profile record.
struct SegmentProfileSlot {
    double L = 0;
    double W = 0; // width
    QString ARTICUL;
    double RES = 0;
    int ALIGN = 0;
    QString DSC;
    int RGroup = 0;
    std::array<int, 5> PP{}; // PP1..PP5
    QString OFFERDSC;        // special profiles only: the slot's text for the offer
    // Not part of the stored model: the offer writes the prices back, the
    // saving stores them with the IDs and the object name.
    QString ORName; // name of the profile's calculation object
    QString IDS;    // comma-separated element IDs of the profile
    double PRICE = 0;
    double PRICEM = 0; // mounting price
};

// A profile on a segment of a classic construction: an extender (AProfile)
// or a special profile (SProfile).
struct SegmentProfileRecord {
    bool Set = false;
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    double OLDW = 0;
    double EndAngle1 = 0; // degrees; set for the balcony-block record only
    double EndAngle2 = 0;
    std::array<SegmentProfileSlot, 3> Slots;
};

// Values of a classic region beside its sash code and pane flag.
struct RegionMarks {
    int SKSUG = 0;
    bool U90 = false;
    bool DEV = false;
};

// The program's marks on the documents it writes.
struct ProgramMarks {
    QString ProgramVer; // four numbers joined with "."
    QString UpdateVer;  // update number of the global database, as the main form shows it
    QString UpdateGUID; // update marker of the calculation base in memory
};

// What the model document carries besides the panel, the data sets, the
// designer and the line model: the program's values, the current model's
// own values and the parts of a classic construction the line model does not
// keep. The session and the model reader fill it; one instance, ModelFile().
struct ModelFileGlobals {
    // --- the program ------------------------------------------------------
    // The marks as they stand when a document is written: a base reloaded
    // meanwhile brings its own. Given by the session; without it all empty.
    std::function<ProgramMarks()> CurrentProgram;
    ProgramMarks Program() const { return CurrentProgram ? CurrentProgram() : ProgramMarks{}; }
    // The nine rates of the calculation (the catalogue's settings 1601 to
    // 1609), which the session loads with the prices.
    std::array<double, 9> CurrencyRates{};

    // --- the current model ------------------------------------------------
    // UpdateVer of the model document the construction was loaded from; ""
    // for one that was not loaded.
    QString UpdateVerPrior;
    double SQR = 0; // area, for the commercial offer
    double ARKAO = 0;
    double ARKAH = 0;
    double RARKAH = 0;
    std::vector<SegmentProfileRecord> AProfile; // records 1.. at 0..
    std::vector<SegmentProfileRecord> SProfile;
    // By region index 1..CConturS; a region not named has the defaults.
    std::map<int, RegionMarks> Regions;

    // --- what a caller writes of a joined product (never changed by the writer)
    // Classic models: 1 the whole product, a contour CConturR..-1 the part in
    // it, 0 the regions in no contour.
    int CurrentRegion = 1;
    // Graphic models: -1 the whole model, n >= 0 construction n (level-1 contour n).
    int SelectedConstrIndex = -1;

    RegionMarks Marks(int Region) const;
};

ModelFileGlobals &ModelFile();
