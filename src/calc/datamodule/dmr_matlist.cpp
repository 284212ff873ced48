// The material-list walk of the calculation data module.

#include "calc/matlist/calc_object_eval.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/group_margins.h"
#include "calc/matlist/object_keywords.h"
#include "calc/matlist/object_params.h"
#include "calc/matlist/sort_parallel_lists.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"

namespace {

// Builds material-list rows by walking the requested root articles and the articles their links
// bring in, breadth first. _GetMatList claims the shared object table and hands each name to
// MatListWalk, which puts the root in slot 1, appends linked children behind it and passes each
// accepted slot to EvalCalcObject. ApplyObjectKeywords closes every root. Afterwards the rows
// above the starting index get their type and construction texts. GetMatList is the single-root
// entry: it writes its arguments into the root tables of the calculation state first. The table's
// counters and flags are shared, so walks cannot overlap.
const QString CR = QStringLiteral("\r");

// The object table exists once: a walk started while one runs is refused.
void RefuseNestedWalk(const CalcObjectTable &Objects)
{
    if (Objects.Running)
        throw Exception(QStringLiteral("{Расчет списка материалов уже выполняется}!"));
}

// Marks the object table as in use for the walk's lifetime.
class WalkInProgress {
public:
    // The check precedes setting the flag, and a constructor that throws runs no destructor. A
    // refused walk therefore leaves the flag of the running one standing.
    explicit WalkInProgress(CalcObjectTable &Objects)
        : FObjects(Objects)
    {
        RefuseNestedWalk(FObjects);
        FObjects.Running = true;
    }
    // Runs during exception unwinding as well, so a failed walk does not block the next.
    ~WalkInProgress() { FObjects.Running = false; }
    WalkInProgress(const WalkInProgress &) = delete;
    WalkInProgress &operator=(const WalkInProgress &) = delete;

private:
    CalcObjectTable &FObjects;
};

// The fields a slot takes from its goods, for a root and a child alike.
void SetUpFromGoods(ObjectSlot &Slot, const CalcGoods &Goods)
{
    // Parent, quantity, request and parameter lists are not touched here; the caller fills them in
    // before EvalCalcObject.
    Slot.Name = Goods.Name;
    Slot.Typed = Goods.Typed;
    Slot.MeasureExpr = Goods.MeasureExpr;
    Slot.PriceMeasureExpr = Goods.PriceMeasureExpr;
    Slot.Rule = Goods.Rule;
    Slot.Msg = Goods.Msg;
    Slot.Rule1 = Goods.Rule1;
    Slot.Msg1 = Goods.Msg1;
    Slot.RuleAfter = Goods.RuleAfter;
    Slot.Rule1After = Goods.Rule1After;
    // This overrides any earlier exclusion, so Expand calls the function only after its own checks
    // have let the child through.
    Slot.Include = true;
    Slot.ParentRowZeroed = false;
    Slot.RowIndex = -1;
    // Slots are reused, and the always-calculate check may have filled the cache, so old values
    // must go before the final parameters are set.
    Slot.ParamCache.clear();
}

class MatListWalk {
public:
    MatListWalk(MatListWalkContext &Context, bool OFL)
        : FWalk(Context)
        , FObjects(Context.Objects)
        , FByName(Context.Dmr.CatalogueCache.Root()->NamedItem(QStringLiteral("1")))
        , FOFL(OFL)
    {
    }

