#pragma once

#include "offers/pane_lists.h"

#include <QList>
#include <QString>

#include <array>

class CalcState;
class DataSet;

// The kinds of filling a pane list holds.
enum class PaneKind { Glass, Panel, NoGlass };
constexpr int PaneKindCount = 3;

// The kind of a calculated pane by its pane kind code; false for a code
// that belongs to no list.
bool PaneKindOf(const TPaneSize &Pane, PaneKind &Kind);

// What a pane entering a list is stamped with: the offer and position it
// comes from and how many constructions the position stands for.
struct PaneStamp {
    QString Zno;      // the offer's number
    QString OfferNo;  // the offer number as printed in pane lists
    QString Position; // the position text
    int OfferID = 0;
    int ConstrID = 0;
    int Quantity = 0;
};

// An addition of the glass kind of the current construction, entering the
// glass lists as a pane of its own.
struct PaneAddition {
    QString Name;
    int Width = 0;
    int Height = 0;
    int Count = 0;
    int RecNo = 0;
};

// The additions of the glass kind among the rows of an additions set.
QList<PaneAddition> ReadPaneAdditions(DataSet &Kompl);

// The panes of the current calculation.
class CalcPaneSource {
public:
    virtual ~CalcPaneSource() = default;
    virtual int Count() const = 0;
    virtual bool Present(int Number) const = 0;
    virtual const TPaneSize &Pane(int Number) const = 0;
    // The filling name the calculation recorded for a panel.
    virtual QString PanelName(int Number) const = 0;
};

// The panes of the calculation state.
class CalcStatePanes : public CalcPaneSource {
public:
    explicit CalcStatePanes(CalcState &State)
        : FState(State)
    {
    }
    int Count() const override;
    bool Present(int Number) const override;
    const TPaneSize &Pane(int Number) const override;
    QString PanelName(int Number) const override;

private:
    CalcState &FState;
};

// Copies calculation pane Number into entry Index of List, stamped; nothing
// happens for an entry outside 1..Count (index 0 is never filled) or a pane
// outside the calculation's.
void CopyPaneToList(PaneList &List, int Index, const CalcPaneSource &Panes, int Number, const PaneStamp &Stamp);

// The process-wide pane lists: those of the current position, the demand
// lists that reports accumulate over many positions and the export list
// that batch preparation, the order server and the report host collect.
class OfferPaneLists {
public:
    PaneList &Position(PaneKind Kind) { return FPosition[std::size_t(Kind)]; }
    PaneList &Demand(PaneKind Kind) { return FDemand[std::size_t(Kind)]; }
    PaneList Export;
    // The kind CopyCalcPanes takes: panels, else openings without glass,
    // else glass units. Each CopyCalcPanes clears both.
    bool PanelSwitch = false;
    bool NoGlassSwitch = false;

    // Rebuilds the three position lists from the calculation and the
    // additions; the lists stay unsorted.
    void StorePositionPanes(const CalcPaneSource &Panes, const QList<PaneAddition> &Additions,
                            const PaneStamp &Stamp);
    // Appends the position lists to the demand lists and sorts each.
    void AddPositionToDemand(const PaneSortSettings &Settings);
    void ClearDemand();
    // Appends the calculation's panes of the switches' kind (additions too,
    // except for panels) to the export list and clears the switches.
    void CopyCalcPanes(const CalcPaneSource &Panes, const QList<PaneAddition> &Additions, const PaneStamp &Stamp);

private:
    std::array<PaneList, PaneKindCount> FPosition;
    std::array<PaneList, PaneKindCount> FDemand;
};

OfferPaneLists &OfferPanes();

// --- the working session's side: the main data module and the calculation.
// The stamp of the offer and position the main data module stands on.
PaneStamp CurrentPaneStamp();
// Collects the position lists of the current calculation and writes them
// into the position pane sets; the calculation calls it after each product.
void StoreCalcPanes();
// Adds the position lists to the demand lists and writes the demand sets.
void AddPanesToDemandList();
// Appends the current calculation's panes to the export list, stamped with
// the given offer and position.
void CopyCalcPanesToList(int OfferID, int ConstrID, const QString &OfferNo, const QString &Position);
