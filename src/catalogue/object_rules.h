#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The calculation-object editor's rules that need no widget: the link
// parameter check, the prices a save computes, the fills of links by the
// lamination naming rules and from a glass unit's name, and the name helpers.

// The outcome of checking the parameters a link passes to its member against
// the parameters the member declares. The check only reports.
struct ParamCheckResult {
    bool Failed = false;
    // The link's parameters as tested (a bare number as a quantity).
    QString LinkParams;
    // The report shown when the check failed; empty otherwise.
    QString Report;
};

// Reads an object's declared parameters from the catalogue, for an owner or
// member whose parameters the caller does not have at hand.
using ObjectParamsReader = std::function<QString(int ID)>;

ParamCheckResult CheckParams(int ChildID, int OwnerID, QString ChildParams, QString OwnerParams,
                             const QString &LinkParams, const ObjectParamsReader &ReadParams);

// The amounts and rates a save prices an object from, all decoded.
struct ObjectPriceInputs {
    double Cost[3] = {};      // P_IN1..P_IN3
    double Sale[3] = {};      // P_IN1K..P_IN3K
    double CostRate[3] = {};  // C1C..C3C
    double SaleRate[3] = {};  // O1C..O3C
    // The object named in price_id: its cost in base units and per currency.
    double SourceCost = 0;
    double SourceAmounts[3] = {};
    double BaseValue = 0;
    // The margin's coefficient, when the margin has a value.
    std::optional<double> Margin;
    // Price method "по продажным ценам с учетом курсов валют".
    bool ByCurrencyRates = false;
};

struct ObjectPrices {
    // The cost in base currency (P_IN), before encoding.
    double BaseCost = 0;
    // A filled amount under a rate of 0.
    bool ZeroRate = false;
    // Whether the sale prices below were computed (the margin has a value).
    bool Priced = false;
    // Price_1..Price_3: set only by the currency-rate method; GoodP_o5 only
    // by the others. A price a method does not set keeps its value.
    std::optional<double> CurrencyPrices[3];
    std::optional<double> GoodP_o5;
};

ObjectPrices ComputeObjectPrices(const ObjectPriceInputs &In);

// A link the fills append: the member and what the link carries.
struct FilledLink {
    int G_ID = 0;
    QString Params;
    QString ConfExpr;
};

struct LaminationType {
    int Code = 0;
    QString Name;
};

// Finds an object by name ignoring case: its ID, or 0.
using ObjectFinder = std::function<int(const QString &Name)>;

// The substitution links of an object to its laminated variants, named by the
// suffixes LP1..LP6 (Suffixes[0..5]) and the lamination types.
QList<FilledLink> LaminationLinks(const QString &Name, const QStringList &Suffixes,
                                  const QList<LaminationType> &Types, const ObjectFinder &Find);

// One member of a glass unit: the name looked up and the object found (0:
// missing, to be reported).
struct GlassUnitMember {
    QString Name;
    int G_ID = 0;
};

// The members of a glass unit named like "СП 4-16-4": the unit ("пакет"),
// then glasses and frames in the order of the name; empty tokens are skipped.
QList<GlassUnitMember> GlassUnitMembers(const QString &Name, const ObjectFinder &Find);

// The choices for the article from an object's name: each word in turn and
// the rest of the name from it, without the last word's repetition.
QStringList ArticleChoices(const QString &Name);

// The name as the duplicate check compares it: upper case without spaces.
QString DuplicateKey(const QString &Name);
