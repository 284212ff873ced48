#pragma once

#include "pricing/offer/offer_request_collector.h"

#include <QStringList>

#include <array>

class DataSet;
class PricingPanel;

// The catalogue's request rules, as the orders window hands them over; a
// missing or closed table has no rules.
struct RequestRuleTables {
    const DataSet *totnakld1 = nullptr;   // accessory name prefixes of group 5
    const DataSet *totnakld2 = nullptr;   // name suffixes and multipliers
    const DataSet *othergoods = nullptr;  // goods names of group 4
    const DataSet *othergoods1 = nullptr; // further goods names of group 4
    const DataSet *othergoods2 = nullptr; // profile names of group 2
};

// The request the orders window builds over its orders: groups 1 to 8 of
// summary lines, each a name, a parameter and a count (pieces as whole
// numbers; amounts of other goods, group 4, as general numbers).
class RequestSummary {
public:
    struct Group {
        QStringList Names;
        QStringList Params;
        QStringList Counts;
    };
    static constexpr int GroupCount = 8;

    Group &operator[](int Number) { return FGroups.at(size_t(Number - 1)); }
    const Group &operator[](int Number) const { return FGroups.at(size_t(Number - 1)); }

    // Adds Count pieces to the line of that name (ignoring case), or appends
    // a line with Param and NewCount.
    void AddByName(int GroupNumber, const QString &Name, const QString &Param, int Count, int NewCount);
    // Adds Count pieces to the line of that name and parameter (both exact),
    // or appends a line with NewCount.
    void AddByNameAndParam(int GroupNumber, const QString &Name, const QString &Param, int Count, int NewCount);
    // Adds an amount to the line of that name (ignoring case), or appends one
    // without a parameter.
    void AddAmount(int GroupNumber, const QString &Name, double Amount);

private:
    std::array<Group, GroupCount> FGroups;
};

// What one offer run adds to the request while the orders window collects
// one: the product by size, the classic profile slots, the accessories and
// the construction's other goods, read from the panel and the catalogue.
class RequestSummaryCollector : public OfferRequestCollector {
public:
    RequestSummaryCollector(RequestSummary &Summary, PricingPanel &Panel, const RequestRuleTables &Tables);

    void AddProduct(int ModelTip, const QString &SizeCaption, int Qty) override;
    void AddProfileSlot(const SegmentProfileSlot &Slot, bool Extender, int Qty) override;
    void AddAccessory(const DataSet &Kompl, int Qty) override;
    void AddMaterialRows(const MaterialList &Rows, int Qty) override;

    // The suffix a classic profile's name gets from the catalogue's request
    // rules (totnakld2), and its piece multiplier.
    struct NameSuffix {
        QString Suffix;
        int Multiplier = 1;
    };
    NameSuffix RequestNameSuffix(const QString &Name) const;

private:
    // The suffix of a rule's units and tens digits: the system's text, the
    // lamination colour with its side, a coloured trim.
    void AppendRuleSuffix(int Value, QString &Suffix, bool WithTrims) const;
    QString LaminationText() const;

    // The rules of totnakld2 as (name, value) pairs.
    QList<std::pair<QString, int>> Rules() const;

    RequestSummary &FSummary;
    PricingPanel &FPanel;
    RequestRuleTables FTables;
};
