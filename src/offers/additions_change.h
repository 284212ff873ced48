#pragma once

#include <QString>

#include <functional>

class DataSet;
class TDM;
class TECXMLParser;
class TXMLItem;

// The plan of a change of the additions of all positions of the selected
// orders, kept in the data module's work sets: changekompl lists the
// existing additions (one row a glazing-bar set, NO -1) to edit, replace or
// delete, addkompl the additions to add. Nothing reaches the database
// before WriteBack.
class AdditionsChange {
public:
    explicit AdditionsChange(TDM &DM);

    // The order and position current when the command started.
    int OID = 0;
    int CID = 0;

    // Creates (or empties) both lists: every field of curkompl plus OID,
    // CID, OK, CH and NOOffer.
    void CreateLists();
    // Lists the additions and glazing bars of every position of the
    // selected orders, each position loaded quietly.
    void ListSelected();
    // A new addition was posted as the last row of curkompl: spreads it over
    // every position of the selected orders by the rules of its kind. An
    // unsupported kind raises; rows planned before stay.
    void SpreadLastAddition();
    // The edited addition (the current curkompl row) replaces the current
    // changekompl row, marked changed.
    void TakeChangedAddition();
    // OK of every row of the list.
    static void SetDel(DataSet &List, int Value);
    // Writes the plan into the positions: each changed position's model is
    // stored and the position loaded again to be recalculated and saved. A
    // failure stops there; positions written before stay written.
    void WriteBack();
    // The order and position of the start current again.
    void RestoreCurrent();

    // Routes every post of curkompl to SpreadLastAddition (through the
    // data module), or to TakeChangedAddition for the next post; Stop puts
    // back the data set's own after-post.
    void RouteToSpread();
    void RouteToChange();
    void StopRouting();

    // Moves to the order and position and loads the position quietly (the
    // routing is suspended meanwhile).
    void LoadPosition(int OrderID, int PositionID);

private:
    void LoadQuietly();
    QString NOOffer() const;
    void ReadStoredModel(TECXMLParser &Model) const;
    static TXMLItem &Construct(TECXMLParser &Model);
    bool ApplyPlan(TECXMLParser &Model, int OrderID, int PositionID);
    void ForEachSelectedPosition(const std::function<void()> &Work);

    TDM &FDM;
    std::function<void(DataSet &)> FOwnAfterPost;
    bool FOwnKept = false;
};
