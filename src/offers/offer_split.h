#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class OfferCommandHost;
class TDM;

// The criteria an order is split by, in the order their names join.
struct SplitCriteria {
    bool ProfSys = false;     // the profile system's split name
    bool ConstrTypes = false; // the construction type's
    bool Lamination = false;  // the lamination's, by the construction kind
    bool ObjectKinds = false; // the position's own kind of non-standard object
};

// The positions of one order grouped by their values of the chosen
// criteria: one group per distinct combination, in order of first
// appearance.
class SplitDoc {
public:
    struct Group {
        QStringList Values;
        QList<int> Positions;
        // The values of the criteria that differ within the order, joined.
        QString Suffix;
    };

    // Values: the position's value of each chosen criterion, in order.
    void AddPosition(int ID, const QStringList &Values);
    QList<Group> Groups() const;

private:
    struct Entry {
        int ID;
        QStringList Values;
    };
    QList<Entry> FEntries;
};

// Splits the selected orders so that each holds the positions of one
// combination of the criteria. The first combination stays in the source
// order; each further one goes into a new order copied from it. The number
// text of every resulting order gains the names in which it differs.
class OfferSplit {
public:
    OfferSplit(TDM &DM, OfferCommandHost &Host);

    // A position whose profile system, construction type or lamination is
    // not in the catalogue stops the run; the orders split so far stay so.
    void DevOffers(const SplitCriteria &Criteria);

private:
    QStringList PositionValues(const SplitCriteria &Criteria);
    void SplitOrder(const SplitCriteria &Criteria);
    int AppendOrder(const QVariantMap &Source, const QString &NoText, int Parts);
    void MovePosition(int PositionID, int OrderID);
    void FinishOrders(const QList<int> &OrderIDs);

    TDM &FDM;
    OfferCommandHost &FHost;
};
