#pragma once

#include "platform/errors.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class DataSet;
class SettingsValues;
class TBRSRV;
class TECXMLParser;

// A change refused by the rights of the user or the status of the order or
// batch; the message is the one the user sees.
BRELMOX_DECLARE_EXCEPTION(ERightsRefused, Exception)

// The rights and status checks that every change of an order, position,
// batch or shared list passes: the status rules of each status (kept with
// the status in the catalogue) and the rights of the logged-in user (kept
// with the user in the orders database), both XML documents. The main data
// module holds one, hands it its data sets and forwards its given names.
class RightsChecks {
public:
    // What it works on, owned by the main data module: the access module
    // (logged-in user, status queries), the settings (setting 1204), the
    // orders and batches (current order and batch), the order statuses and
    // the users.
    struct Sources {
        TBRSRV *Module = nullptr;
        const SettingsValues *Settings = nullptr;
        DataSet *offers = nullptr;
        DataSet *parts = nullptr;
        DataSet *status_offers = nullptr;
        DataSet *users = nullptr;
    };

    explicit RightsChecks(const Sources &Sources);
    ~RightsChecks();
    RightsChecks(const RightsChecks &) = delete;
    RightsChecks &operator=(const RightsChecks &) = delete;

    // One root child per status with rules, named by its ID, holding its
    // rules and "NAME"; and the rights of the logged-in user.
    TECXMLParser &StatusRulesDoc() { return *FStatusRulesDoc; }
    TECXMLParser &UserRightsDoc() { return *FUserRightsDoc; }

    // Rebuilds both documents from status_offers (all its rows, whatever its
    // filter) and the logged-in user's row of users, and sets PricesHidden.
    // A rules blob that cannot be read marks its status or user: checks that
    // meet it refuse.
    void LoadRightsData();

    // Raises ERightsRefused with the message the user sees when the change
    // Operation ("edit", "del", "new", "ins", "add", "delete", "opt",
    // "include", "exclude") of the data set D is forbidden; Status is a
    // status ID, or -1 for the status of the current order or batch (a
    // failing query raises EDatabaseError). A refusal cancels the pending
    // change of D first, except for a refused "new", which stays in insert
    // state for the caller to cancel. Passes while RightsCheckSuspended, and
    // once after SkipNextRightsCheck(D).
    void CheckUserRights(DataSet &D, const QString &Operation, int Status);
    // Checks taking a record out of its batch: the batch status of the row
    // ID of the table; an ID of 0 or less is no record.
    void CheckRecordStatusRights(const QString &TableName, int ID);
    // The shared lists that "List"/"BlockAll" closes to the user.
    void SetDictionaries(QList<const DataSet *> Dictionaries);
    // The user's "BlockRedicts": the user may not change discounts.
    bool DiscountsBlocked() const;
    // Raises ERightsRefused when the user's "BlockRedicts" forbids changing
    // discounts: the commands that change the discounts of orders call it
    // before they touch anything. Passes while RightsCheckSuspended.
    void CheckDiscountsRight() const;

    // The user's "BlockPrices": prices and discounts are hidden from the user.
    bool PricesHidden() const { return FPricesHidden; }
    // While set, every check passes: actions that change orders on the
    // program's own initiative set it around their posts.
    bool RightsCheckSuspended() const { return FRightsCheckSuspended; }
    void SetRightsCheckSuspended(bool Suspended) { FRightsCheckSuspended = Suspended; }
    // The orders tab the orders window shows (0 orders, 1 calculations,
    // 2 queue, 3 offers): whose user rights apply when the order has no type.
    int OffersTabNo() const { return FOffersTabNo; }
    void SetOffersTabNo(int Tab) { FOffersTabNo = Tab; }

private:
    class Check;

    void LoadStatusRules();
    void LoadUserRights();

    Sources FSources;
    QList<const DataSet *> FDictionaries;
    std::unique_ptr<TECXMLParser> FStatusRulesDoc;
    std::unique_ptr<TECXMLParser> FUserRightsDoc;
    QSet<int> FUnreadableStatuses;
    bool FUserRightsUnreadable = false;
    bool FPricesHidden = false;
    bool FRightsCheckSuspended = false;
    int FOffersTabNo = 0;
};

// Lets the next rights check of the data set pass unchecked; every check of
// it, whatever its outcome, uses the permission up.
void SkipNextRightsCheck(DataSet &D);
// Whether the next rights check of D is to pass unchecked.
bool RightsCheckSkipPending(const DataSet &D);
