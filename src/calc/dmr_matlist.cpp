// The material-list walk of the calculation data module.

#include "calc/calc_object_eval.h"
#include "calc/calc_state.h"
#include "calc/dmr.h"
#include "calc/group_margins.h"
#include "calc/object_keywords.h"
#include "calc/object_params.h"
#include "calc/sort_parallel_lists.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"

namespace {

// Walks root articles and their linked children straight over the catalogue's XML elements and
// completes the resulting material-list rows. _GetMatList marks the object table as running and
// calls MatListWalk::Root for each name; Root fills slot 1, and Expand adds children behind it
// until the cursor has passed the last slot. A slot is set up from its goods element, given its
// link data and then evaluated, in that order. GetMatList prepares a one-root call through the
// calculation state's root tables. Since the slots and counters are shared, a second walk is
// refused while one runs.
const QString CR = QStringLiteral("\r");
const QString LineBreak = QStringLiteral("\r\n");

// The lines of a text kept as lines joined by CR LF; a closing line break
// ends the last line and starts none.
QStringList TextLines(const QString &Text)
{
    // Splitting an empty text would give one empty line, which would count as a parameter.
    if (Text.isEmpty())
        return {};
    QStringList lines = Text.split(LineBreak);
    // Only the piece after the closing break is dropped. Blank lines inside stay, so names and
    // values read from two texts keep their positions: "a", break, break gives "a" and an empty
    // line.
    if (Text.endsWith(LineBreak))
        lines.removeLast();
    return lines;
}

QString Child(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QLatin1String(Name))->Text();
}

// The object table exists once: a walk started while one runs is refused.
void RefuseNestedWalk(const CalcObjectTable &Objects)
{
    if (Objects.Running)
        throw Exception(QStringLiteral("{Расчет списка материалов уже выполняется}!"));
}

// Marks the object table as in use for the walk's lifetime.
class WalkInProgress {
public:
    // FRunning is set only once the check has passed; if it throws, the destructor never runs and
    // the first walk's mark remains.
    explicit WalkInProgress(CalcObjectTable &Objects)
        : FObjects(Objects)
    {
        RefuseNestedWalk(FObjects);
        FObjects.Running = true;
    }
    // Clearing the mark here covers both the normal end and an exception leaving _GetMatList.
    ~WalkInProgress() { FObjects.Running = false; }
    // A copy would clear the mark when it ended, while the original walk was still under way.
    WalkInProgress(const WalkInProgress &) = delete;
    WalkInProgress &operator=(const WalkInProgress &) = delete;

private:
    CalcObjectTable &FObjects;
};

// The fields a slot takes from its goods element, for a root and a child alike.
void SetUpFromGoods(ObjectSlot &Slot, TXMLItem *Goods)
{
    Slot.Name = Child(Goods, "Mat_name");
    Slot.Typed = Goods->NamedItem(QStringLiteral("Mat_type"))->AsFloat() != 0;
    const QString expression = Child(Goods, "Mat_expr");
    // The first "//" separates the measure from the price measure: "a*b//c" gives "A*B" and "C".
    // Without it the whole text is the measure and the price measure is empty.
    const qsizetype split = expression.indexOf(QLatin1String("//"));
    Slot.MeasureExpr = (split < 0 ? expression : expression.left(split)).toUpper();
    Slot.PriceMeasureExpr = split < 0 ? QString() : expression.mid(split + 2).toUpper();
    Slot.Rule = Child(Goods, "Mat_rule").toUpper();
    Slot.Msg = Child(Goods, "msg");
    Slot.Rule1 = Child(Goods, "mat_rule1").toUpper();
    Slot.Msg1 = Child(Goods, "msg1");
    Slot.RuleAfter = Goods->NamedItem(QStringLiteral("mat_rule_after"))->AsFloat() != 0;
    Slot.Rule1After = Goods->NamedItem(QStringLiteral("mat_rule1_after"))->AsFloat() != 0;
    // Set unconditionally, so the caller must have finished its exclusion checks before this
    // function is called.
    Slot.Include = true;
    Slot.ParentRowZeroed = false;
    Slot.RowIndex = -1;
    // Values cached under earlier parameter lists would otherwise outlast the lists assigned after
    // this call.
    Slot.ParamCache.clear();
}

// One object serves all roots of a call. Root resets the counters each time, so slots of the
// previous root are overwritten.
class MatListWalk {
public:
    MatListWalk(MatListWalkContext &Context, bool OFL)
        : FWalk(Context)
        , FObjects(Context.Objects)
        , FByName(Context.Dmr.CatalogueCache.Root()->NamedItem(QStringLiteral("1")))
        , FOFL(OFL)
    {
    }