    // Slot 1 is evaluated before the loop starts, so its links are followed only if Include
    // survives that evaluation.
    void Root(const QString &Name, const QStringList &Vars, int Qty, const ttipr &Req)
    {
        FObjects.ObjCount = 0;
        FObjects.ObjCursor = 1;
        FObjects.RootDone = false;
        int at = -1;
        const int index = FByName->IndexOfSortedRecord(QStringLiteral("Name"), Name, at);
        // An unknown name leaves the table empty but still sets RootDone and runs
        // ApplyObjectKeywords, just as a completed root does.
        if (index < 0) {
            FObjects.RootDone = true;
            ApplyObjectKeywords(FWalk);
            return;
        }
        const CalcGoods &goods = Loaded(index);
        FObjects.ObjCount = 1;
        ObjectSlot &slot = FObjects[1];
        SetUpFromGoods(slot, goods);
        slot.CacheIndex = index;
        slot.GoodsID = goods.ID;
        slot.Parent = 0;
        slot.LinkID = -1;
        slot.LinkType = 0;
        slot.Qty = Qty;
        slot.Condition.clear();
        slot.LinkRemark.clear();
        slot.Req = Req;
        slot.ParamValues = Vars;
        slot.ParamNames = goods.ParamNames;
        // Names and values are paired by position, so both lists grow at the front together.
        // Defaults D1, D2 before a parameter P end up as D2, D1, P.
        for (int i = 0; i < goods.DefNames.size(); ++i) {
            slot.ParamNames.insert(0, goods.DefNames.at(i));
            slot.ParamValues.insert(0, goods.DefValues.at(i));
        }
        slot.ParamValues.append(QStringLiteral("*КВО=1"));
        // The match covers a whole list entry, ignoring case; an entry merely containing this text
        // does not count.
        slot.Glued = slot.ParamValues.contains(QStringLiteral("*СКЛЕЕН=1"), Qt::CaseInsensitive);
        EvalCalcObject(FWalk, 1);
        FObjects.RootDone = true;

        // The table doubles as a queue: Expand appends at ObjCount while ObjCursor moves forward.
        // If the root links to A and B, and A links to C, the slots are root 1, A 2, B 3, C 4.
        while (FObjects.ObjCount >= FObjects.ObjCursor) {
            const int c = FObjects.ObjCursor;
            const ObjectSlot &owner = FObjects[c];
            // With FOFL set, only the root's links are followed. A child with LinkType 1 is
            // evaluated itself, but its own links are not.
            if (owner.Include && (!FOFL || owner.Parent == 0) && owner.LinkType != 1)
                Expand(c);
            ++FObjects.ObjCursor;
        }
        ApplyObjectKeywords(FWalk);
    }

private:
    // Fills a catalogue element on first need; a nonzero Tag skips the look at the Loaded flag.
    // Loading must come before Goods reads the element.
    const CalcGoods &Loaded(int Index)
    {
        TXMLItem *goods = FByName->SubItems(Index);
        if (goods->Tag() == 0 && !goods->NamedItem(QStringLiteral("Loaded"))->AsBoolean())
            FWalk.Dmr.LoadMatToXML(goods->NamedItem(QStringLiteral("ID"))->AsInteger(), goods,
                                   goods->NamedItem(QStringLiteral("RecNo"))->AsInteger());
        return FObjects.Goods(goods);
    }

    [[noreturn]] void Overflow()
    {
        // Names at most the ten newest slots, newest first; with four slots filled it names 4 down
        // to 1.
        QStringList names;
        for (int slot = FObjects.ObjCount; slot > FObjects.ObjCount - 10 && slot >= 1; --slot)
            names << FObjects[slot].Name;
        RaiseCalcError(TranslateText(QStringLiteral("{Переполнение буфера расчета объектов}! {Объекты}:")) + CR + CR +
                       names.join(CR));
    }

    // Appends the accepted links of slot c. Each link tentatively takes the next slot, and gives
    // it back if a check or the evaluation excludes it.
    void Expand(int c)
    {
        // The owner's goods stay put while children are read: the table keeps each once.
        const CalcGoods &owner = FObjects.Goods(FByName->SubItems(FObjects[c].CacheIndex));
        for (const CalcLink &link : owner.Links) {
            // Tested before the increment, so MaxSlot is the highest slot number ever taken.
            if (FObjects.ObjCount >= CalcObjectTable::MaxSlot)
                Overflow();
            const int n = ++FObjects.ObjCount;
            ObjectSlot &slot = FObjects[n];
            const ObjectSlot &container = FObjects[c];
            slot.Name = link.ChildName;
            slot.Condition = link.Condition;
            // A negative index means the link has no catalogue element to load, so the child is
            // dropped below.
            slot.Include = link.Index >= 0;
            slot.Parent = c;
            slot.RowIndex = -1;
            // In this mode a child must itself carry the parameter with value 1. Its lists and an
            // empty cache of matching length are put in place first, because ObjectParamValue
            // reads slot n.
            if (FObjects.AlwaysCalcOnly) {
                slot.ParamNames = link.ParamNames;
                slot.ParamValues = link.ParamValues;
                slot.ParamCache = QStringList();
                for (int i = 0; i < slot.ParamValues.size(); ++i)
                    slot.ParamCache.append(QString());
                const QString always = QStringLiteral("ВСЕГДАСЧИТАТЬ");
                slot.Include = slot.Include && slot.HasParam(always) &&
                               ObjectParamValue(FObjects, n, always, false) == QLatin1String("1");
            }
            if (slot.Include && !slot.Condition.isEmpty()) {
                // Declared outside the try so the warning can show the expanded text; it is still
                // empty if the expansion itself failed.
                QString e;
                try {
                    // References are resolved against the containing slot c, not against the
                    // child.
                    e = ExpandParamRefs(FObjects, slot.Condition, c, false);
                    slot.Include = EvaluateCondition(e);
                } catch (const Exception &E) {
                    // The assignment to Include did not happen, so a child whose condition fails
                    // to evaluate stays included.
                    ReportMatListWarning(QStringLiteral("{Ошибка в условии элемента линка}!") + CR + CR +
                                         QStringLiteral("{Объект}: ") + slot.Name + CR +
                                         QStringLiteral("{Содержащий Объект}: ") + container.Name + CR +
                                         QStringLiteral("{Условие}: ") + slot.Condition + CR +
                                         QStringLiteral("{Расчетное значение}: ") + e + CR +
                                         QStringLiteral("{Ошибка}: ") + E.Message());
                }
            }
            if (slot.Include) {
                SetUpFromGoods(slot, Loaded(link.Index));
                slot.CacheIndex = link.Index;
                slot.GoodsID = link.GID;
                slot.LinkID = link.ID;
                slot.Qty = container.Qty;
                slot.LinkRemark = link.Remark;
                slot.LinkType = link.ZType;
                // Glued passes down from the container only across a link of type 1.
                slot.Glued = slot.LinkType == 1 && container.Glued;
                slot.Req = container.Req;
                slot.ParamNames = link.ParamNames;
                slot.ParamValues = link.ParamValues;
                EvalCalcObject(FWalk, n);
            }
            // Include is read again because EvalCalcObject may have changed it. The next link then
            // reuses this slot number.
            if (!slot.Include)
                --FObjects.ObjCount;
        }
    }

