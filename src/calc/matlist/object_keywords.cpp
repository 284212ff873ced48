/*
 * Carries out the keywords of the objects in one walk, in the fixed order set by
 * ApplyObjectKeywords. Merging sets the qty of an absorbed row to 0 instead of deleting it, and
 * the rule and machining steps then pass over it through LiveRow. Besides changing the walk's
 * rows, the steps write to the state behind Calc(): resize requests, messages, MachiningList and
 * DrawInOpeningXML.
 */
#include "calc/matlist/object_keywords.h"

#include "calc/matlist/calc_object_eval.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/object_params.h"
#include "calc/matlist/object_table.h"
#include "foundation/xml/xml_item.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

const QString Machining = QStringLiteral("ОЦ");

bool InList(int Code, std::initializer_list<int> Codes)
{
    return std::find(Codes.begin(), Codes.end(), Code) != Codes.end();
}

// In the default rounding mode halves go to the even number, so 2.5 gives 2 and 3.5 gives 4. The
// range test is written negated so that NaN, which fails both comparisons, is refused as well.
int RoundedInt(double Value, const ObjectSlot &Slot, const QString &Keyword)
{
    const double rounded = std::nearbyint(Value);
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw ERangeError(QStringLiteral("{Число вне допустимого диапазона: %s}\r{Объект}: %s\r{Параметр}: %s"),
                          {QString::number(Value), Slot.Name, Keyword});
    return int(rounded);
}

// The object has Keyword of its own with the value "1".
bool KeywordSet(CalcObjectTable &Objects, int Slot, const QString &Keyword)
{
    return Objects[Slot].HasParam(Keyword) && ObjectParamValue(Objects, Slot, Keyword, false) == QLatin1String("1");
}

// An empty side adds no stray comma. The order of the arguments is the order of the result.
QString JoinLists(const QString &First, const QString &Second)
{
    if (First.isEmpty())
        return Second;
    if (Second.isEmpty())
        return First;
    return First + QStringLiteral(", ") + Second;
}

// qty and cid are left out because merging adds the one and joins the other. For pid it only
// matters that both are empty or both filled, since the lists are joined too.
bool SameRows(const matlist &a, const matlist &b)
{
    return a.znach == b.znach && a.a1 == b.a1 && a.a2 == b.a2 && a.inprize == b.inprize && a.prize == b.prize &&
           a.notopt == b.notopt && a.nor == b.nor && a.nos == b.nos && a.nop == b.nop && a.nok == b.nok &&
           a.redid == b.redid && a.pid.isEmpty() == b.pid.isEmpty() && a.prof == b.prof && a.rule_msg == b.rule_msg &&
           a.rule_raise == b.rule_raise && a.calcrem == b.calcrem && a.color_art == b.color_art && a.vh == b.vh &&
           a.pt == b.pt && a.no == b.no && a.pos == b.pos && a.OptNPS == b.OptNPS;
}

// Equal rows hash alike (SameRows decides).
size_t RowHash(const matlist &Row)
{
    // Any field hashed here must also be compared in SameRows, or equal rows could land in
    // different buckets and never meet.
    return qHashMulti(0, Row.prof, Row.znach, Row.nor, Row.nos, Row.nop, Row.nok, Row.redid, Row.pt, Row.no, Row.pos);
}

void RequestOpeningResizes(MatListWalkContext &Walk)
{
    const QString keyword = QStringLiteral("ИЗМЕНИТЬРАЗМЕРПРОЕМА");
    CalcState &state = Calc();
    for (int i = 1; i <= Walk.Objects.ObjCount; ++i) {
        const ObjectSlot &slot = Walk.Objects[i];
        if (!slot.HasParam(keyword) || slot.RowIndex < 0 || Walk.Spisok[size_t(slot.RowIndex)].qty < 1)
            continue;
        const double w0 = ObjectParamNumber(Walk.Objects, i, keyword);
        if (w0 <= 0)
            continue;
        // The entry after the last counted one is filled first and counted at the end, so a number
        // refused by RoundedInt leaves the count unchanged.
        TPaneSize &request = state.OpeningResizeRequests[state.OpeningResizeCount + 1];
        request.w = ObjectParamNumber(Walk.Objects, i, QStringLiteral("ШИРИНА"));
        request.h = ObjectParamNumber(Walk.Objects, i, QStringLiteral("ВЫСОТА"));
        request.znoi = RoundedInt(w0, slot, keyword);
        request.nor = Walk.Spisok[size_t(slot.RowIndex)].nor;
        ++state.OpeningResizeCount;
    }
}