    void Root(const QString &Name, const QStringList &Vars, int Qty, const ttipr &Req)
    {
        FObjects.ObjCount = 0;
        FObjects.ObjCursor = 1;
        FObjects.RootDone = false;
        int at = -1;
        const int index = FByName->IndexOfSortedRecord(QStringLiteral("Name"), Name, at);
        // No slot is filled for a name the sorted index does not know, yet the keywords step still
        // runs, with ObjCount 0 and RootDone set.
        if (index < 0) {
            FObjects.RootDone = true;
            ApplyObjectKeywords(FWalk);
            return;
        }
        TXMLItem *goods = Loaded(index);
        FObjects.ObjCount = 1;
        ObjectSlot &slot = FObjects[1];
        SetUpFromGoods(slot, goods);
        slot.CacheIndex = index;
        slot.GoodsID = goods->NamedItem(QStringLiteral("ID"))->AsInteger();
        slot.Parent = 0;
        slot.LinkID = -1;
        slot.LinkType = 0;
        // The root's quantity and request are the source for the whole tree, as Expand copies them
        // from container to child.
        slot.Qty = Qty;
        slot.Condition.clear();
        slot.LinkRemark.clear();
        slot.Req = Req;
        slot.ParamValues = Vars;
        slot.ParamNames = TextLines(Child(goods, "ParamsText"));
        TXMLItem *defaults = goods->NamedItem(QStringLiteral("DefParams"));
        // Each default goes in front of both lists at once, which keeps name and value at the same
        // position. The defaults thus end up in reverse order, ahead of the caller's values.
        for (int i = 0; i < defaults->SubItemCount(); ++i) {
            slot.ParamNames.insert(0, defaults->SubItems(i)->Name());
            slot.ParamValues.insert(0, defaults->SubItems(i)->Text());
        }
        slot.ParamValues.append(QStringLiteral("*КВО=1"));
        // Checked after the defaults are in, so a default value can mark the root as glued too.
        slot.Glued = slot.ParamValues.contains(QStringLiteral("*СКЛЕЕН=1"), Qt::CaseInsensitive);
        EvalCalcObject(FWalk, 1);
        FObjects.RootDone = true;

        // ObjCount is read afresh on each pass because Expand raises it. Children therefore wait
        // behind all slots already queued, and the loop ends when no unvisited slot is left.
        while (FObjects.ObjCount >= FObjects.ObjCursor) {
            const int c = FObjects.ObjCursor;
            const ObjectSlot &owner = FObjects[c];
            // An excluded root has no children added. A type 1 child ends its branch, and FOFL
            // limits the walk to the root and its direct links.
            if (owner.Include && (!FOFL || owner.Parent == 0) && owner.LinkType != 1)
                Expand(c);
            ++FObjects.ObjCursor;
        }
        ApplyObjectKeywords(FWalk);
    }

private:
    TXMLItem *Loaded(int Index)
    {
        TXMLItem *goods = FByName->SubItems(Index);
        // Links, rules and parameters are read from the element afterwards, so it must be loaded
        // before its pointer is handed out.
        if (!goods->NamedItem(QStringLiteral("Loaded"))->AsBoolean())
            FWalk.Dmr.LoadMatToXML(goods->NamedItem(QStringLiteral("ID"))->AsInteger(), goods,
                                   goods->NamedItem(QStringLiteral("RecNo"))->AsInteger());
        return goods;
    }

    [[noreturn]] void Overflow()
    {
        QStringList names;
        // Stops after ten names or at slot 1, whichever comes first, so a nearly empty table is
        // not read below its first slot.
        for (int slot = FObjects.ObjCount; slot > FObjects.ObjCount - 10 && slot >= 1; --slot)
            names << FObjects[slot].Name;
        RaiseCalcError(TranslateText(QStringLiteral("{Переполнение буфера расчета объектов}! {Объекты}:")) + CR + CR +
                       names.join(CR));
    }

