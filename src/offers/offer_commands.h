#pragma once

#include <QString>

class OfferCommandHost;
class TDM;

// The everyday commands on the current order and position of the data
// module. The construction work goes to the session's loader and designer
// through OffersHooks(); every command that locks the window's controls
// unlocks them and resets its modes whichever way it ends.
class OfferCommands {
public:
    OfferCommands(TDM &DM, OfferCommandHost &Host);

    // Deletes the current order; FromUser asks first. Records action 4 with
    // the negative number of its positions before the delete.
    void DeleteAExecute(bool FromUser);
    // Deletes the current position after the user's OK.
    void DeleteConstrAExecute();
    // Opens the current position in the designer (also to change its sizes).
    void EditModelAExecute();
    // Replaces the current position's model by one the user chooses.
    void ChModelAExecute();
    // Starts a new position of the current order.
    void AddToOfferAExecute();
    // Splits the current position's construction into new positions.
    void UngroupConstrAExecute();
    void AddRecyclersAExecute();
    // Shows the mounting sum of the current order's positions.
    void MontCostAExecute();
    // The current order's header values into the session's order values.
    void LoadParFOf();

private:
    bool PositionChosen() const;

    TDM &FDM;
    OfferCommandHost &FHost;
};
