#pragma once

#include <QString>

#include <array>
#include <vector>

// The record of one glass pane (a glass unit, a sandwich panel or an empty
// opening) of the product being calculated, in millimetres and model
// coordinates (Y grows upward). The orders window copies it into its pane
// lists and reuses it for other elements by size. A plain value: copying
// copies every field, x included.
struct TPaneSize {
    QString zno;        // order number, stamped in pane lists
    QString zres;       // free text of lists that reuse the record
    QString name;       // name of the glass unit
    QString shpros;     // option text: glazing bar, films and options
    QString nooffer;    // offer number, stamped in pane lists
    QString SprossName; // glazing-bar type; empty without a glazing bar
    QString nopos;      // position of the construction in its order
    double w = 0;       // width of the glass (along X)
    double h = 0;       // height of the glass (along Y)
    double xl = 0;      // box of the pane contour
    double yl = 0;
    double xr = 0;
    double yr = 0;
    double rxl = 0;     // second rectangle, for the classic designer's size labels
    double ryl = 0;
    double rxr = 0;
    double ryr = 0;
    double SPrice = 0;   // sale amount of the pane's glazing bars
    double SInPrice = 0; // purchase amount of the pane's glazing bars
    bool Skin = false;
    bool InS = false;    // SType is 2 or 3
    bool R1 = false;     // an edge of direction code 1 lies on a frame or impost profile
    bool R2 = false;
    bool R3 = false;
    bool R4 = false;
    bool u90 = false;    // the contour is a rectangle
    bool Porog = false;  // the profile under the direction-4 edge is a threshold
    bool Podelen = false;
    bool IFStvOnBottomLine = false;
    bool IFStvOnVertLine = false;
    bool InSash = false; // SType is 2 or 4
    bool Arka = false;   // some edge is an arc
    bool Convex = false;
    bool NoPane = false; // a glass-unit type without glass
    bool ShprossR = false; // some glazing bar is arched with a positive radius
    // Entries 1..100 at x[0]..x[99]; no routine writes them, the glass-unit
    // roots pass the first ten as positional values.
    std::array<double, 100> x{};
    int S_ORID = 0;      // calculation object of the glazing bar
    int SID = 0;         // glazing-bar type
    int znoi = 0;        // pane number; in a resize request the opening's ordinal
    int TC = 0;          // glazing-bar ends that end freely
    int XC = 0;          // glazing-bar junction points
    int CS = 0;          // 1 + the number of glazing bars
    int SN = 0;          // record number of the glazing-bar type; 0 when not found
    int SLength = 0;     // total glazing-bar length; 0 = none
    int OID = 0;         // offer ID, stamped in pane lists
    int CID = 0;         // construction ID, stamped in pane lists
    int qtyp = 0;        // units in the product; 0 for an opening without glass
    int panetypes_id = 0;
    int SType = 0;       // kind of opening the glass fills
    int nor = 0;         // construction number, 1-based
    int nos = 0;         // sash: 0 none, k level-2 contour k, -k sash-in-sash contour k
    int pw = 0;          // thickness of the glass unit
    int qc = 0;          // chambers
    int PaneType = 0;    // kind by name: 4 "p40", 3 "p32", 2 "p", 1 glass, 0 none
    int SashCode = 0;    // opening code of the holding sash; 0 none
    int ca = 0;          // arc edges
    int cu = 0;          // corners that are not right angles
    int GlassW = 0;      // total glass thickness
};

// A growing array of pane records indexed from 0 up to MaxIndex: an entry is
// made by the shared growth rule before it is written (new entries empty),
// and an index outside 0..MaxIndex raises ERangeError naming the table.
class PaneTable {
public:
    static constexpr int MaxIndex = 1000;

    explicit PaneTable(const char *Name)
        : FName(Name)
    {
    }

    // The entry to write, the array grown to hold it.
    TPaneSize &operator[](int Index);
    // An entry that exists; reading past the array raises.
    const TPaneSize &operator[](int Index) const;
    // The array's length (its capacity), for the growth rule.
    int Length() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    const char *FName;
    std::vector<TPaneSize> FItems;
};