    // Works through the links of slot c, whose element was loaded when that slot was set up. The
    // candidate's slot is taken first, because the condition checks and their messages already use
    // it.
    void Expand(int c)
    {
        TXMLItem *links = FByName->SubItems(FObjects[c].CacheIndex)->NamedItem(QStringLiteral("Links"));
        for (int l = 0; l < links->SubItemCount(); ++l) {
            TXMLItem *link = links->SubItems(l);
            // Checking before the increment keeps n within MaxSlot.
            if (FObjects.ObjCount >= CalcObjectTable::MaxSlot)
                Overflow();
            const int n = ++FObjects.ObjCount;
            ObjectSlot &slot = FObjects[n];
            const ObjectSlot &owner = FObjects[c];
            const int index = link->NamedItem(QStringLiteral("Index"))->AsInteger();
            // This name serves the messages until SetUpFromGoods replaces it with Mat_name. A
            // negative index has no element to ask, so the name stays empty.
            slot.Name = index >= 0 ? Child(FByName->SubItems(index), "Name") : QString();
            slot.Condition = Child(link, "CONFEXPR");
            slot.Include = index >= 0;
            slot.Parent = c;
            slot.RowIndex = -1;
            if (FObjects.AlwaysCalcOnly) {
                slot.ParamNames = TextLines(Child(link, "ParamsText1"));
                slot.ParamValues = TextLines(Child(link, "ParamsText2"));
                // The cache gets one empty entry for each value, matching the lists just stored,
                // before ObjectParamValue looks at the slot.
                slot.ParamCache = QStringList();
                for (int i = 0; i < slot.ParamValues.size(); ++i)
                    slot.ParamCache.append(QString());
                const QString always = QStringLiteral("ВСЕГДАСЧИТАТЬ");
                // The short circuit matters: the value is asked for only if the child is still
                // included and has the parameter.
                slot.Include = slot.Include && slot.HasParam(always) &&
                               ObjectParamValue(FObjects, n, always, false) == QLatin1String("1");
            }
            if (slot.Include && !slot.Condition.isEmpty()) {
                QString e;
                try {
                    // The container's number c is passed, so the condition sees the container's
                    // parameters.
                    e = ExpandParamRefs(FObjects, slot.Condition, c, false);
                    slot.Include = EvaluateCondition(e);
                } catch (const Exception &E) {
                    // The error does not change Include: the child is reported and still
                    // calculated. An empty calculated value in the message means that expanding
                    // the references failed.
                    ReportMatListWarning(QStringLiteral("{Ошибка в условии элемента линка}!") + CR + CR +
                                         QStringLiteral("{Объект}: ") + slot.Name + CR +
                                         QStringLiteral("{Содержащий Объект}: ") + owner.Name + CR +
                                         QStringLiteral("{Условие}: ") + slot.Condition + CR +
                                         QStringLiteral("{Расчетное значение}: ") + e + CR +
                                         QStringLiteral("{Ошибка}: ") + E.Message());
                }
            }
            if (slot.Include) {
                // The child's element is loaded only now, so links excluded by their index or
                // condition cost no load.
                SetUpFromGoods(slot, Loaded(index));
                slot.CacheIndex = index;
                slot.GoodsID = link->NamedItem(QStringLiteral("GID"))->AsInteger();
                slot.LinkID = link->NamedItem(QStringLiteral("ID"))->AsInteger();
                slot.Qty = owner.Qty;
                slot.LinkRemark = Child(link, "ZREM");
                slot.LinkType = link->NamedItem(QStringLiteral("ZType"))->AsInteger();
                // A type 1 child of a glued container is glued; any other link type breaks the
                // chain.
                slot.Glued = slot.LinkType == 1 && owner.Glued;
                slot.Req = owner.Req;
                // Set again after SetUpFromGoods, since outside the always-calculate mode they
                // have not been read yet and the slot may hold a former occupant's lists.
                slot.ParamNames = TextLines(Child(link, "ParamsText1"));
                slot.ParamValues = TextLines(Child(link, "ParamsText2"));
                EvalCalcObject(FWalk, n);
            }
            // Covers both a child rejected above and one whose Include is cleared during
            // evaluation; the next link takes the same slot.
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

// The lists are parallel: Vars, QTY and Req must hold an entry for each position in Names. A
// virtual construction returns before the table is claimed.
void TDMr::_GetMatList(arrayofmatlist &Spisok, int &index, const QStringList &Names, const RootTable<QStringList> &Vars,
                       const RootTable<int> &QTY, const RootTable<ttipr> &Req, bool ChkClause, bool OFL)
{
    CalcState &state = Calc();
    if (state.VirtualConstruction)
        return;
    WalkInProgress running(Objects);
    // Purchase prices are cleared once, and the flag keeps later calls from clearing them while it
    // stays set.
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

    // Rows up to start belong to earlier calls and are left as they are.
    for (int r = start + 1; r <= index; ++r) {
        matlist &row = Spisok[size_t(r)];
        // Must precede the two lookups, whose results follow the order of the sorted lists.
        if (row.nc)
            SortParallelLists(row.cid, row.pid);
        row.ptypes = GetPTypes(row.pid);
        row.numconstrs = GetNumConstrs(row.cid);
        // Applies to rows that name elements but have no construction number. The counter restarts
        // for each row and wraps after ProductQty: qty 4 with ProductQty 3 gives "1, 2, 3, 1".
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
    // _GetMatList checks this again, but only after the shared root entries below would have been
    // overwritten.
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
    // Position 0 matches the single name passed on, as do the quantity and request stored above.
    vars[0] = pparams;
    _GetMatList(Spisok, index, QStringList{prof}, vars, state.CalcRootQty, state.CalcRootReq, ChkClause, OFL);
}