// Each row goes into the first earlier row of the call that equals it and
// still counts. Rows are found by their hash, so long lists do not compare
// every pair.
void MergeEqualRows(MatListWalkContext &Walk)
{
    // The keyword on the last object switches off merging for the whole call, whatever its value.
    if (Walk.Objects[Walk.Objects.ObjCount].HasParam(Machining))
        return;
    const ElementRegistry &elements = Calc().CalcElements;
    std::unordered_map<size_t, std::vector<int>> earlier;
    for (int i = Walk.Start + 1; i <= Walk.Index; ++i) {
        matlist &row = Walk.Spisok[size_t(i)];
        std::vector<int> &equal = earlier[RowHash(row)];
        // With PiecesOnlyMerge a row whose mat_type is not 1 is not absorbed, yet it is still
        // entered below as a possible target.
        if (row.qty != 0 && !(Walk.Objects.PiecesOnlyMerge && row.mat_type != 1)) {
            for (int k : equal) {
                matlist &target = Walk.Spisok[size_t(k)];
                // The target's qty is tested again because adding quantities of opposite sign,
                // such as 2 and -2, may have brought it to 0 since it was entered.
                if (target.qty == 0 || !SameRows(target, row))
                    continue;
                target.qty += row.qty;
                // The direction found through the target's pid, read before the join, decides the
                // order of the lists. With target "A" and row "B", codes 2 and 3 give "A, B";
                // another code or an unknown name gives "B, A".
                const int at = int(elements.Names.indexOf(CommaListItem(target.pid, 1)));
                const QString code = at >= 0 ? elements.Directions.value(at) : QString();
                if (code == QLatin1String("2") || code == QLatin1String("3")) {
                    target.cid = JoinLists(target.cid, row.cid);
                    target.pid = JoinLists(target.pid, row.pid);
                } else {
                    target.cid = JoinLists(row.cid, target.cid);
                    target.pid = JoinLists(row.pid, target.pid);
                }
                target.nc = true;
                // The row stays in its place, so the RowIndex of the slots and the positions kept
                // in the buckets remain valid.
                row.qty = 0;
                break;
            }
        }
        if (row.qty != 0)
            equal.push_back(i);
    }
}

// The row of slot j when it still counts (qty at least 1); nullptr otherwise.
matlist *LiveRow(MatListWalkContext &Walk, int j)
{
    // A negative RowIndex means the slot has no row. The result points into Walk.Spisok, so
    // changes made through it reach the list itself.
    const int at = Walk.Objects[j].RowIndex;
    if (at < 0)
        return nullptr;
    matlist &row = Walk.Spisok[size_t(at)];
    return row.qty >= 1 ? &row : nullptr;
}

// The message of a slot is added before its refusal is thrown. The throw ends the loop, so later
// slots report nothing.
void RaiseDeferredRules(MatListWalkContext &Walk)
{
    CalcState &state = Calc();
    if (!state.ReportRefusals)
        return;
    for (int j = 1; j <= Walk.Objects.ObjCount; ++j) {
        const ObjectSlot &slot = Walk.Objects[j];
        if (!LiveRow(Walk, j))
            continue;
        if (!slot.RowRuleMsg.isEmpty())
            state.AddCalcMessage(slot.RowRuleMsg);
        if (!slot.RowRuleRaise.isEmpty())
            throw Exception(slot.RowRuleRaise);
    }
}

