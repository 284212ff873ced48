#pragma once

#include "offers/offer_command_host.h"

#include <QHash>
#include <QString>

class DataSet;
class TDM;

// The status passwords granted in this run, by the row ID of the status
// table: entering (To) and leaving (From). Orders and batches share them.
class StatusAccessGrants {
public:
    bool &To(int StatusID) { return FTo[StatusID]; }
    bool &From(int StatusID) { return FFrom[StatusID]; }
    void Clear();

private:
    QHash<int, bool> FTo;
    QHash<int, bool> FFrom;
};

// The grants of the program run.
StatusAccessGrants &StatusGrants();

// What the batch commands ask of the orders window beyond the common host.
class BatchCommandHost : public OfferCommandHost {
public:
    virtual void ClearOfferSelection() = 0;
    // The batch picker over the batch list: the chosen batch's ID, or -1.
    virtual int PickBatch() = 0;
    virtual void ShowProgress(int Done, int Count) = 0;
};

// The status, type, production-status and batch commands of the orders
// window on its selected orders and batches. A refused entering password
// ends a status change quietly; a refused leaving password skips that
// order or batch. Orders changed before a failure stay changed.
class StatusCommands {
public:
    StatusCommands(TDM &DM, BatchCommandHost &Host, StatusAccessGrants &Grants = StatusGrants());

    void ChangeOfferStatus(int StatusID);
    void ChangePartStatus(int StatusID);
    void ChangeOfferType(int TypeID);
    // A batch whose orders all reach the same production status takes it.
    void ChangeProductionStatus(int StatusNPID);
    // Caption is the menu item's, the title of the question for the text.
    void FillPartReserve(int Reserve, const QString &Caption);
    // Appends Text to reserve Reserve of each selected order.
    void AppendToOfferReserve(int Reserve, const QString &Text);
    // Puts the selected orders into batch PartID of the batch level shown
    // (0 or less: takes them out); they become orders (ZType 0).
    void UpdatePartsInSelected(int PartID);
    // The batch chosen in the batch picker takes the selected orders (the
    // batch, its name and date on the batch level shown), applied at once.
    void AddToPartsFromOffers();
    void DeletePart();

private:
    // Asks the password of operation 10 unless it is empty or granted.
    static bool PasswordGranted(bool &Grant, const QString &Stored, const QString &Caption);
    // True when the status row of ID is found in Statuses; Name, ToPSW and
    // PSW are then its values.
    struct StatusRow {
        QString Name;
        QString ToPSW;
        QString PSW;
    };
    static bool FindStatus(DataSet &Statuses, int ID, StatusRow &Row);
    // The entering check of status N; false stops the change.
    bool MayEnter(DataSet &Statuses, int StatusID);
    // The leaving check of the current row of Set.
    bool MayLeave(DataSet &Statuses, DataSet &Set, int StatusID);
    void PostStatus(DataSet &Set, const QString &FieldName, int Value);
    // Each selected order that leaves its batch of Level for batch PartID
    // asks that batch's status first: one refusal moves none of them.
    void CheckSelectedLeaveBatch(int Level, int PartID);
    void UpdateBatchProductionStatus(int PartID, int StatusNPID);
    void LogDone();

    TDM &FDM;
    BatchCommandHost &FHost;
    StatusAccessGrants &FGrants;
};
