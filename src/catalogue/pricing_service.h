#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class BulkWriter;
class TDMC;

// The catalogue editor's work on the prices of its objects, over the
// catalogue data module: currencies, margins and price sources of many
// objects at once, and the recalculation of every object's cost and sale
// prices. The window asks, locks and shows; this writes.
class CataloguePricing {
public:
    explicit CataloguePricing(TDMC &Module) : FModule(Module) {}

    // Sets Column ("C_ID" currency, "M_ID" margin) of each object's price
    // row to ID; an object without a price row gets one, with its older
    // stored cost as the first purchase price. The object is posted after,
    // so its prices follow.
    void SetPriceColumn(BulkWriter &Objects, const QList<int> &IDs, const QString &Column, int ID);
    // Currency and margin of each object := those of the object it
    // substitutes (0 and 0 when that one has no price row); the objects
    // themselves are not posted. Returns the names of the objects that
    // substitute several owners (the first one counts).
    QStringList SetCurrencyFromSubstitute(BulkWriter &Objects, const QList<int> &IDs);
    // Price source of each object := the object it substitutes; objects
    // that substitute nothing stay as they are. Returns the names of the
    // objects that substitute several owners.
    QStringList SetPriceSourceFromSubstitute(BulkWriter &Objects, const QList<int> &IDs);
    // The owners of the substitution links whose member is the object.
    QList<int> SubstitutedOwners(int ID) const;

    // Posts every object again, each after the object it takes its price
    // from, so that the catalogue data module prices it from fresh values;
    // everything is applied at the end, nothing when a step fails. Progress
    // is told the record number. Returns the names of the objects left out
    // (price sources in a loop or ending in a missing object), in ID order.
    QStringList RecalcGoods(const std::function<void(int RecNo)> &Progress = {});
    // The computed prices shown in the lists are worked out again.
    void ClearPriceCache();

    // Articles used by more than one object, letter case ignored
    // (upper-cased), leaving out empty ones and "XXX".
    QStringList DuplicateArticles() const;

private:
    TDMC &FModule;
};
