#pragma once

#include "foundation/xml/ecxml_parser.h"

#include <QStringList>

class TXMLItem;

// The parameter sets of position models: the selectors of the calculation
// panel (profile system, fittings, glass unit, construction type, seal,
// lamination with its side and colour side, decor) and the price parameters
// of PRICEPARAM.
class ModelParams {
public:
    // OfferOptionIDs: the IDs of the order options, in list order; option
    // <ID> is PRICEPARAM/OC_<ID> of a model.
    explicit ModelParams(QStringList OfferOptionIDs);

    // Without Update: whether P1 and P2 have equal selectors (texts compared
    // exactly, child names ignoring case); P1 stays as it is. With Update:
    // false at the first selector where P1 and P2 differ (those before it
    // may already be copied); otherwise copies into P1 every selector and
    // price parameter in which P3 differs, true when anything was copied.
    bool CompareXMLParams(TXMLItem *P1, const TXMLItem *P2, const TXMLItem *P3, bool Update) const;

private:
    bool CopyPriceParams(TXMLItem *P1, const TXMLItem *P3) const;

    QStringList FOfferOptionIDs;
};

// Sets Target's text to Source's when they differ and raises Changed then.
void CopyTextIfDifferent(TXMLItem *Target, const QString &Source, bool &Changed);

// The distinct parameter sets of a run over positions: one child per set, a
// copy of the first model found with it.
class DistinctModelsDoc {
public:
    // The index of the set Model belongs to; -1 when it is none of them.
    int IndexOf(const ModelParams &Params, const TXMLItem *Model) const;
    // Adds Model as a new set; its index.
    int Add(const TXMLItem *Model);
    int Count() const;
    TXMLItem *Set(int Index) const;
    void Clear();

private:
    mutable TECXMLParser FDocument; // its root is reached only through a non-const call
};