    MatListWalkContext &FWalk;
    CalcObjectTable &FObjects;
    TXMLItem *FByName;
    bool FOFL;
};

} // namespace

// On entry index is the last row already in Spisok; only rows after it are completed below. For a
// virtual construction nothing is changed.
void TDMr::_GetMatList(arrayofmatlist &Spisok, int &index, const QStringList &Names, const RootTable<QStringList> &Vars,
                       const RootTable<int> &QTY, const RootTable<ttipr> &Req, bool ChkClause, bool OFL)
{
    CalcState &state = Calc();
    if (state.VirtualConstruction)
        return;
    WalkInProgress running(Objects);
    if (!Objects.PurchasePricesReset) {
        ClearInPrices();
        Objects.PurchasePricesReset = true;
    }
    const int start = index;
    MatListWalkContext context{*this, Objects, Spisok, index, start, ChkClause};
    MatListWalk walk(context, OFL);
    for (int i = 0; i < Names.size(); ++i) {
        Objects.RootIndex = i;
        walk.Root(Names.at(i), Vars[i], QTY[i], Req[i]);
    }

    for (int r = start + 1; r <= index; ++r) {
        matlist &row = Spisok[size_t(r)];
        // Sorting comes first because the two texts derived below follow the order of pid and cid.
        if (row.nc)
            SortParallelLists(row.cid, row.pid);
        row.ptypes = GetPTypes(row.pid);
        row.numconstrs = GetNumConstrs(row.cid);
        // Without construction numbers, pieces are numbered in a cycle up to ProductQty: qty 5
        // with ProductQty 3 gives "1, 2, 3, 1, 2".
        if (row.numconstrs.isEmpty() && !row.pid.isEmpty()) {
            Objects.PieceCounter = 1;
            QStringList pieces;
            for (int piece = 0; piece < row.qty; ++piece) {
                pieces << QString::number(Objects.PieceCounter);
                if (++Objects.PieceCounter > state.ProductQty)
                    Objects.PieceCounter = 1;
            }
            row.numconstrs = pieces.join(QStringLiteral(", "));
        }
    }
}

void TDMr::GetMatList(arrayofmatlist &Spisok, int &index, const QString &prof, QStringList &pparams, int QTY_TY,
                      double a1, double a2, const QString &, const QString &vh, bool ChkClause, const QString &pid,
                      const QString &cid, int nor, int nos, int nop, int nok, bool OFL, const QString &pt, int redid)
{
    // Must precede the writes below: the root tables are shared, and a running walk may still be
    // reading them.
    RefuseNestedWalk(Objects);
    CalcState &state = Calc();
    state.CalcRootQty[0] = QTY_TY;
    ttipr &req = state.CalcRootReq[0];
    req.vh = vh;
    req.pid = pid;
    req.cid = cid;
    req.redid = redid;
    req.nor = nor;
    req.nos = nos;
    req.nop = nop;
    req.nok = nok;
    req.a1 = a1;
    req.a2 = a2;
    req.pt = pt;
    RootTable<QStringList> vars("GetMatListVars");
    vars[0] = pparams;
    _GetMatList(Spisok, index, QStringList{prof}, vars, state.CalcRootQty, state.CalcRootReq, ChkClause, OFL);
}
