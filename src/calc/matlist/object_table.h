#pragma once

#include "data/matlist.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TXMLItem;

// One slot of the walk's object table: a calculation object reached from a
// root, with its parameters (names upper-cased, formulas, evaluated values
// position for position), its rules and measures and the row it wrote.
struct ObjectSlot {
    QString Name;
    int GoodsID = 0;
    int Parent = 0;      // slot whose link produced it; 0 for a root
    int CacheIndex = -1; // position in CatalogueCache "1"
    int LinkID = -1;     // -1 for a root
    int LinkType = 0;    // ZTYPE of the link; 1 substitutes the parent's row
    int RowIndex = -1;   // its row in the walk's list; -1 none
    QStringList ParamNames;
    QStringList ParamValues;
    QStringList ParamCache; // "" until evaluated

    int Qty = 0;
    QString Condition;
    bool Include = true;
    bool Typed = false; // goods Mat_Type is not 0
    bool Glued = false;
    QString Rule, Rule1, Msg, Msg1;
    bool RuleAfter = false;
    bool Rule1After = false;
    QString LinkRemark;
    QString MeasureExpr, PriceMeasureExpr;
    QString MeasureText, MeasureValue;
    QString PriceMeasureText, PriceMeasureValue;
    QString RowRuleMsg, RowRuleRaise;
    ttipr Req;
    bool ParentRowZeroed = false;

    // Position of a parameter (case-insensitive, the first match); -1 none.
    int ParamIndex(const QString &Name) const;
    bool HasParam(const QString &Name) const { return ParamIndex(Name) >= 0; }
};

// A link of a goods element as the walk reads it.
struct CalcLink {
    int Index = -1; // the child's position in CatalogueCache "1"
    int GID = 0;
    int ID = 0;
    int ZType = 0;
    QString ChildName;
    QString Condition;
    QString Remark;
    QStringList ParamNames;
    QStringList ParamValues;
};

// What the walk reads of a loaded goods element of CatalogueCache "1", taken
// from the element once.
struct CalcGoods {
    const TXMLItem *Element = nullptr;
    int ID = 0;
    QString Name;
    bool Typed = false;
    QString MeasureExpr, PriceMeasureExpr; // upper-cased
    QString Rule, Msg, Rule1, Msg1;        // rules upper-cased
    bool RuleAfter = false;
    bool Rule1After = false;
    QStringList ParamNames;                // the lines of ParamsText
    QStringList DefNames, DefValues;       // DefParams in order
    std::vector<CalcLink> Links;           // in link ID order
    // What a stored row takes besides its prepared template row.
    int TemplateIndex = -1; // Loaded_cache_index
    double MatType = 0;
    int ZGroup = 0;
    int PriceGroup = 0;
    double Price1 = 0, Price2 = 0, Price3 = 0, GoodPO5 = 0;
    QString MatGroup1;
};

// The objects of one walk in slots 0..2000 with the walk's counters and the
// values the engine sets around it. Slot 0 is the container of every root,
// named "-"; slots 1..ObjCount are in use.
class CalcObjectTable {
public:
    static constexpr int MaxSlot = 2000;

    CalcObjectTable();

    // Raises ERangeError outside 0..2000.
    ObjectSlot &operator[](int Slot);
    const ObjectSlot &operator[](int Slot) const;
    // Every slot emptied, slot 0 named again.
    void Clear();

    int ObjCount = 0;
    int ObjCursor = 1;
    int RootIndex = 0;
    bool RootDone = false;
    int PieceCounter = 0;

    // --- set by the engine and its callers -------------------------------
    bool AlwaysCalcOnly = false;      // only links with ВСЕГДАСЧИТАТЬ "1" produce objects
    bool PiecesOnlyMerge = false;     // the keyword merge takes piece rows only
    bool PurchasePricesReset = false; // the session's first walk has cleared them
    QString RowNo;                    // position number and text of the rows made
    QString RowPos;
    QString ColorName;                // colour name of the product

    // A walk is running: the table exists once, so a second one is refused.
    bool Running = false;

    // --- parameters being evaluated, to stop reference cycles -------------
    bool IsEvaluating(int Slot, int Param) const;
    void BeginEvaluating(int Slot, int Param) { FEvaluating.emplace_back(Slot, Param); }
    void EndEvaluating() { FEvaluating.pop_back(); }
    // The parameter a cycle was found at, while the cycle unwinds; -1 none.
    std::pair<int, int> CycleAt{-1, -1};

    // The walk's reading of a loaded goods element, made on first use. An
    // element of a rebuilt catalogue cache is read again.
    const CalcGoods &Goods(TXMLItem *Element);

private:
    std::vector<ObjectSlot> FSlots;
    std::vector<std::unique_ptr<CalcGoods>> FGoods;
    std::vector<std::pair<int, int>> FEvaluating;
};