// Moves a row by copying it to the end of MachiningList and setting the original's qty to 0, so it
// no longer counts in the walk's list.
void MoveMachiningRows(MatListWalkContext &Walk)
{
    CalcState &state = Calc();
    MaterialList &machining = state.MachiningList;
    for (int j = 1; j <= Walk.Objects.ObjCount; ++j) {
        matlist *row = LiveRow(Walk, j);
        if (!row || !KeywordSet(Walk.Objects, j, Machining))
            continue;
        ++machining.Last;
        TDMr::SetSpisokLength(machining.Rows, machining.Last);
        // Taken only after SetSpisokLength, since growing the rows can move them and leave an
        // earlier reference dangling.
        matlist &copy = machining.Rows[size_t(machining.Last)];
        copy = *row;
        copy.no = ObjectParamValue(Walk.Objects, j, QStringLiteral("РАСПОЛОЖЕНИЕ"), false);
        copy.pos = ObjectParamValue(Walk.Objects, j, QStringLiteral("ИМПОСТ"), false);
        const int type = RoundedInt(ObjectParamNumber(Walk.Objects, j, QStringLiteral("ТИП")), Walk.Objects[j],
                                    QStringLiteral("ТИП"));
        copy.pt = QString::number(type);
        // A negative count is carried by the sign of znach; fabs keeps a value that is already
        // negative from turning positive.
        if (ObjectParamNumber(Walk.Objects, j, QStringLiteral("КВО")) < 0)
            copy.znach = -std::fabs(copy.znach);
        row->qty = 0;
        // Only a row that belongs to a numbered sash is mirrored; the others keep the rounded type
        // written above.
        if (copy.nos >= 1)
            copy.pt = QString::number(MirrorMachiningType(type, state.LineModel.SashCodeByNOS(copy.nos)));
    }
}

void RecordOpeningPictures(MatListWalkContext &Walk)
{
    const QString keyword = QStringLiteral("РИСОВАТЬВПРОЕМЕ");
    TXMLItem *pictures = Calc().DrawInOpeningXML.Root();
    for (int j = 1; j <= Walk.Objects.ObjCount; ++j) {
        // Only the index is tested here, not qty, so a row that was merged or moved by an earlier
        // step still gets its picture entry.
        const int at = Walk.Objects[j].RowIndex;
        if (at < 0 || !KeywordSet(Walk.Objects, j, keyword))
            continue;
        const matlist &row = Walk.Spisok[size_t(at)];
        TXMLItem *picture = pictures->New();
        picture->NamedItem(QStringLiteral("ID"))->SetAsInteger(row.id);
        picture->NamedItem(QStringLiteral("NOP"))->SetAsInteger(row.nop);
        picture->NamedItem(QStringLiteral("W"))
            ->SetText(ObjectParamValue(Walk.Objects, j, QStringLiteral("ШИРИНАРИСУНКА"), false));
        picture->NamedItem(QStringLiteral("H"))
            ->SetText(ObjectParamValue(Walk.Objects, j, QStringLiteral("ВЫСОТАРИСУНКА"), false));
        picture->NamedItem(QStringLiteral("T"))->SetText(ObjectParamValue(Walk.Objects, j, keyword, false));
    }
}

} // namespace

// Only the last digit changes, and only for 5 and 6: type 25 becomes 23 for a left code and 21 for
// a right one, type 26 the reverse. The first step leaves a 3 or a 1, so the second cannot alter
// its result. With a code in neither list the type is returned unchanged.
int MirrorMachiningType(int Type, int SashCode)
{
    const bool left = InList(SashCode, {1, 9, 11, 13});
    const bool right = InList(SashCode, {2, 10, 12, 14});
    int p = Type;
    if (p % 10 == 5) {
        if (left)
            p = p / 10 * 10 + 3;
        else if (right)
            p = p / 10 * 10 + 1;
    }
    if (p % 10 == 6) {
        if (left)
            p = p / 10 * 10 + 1;
        else if (right)
            p = p / 10 * 10 + 3;
    }
    return p;
}

void ApplyObjectKeywords(MatListWalkContext &Walk)
{
    RequestOpeningResizes(Walk);
    MergeEqualRows(Walk);
    // Comes after merging so that absorbed rows raise nothing. A refusal here skips the two steps
    // below, while the resize requests and merged rows are already in place.
    RaiseDeferredRules(Walk);
    MoveMachiningRows(Walk);
    RecordOpeningPictures(Walk);
}
