#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CalcWarnings;
class OfferCommandHost;
class TDM;

// The recalculation of stored orders with the current catalogue and the
// fitting of an order's total to a sum. Every position is opened by the
// session's loader (OffersHooks().LoadConstructionFromBase), calculated and
// saved again; each order records change actions 7 and 9 with the caption.
class OfferRecalc {
public:
    // ShowGWarnings: the window's option to show the warnings of a run.
    OfferRecalc(TDM &DM, OfferCommandHost &Host, CalcWarnings &Warnings, bool ShowGWarnings);

    // The orders done of those collected, after each order.
    std::function<void(int Done, int Count)> Progress;
    // The margin groups (1 to 9) the fitting may change; nullopt: cancelled.
    std::function<std::optional<QList<int>>()> ChooseGroups;

    // Recalculates the orders selected in the grid. GCRed: the order takes
    // its client's group margins and the positions the client's discounts
    // (an order without client is skipped with a warning); GCleearRed: the
    // order's group margins are cleared first. A failure stops the run; the
    // flags, the controls and the warning summary are restored first.
    void RecalcSelOffers(const QString &CMAKE, bool GCRed, bool GCleearRed);

    void RecalcOfAExecute();
    void ReCalcOfByClAExecute();
    void RecalcWithOutRedictsAExecute();
    // At purchase prices: the user's default margins are 0 and every
    // position takes the user's default discounts for the run; both are
    // restored afterwards, also after a failure.
    void RecalcOfIntAExecute();
    // "{Изменить профили}": the first position of the selected orders shows
    // the discounts, mounting and options as a dialog and then the designer,
    // where the user chooses them and the profiles' articles; every position
    // of the selected orders then takes them and is recalculated, once all
    // of them were calculated with them unsaved. Cancel, or a position that
    // fails, changes nothing; the remembered panel values stay as found.
    void ChProfilesAExecute();

    // The current order brought to a sum the user enters, by its group
    // margins or by the discounts in its positions.
    void AdaptOfferSumAExecute();
    void AllignMarginsToSumAExecute();

private:
    struct Command;
    void RunCommand(const Command &C);
    void RecalcOrders(const QStringList &OrderIDs, const QString &CMAKE, bool GCRed, bool GCleearRed);
    void RecalcOrder(const QString &CMAKE, bool GCRed, bool GCleearRed);
    void RecalcPositions(bool GCRed);
    // Stands on the first position of the orders; false when they have none.
    bool LocateFirstPosition(const QStringList &OrderIDs);
    // Calculates every position of the orders as the run would, saving
    // none; a failure raises.
    void TryPositions(const QStringList &OrderIDs);
    void RecordChange(int OrderID, const QString &CMAKE, int Action);
    void FinishRun();
    bool TakeClientMargins();
    void SetOrderMargins(const std::function<double(int Group, double Value)> &Margin);
    void AddToPositionDiscounts(const QList<int> &Groups, double d);
    double RecalcCurrentOrder();
    void FitToSum(bool ByMargins);

    TDM &FDM;
    OfferCommandHost &FHost;
    CalcWarnings &FWarnings;
    bool FShowGWarnings;
};
