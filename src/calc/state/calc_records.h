#pragma once

#include "calc/state/indexed_name_list.h"
#include "model/line_model/line_geometry.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The records of the product's fixed tables. The stages that fill them are
// specified with them; the state (calc_state.h) holds the tables.

// One construction of the product: the frame of one level-1 contour.
struct ConstrRecord {
    double Area = 0;        // m²
    double PerimeterM = 0;  // m
    double ShapeMargin = 0; // model margin coefficient, at least 1
    double MarginCoef = 0;  // 1 + the construction's margin rows
    double H = 0;           // box height, rounded
    double W = 0;           // box width, rounded
    double Scheme = 0;      // sash codes as two decimal digits each
    int F = 0;
    int ModelTip = 0;
    int ArcCount = 0;
    int ConstrNo = 0;
    int NOR = 0;
    bool IsRect = false;
    int GlazingOpenings = 0;
    int GlassUnits = 0;
    int Sandwiches = 0;
    int FixedFields = 0;
    int Sashes = 0;
    int SashesInSash = 0;
    int TurnSashes = 0;
    int TiltTurnSashes = 0;
    int TiltSashes = 0;
    int Code4Sashes = 0;
    int Imposts = 0;
    int ImpostsInSash = 0;
    int Shtulps = 0;
    int HorizontalImposts = 0;
    int NonRectOpenings = 0;
    int SashBlanks = 0;
    int FrameBlanks = 0;
    int SashMaxW = 0;
    int SashMaxH = 0;
    std::array<int, 20> GlobalPP{}; // PP1..PP20 at GlobalPP[0]..[19]
    bool UsesMP = false;
    bool HasTSash = false;
    bool HasPlainSash = false;
};

// One sash of the product (a level-2 contour, or a level-4 one inside a sash).
struct SashRecord {
    static constexpr int MaxSides = 11;

    double Level = 0;
    double H = 0;
    double W = 0;
    double FH = 0; // outer contour
    double FW = 0;
    double Weight = 0;
    int OpeningType = 0; // opening kind plus shape class
    int Shtulp = 0;
    int NonRightAngles = 0;
    int ArcEdges = 0;
    int SashCode = 0;
    int Partner = 0; // the sash sharing this one's shtulp; 0 none
    int LI = 0;      // the shtulp line
    int NOS = 0;
    int NOR = 0;
    double VMax = 0;
    double VMin = 0;
    double HMax = 0;
    double HMin = 0;
    double SMax = 0;
    double SMin = 0;
    double Radius = 0;
    double VMinDir = 0;
    double VMaxDir = 0;
    bool HasImpost = false;
    bool InSash = false;
    QString AssemblyObject;
    double X1 = 0;
    double X2 = 0;
    double Y1 = 0;
    double Y2 = 0;
    int ConfigID = 0;
    // The outer contour's sides from its start vertex, side k at index k - 1.
    int VertexCount = 0;
    std::array<double, MaxSides> SideLength{};
    std::array<double, MaxSides> SideR{};
    std::array<double, MaxSides> SideDirection{};  // points direction code
    std::array<double, MaxSides> SideStartAngle{}; // orientation * joint angle + 180
    std::array<double, MaxSides> SideEndAngle{};
    std::array<double, MaxSides> SideLineType{};   // 10 + LType of a linked line, or 0
};

// A glazing-bar segment inside the pane being split, for the pane drawing.
struct GlazingBarSegment {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    double W = 0;
};

// One side of a sash or shtulp along a profile piece.
struct SashSideRecord {
    QString Element;
    double NearDistance = 0;
    double FarDistance = 0;
    double NearDistance2 = 0; // the same distances, kept a second time
    double FarDistance2 = 0;
    LinePoint NearPoint;
    LinePoint FarPoint;
    int NOS = 0;
    int Direction = 0;
};

// The box of a registered element.
struct ElementBox {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
};

// The element registry: one entry per distinct element name (a profile
// piece), in registration order. Six text columns and nine arrays share the
// entry's index; the arrays are grown ahead of the names.
struct ElementRegistry {
    IndexedNameList Names;
    QStringList Directions; // segment direction code, plus 10 for arcs
    QStringList Rev;        // "1" when the ends were swapped
    QStringList ArmSideP;
    QStringList Makes;
    QStringList Further;    // the second text given at registration
    std::vector<int> GPT;
    std::vector<int> NOS;
    std::vector<int> NOR;
    std::vector<int> Q;
    std::vector<double> L;
    std::vector<char> SplitByImpost;
    std::vector<char> SashInvert;
    std::vector<ElementBox> Box;
    std::vector<ElementBox> Box2; // the box, kept a second time

    int Count() const { return int(Names.size()); }
    // Empties the text columns; the arrays keep their length.
    void ClearTexts();
};

// One weld group of profile pieces with its drill positions.
struct ProfilePiece {
    static constexpr int DrillSlots = 100;

    QStringList IDS; // its element names
    double HorizontalCutLength = 0;
    double OtherCutLength = 0;
    double W = 0;
    double H = 0;
    int C = 0;  // the product's colour choice when the entry was made
    int M = 0;  // the product's colour value M then
    int CT = 0; // colour code of the first piece
    int OrderID = 0;
    int ConstructionID = 0;
    int Q = 0;  // product copy of the first piece
    QString CelNo;
    QString Prof;
    // Slots 1..100 at [0]..[99]; 0 marks a free slot.
    std::array<double, DrillSlots> YL{};
    std::array<double, DrillSlots> YR{};
    std::array<double, DrillSlots> XT{};
    std::array<double, DrillSlots> XB{};
};
