/*
 * Turns the machining rows into operation items with an X position on the profile elements, then
 * tidies the items of each element. PlaceMachiningOperations drives it all on the shared
 * CalcState: opposite rows cancel, the rest are matched with sash sides and elements, and each
 * match becomes an Item under the element's node in OperationsXML. Every node then loses its
 * duplicates and its plus and minus pairs, runs through the rules in the order they were read, and
 * last drops what lies off the element. Each step works on what the one before has left, so their
 * order decides the outcome.
 */
#include "calc/stages/machining_placement.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <vector>

namespace {

// An absolute tolerance, used for row values and scaled drawing coordinates. DeletePairs and
// CheckRange do without it and compare exactly.
constexpr double Tolerance = 1e-5;
constexpr int MaxZones = 1000;

bool Near(double a, double b)
{
    return std::fabs(a - b) <= Tolerance;
}

// Together with GroupB this decides at which end of a side the end rule bars an operation, and in
// Position from which end directions 2 and 4 are measured. Types in neither group, such as 4, are
// not touched by the end rule.
bool GroupA(int Type)
{
    return Type == 1 || Type == 9 || Type == 11 || Type == 13;
}

bool GroupB(int Type)
{
    return Type == 2 || Type == 10 || Type == 12 || Type == 14;
}

// no and pos are decimal numbers rounded half to even, pt an integer.
int RowNumber(const QString &Text, const char *Field, int Row, bool Decimal)
{
    // Empty or non-numeric text leaves ok false and raises instead of passing for zero. As a
    // decimal "2.5" gives 2 and "3.5" gives 4, while the integer form refuses "2.5".
    bool ok = false;
    const int value = Decimal ? int(std::nearbyint(Text.trimmed().toDouble(&ok))) : Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("{Ошибка конвертации числа}: MachiningRowList %s %s \"%s\""),
                            {QString::number(Row), QString::fromLatin1(Field), Text});
    return value;
}

// The first registry entry of each name regardless of case.
QHash<QString, int> RegistryIndexes()
{
    const IndexedNameList &names = Calc().CalcElements.Names;
    QHash<QString, int> indexes;
    // Running from the back lets an earlier entry overwrite a later one, so the lowest index wins.
    for (int i = int(names.size()) - 1; i >= 0; --i)
        indexes.insert(names.at(i).toCaseFolded(), i);
    return indexes;
}

double X(TXMLItem *Op)
{
    return Op->NamedItem(QStringLiteral("X"))->AsFloat();
}

QString Child(TXMLItem *Op, const char *Name)
{
    return Op->NamedItem(QLatin1String(Name))->Text();
}

// Step 1: rows alike but for opposite values cancel; a removed row takes
// the last row's place and the search starts again from the first pair.
void CancelOppositeRows(MaterialList &Rows)
{
    const auto key = [](const matlist &r) -> QString {
        // The separator keeps neighbouring fields apart: without it nos 1 with no "23" and nos 12
        // with no "3" would share a key.
        return r.prof + QChar(1) + QString::number(r.nos) + QChar(1) + r.no + QChar(1) + r.pos + QChar(1) + r.pt;
    };
    const auto remove = [&Rows](int r) {
        Rows.Rows[size_t(r)] = Rows.Rows[size_t(Rows.Last)];
        --Rows.Last;
    };
    for (bool found = true; found;) {
        found = false;
        // Only rows of one key can pair; each group holds its rows in order.
        QHash<QString, std::vector<int>> groups;
        for (int r = 0; r <= Rows.Last; ++r)
            groups[key(Rows.Rows[size_t(r)])].push_back(r);
        // The hash yields its groups in no fixed order, so the lowest first row, then the lowest
        // second row, is sought over all of them. That keeps the outcome the same from run to run.
        int first = -1, second = -1;
        for (const std::vector<int> &group : std::as_const(groups))
            for (size_t a = 0; a < group.size(); ++a)
                for (size_t b = a + 1; b < group.size(); ++b) {
                    const int i = group[a], k = group[b];
                    // Values 5 and -5 cancel, and so do two rows of value 0, as 0 is its own
                    // opposite.
                    if ((first < 0 || i < first || (i == first && k < second)) &&
                        Near(Rows.Rows[size_t(k)].znach, -Rows.Rows[size_t(i)].znach)) {
                        first = i;
                        second = k;
                    }
                }
        if (first >= 0) {
            // The higher index goes first. In the other order the second row could be the last one
            // and be moved into the gap, so its index would no longer point to it.
            remove(second);
            remove(first);
            found = true;
        }
    }
}

struct Placement {
    int Kind = 0;
    int Dir = 0;
    ElementBox Box;
};

// The element kinds (no), the side rule (pos) and the direction and end
// rule (pt) of a row.
struct RowCodes {
    int n = 0;
    int q = 0;
    int c = 0;
};

bool Admitted(const RowCodes &Codes, const SashSideRecord &Side, const Placement &E, int Type)
{
    const auto [n, q, c] = Codes;
    // The number is a bit mask: 2 admits kind 3, 1 admits the other kinds, and 3 admits both.
    if (!(n & (E.Kind == 3 ? 2 : 1)))
        return false;
    // Kind 2 needs a side rule and the other kinds must have none. Rule 1 asks for the side's own
    // direction, rule 2 for the opposite one, as 1 and 3 or 2 and 4 differ by two.
    if ((E.Kind == 2) != (q != 0))
        return false;
    // The units digit is the direction and a tens digit of 1 turns on the end rule: 12 is
    // direction 2 with that rule, plain 2 the same direction without it.
    if (c % 10 != Side.Direction)
        return false;
    if (E.Kind == 2 && q == 1 && E.Dir != Side.Direction)
        return false;
    if (E.Kind == 2 && q == 2 && std::abs(E.Dir - Side.Direction) != 2)
        return false;
    // The box is scaled to match the side's points. Under the end rule, direction 2 refuses GroupA
    // at the near point and GroupB at the far point; direction 4 does the reverse.
    const double scale = Calc().LineModel.DrawScale();
    const bool nearStart = Near(E.Box.X1 * scale, Side.NearPoint.X);
    const bool farEnd = Near(E.Box.X2 * scale, Side.FarPoint.X);
    if (c / 10 == 1 && E.Dir == 2 && ((GroupA(Type) && nearStart) || (GroupB(Type) && farEnd)))
        return false;
    const bool farStart = Near(E.Box.X2 * scale, Side.FarPoint.X);
    const bool nearEnd = Near(E.Box.X1 * scale, Side.NearPoint.X);
    if (c / 10 == 1 && E.Dir == 4 && ((GroupA(Type) && farStart) || (GroupB(Type) && nearEnd)))
        return false;
    // Position treats every direction except 1 to 3 as 4, so other values have to be stopped here.
    return E.Dir >= 1 && E.Dir <= 4;
}

double Position(const matlist &Row, const SashSideRecord &Side, int Dir, int Type)
{
    const double z = Row.znach, d1 = Side.NearDistance, d2 = Side.FarDistance;
    double x = 0;
    // A positive value counts inward from one end of the side. With distances 100 and 900 and
    // value 30, direction 1 gives 130 for type 4 and 870 for the other types.
    switch (Dir) {
    case 1: x = Type == 4 ? d1 + z : d2 - z; break;
    case 2: x = GroupA(Type) ? d2 - z : d1 + z; break;
    case 3: x = Type == 4 ? d2 - z : d1 + z; break;
    default: x = GroupA(Type) ? d1 + z : d2 - z; break;
    }
    // A unit text that starts with a star carries an expression, and its value is taken off the
    // position.
    if (Row.edizm.startsWith(QLatin1Char('*')))
        x -= EvaluateExpression(Row.edizm.mid(1).toUpper());
    return x;
}

void PlaceRows(const MaterialList &Rows)
{
    CalcState &state = Calc();
    const ElementRegistry &registry = state.CalcElements;
    // The unmarked elements in their order, by the registry's stored name.
    // An element the registry lacks takes no operation here; the range
    // step names it.
    QHash<QString, int> byLowerName;
    for (int i = registry.Count() - 1; i >= 0; --i)
        byLowerName.insert(registry.Names.at(i).toLower(), i);
    QHash<QString, std::vector<std::pair<int, int>>> elementsOf; // stored name: (element, registry index)
    for (int e = 0; e < state.OperationElements.size(); ++e) {
        if (!state.MachiningElementMarks.value(e).isEmpty())
            continue;
        const int j = byLowerName.value(state.OperationElements.at(e).toLower(), -1);
        // Filed under the registry's own spelling, because the lookup by side.Element further down
        // is case-sensitive.
        if (j >= 0)
            elementsOf[registry.Names.at(j)].emplace_back(e, j);
    }
    QHash<int, std::vector<int>> sidesOf; // sash number: its sides in order
    for (int t = 1; t <= state.SashSideCount; ++t)
        sidesOf[state.SashSideList[t].NOS].push_back(t);
    for (int r = 0; r <= Rows.Last; ++r) {
        const matlist &row = Rows.Rows[size_t(r)];
        // The codes are read before the sash is looked up, so a malformed row raises even when no
        // side has its sash number.
        const RowCodes codes{RowNumber(row.no, "no", r, true), RowNumber(row.pos, "pos", r, true),
                             RowNumber(row.pt, "pt", r, false)};
        const auto sides = sidesOf.constFind(row.nos);
        if (sides == sidesOf.cend())
            continue;
        for (const int t : *sides) {
            const SashSideRecord &side = state.SashSideList[t];
            const int type = state.LineModel.SashCodeByNOS(side.NOS);
            const auto elements = elementsOf.constFind(side.Element);
            if (elements == elementsOf.cend())
                continue;
            // Each admitted pair of side and element gets its own item, so one row can place
            // several operations or none.
            for (const auto &[e, j] : *elements) {
                const Placement element{registry.GPT.at(size_t(j)), registry.Directions.at(j).toInt(),
                                        registry.Box.at(size_t(j))};
                if (!Admitted(codes, side, element, type))
                    continue;
                TXMLItem *op = state.OperationsXML.Root()->NamedItem(state.OperationElements.at(e))->New(
                    QStringLiteral("Item"));
                op->NamedItem(QStringLiteral("ID"))->SetAsInteger(row.id);
                op->NamedItem(QStringLiteral("Name"))->SetText(row.prof);
                op->NamedItem(QStringLiteral("Articul"))->SetText(row.articul);
                op->NamedItem(QStringLiteral("MatGroup"))->SetText(row.matgroup);
                op->NamedItem(QStringLiteral("MatGroup1"))->SetText(row.matgroup1);
                op->NamedItem(QStringLiteral("X"))->SetAsFloat(Position(row, side, element.Dir, type));
            }
        }
    }
}

// Deletes the later item of the first pair that Match takes (both items
// with Both), until no pair is left. A deletion makes no new pair, so the
// scan goes on where it stands instead of from the start.
template <typename MatchFn>
void DeletePairs(TXMLItem *Node, bool Both, MatchFn Match)
{
    struct Key {
        QString Name;
        QString Group;
        double X;
    };
    // Entry i stands for subitem i of the node, so every deletion has to be made in both.
    std::vector<Key> keys;
    for (int i = 0; i < Node->SubItemCount(); ++i) {
        TXMLItem *op = Node->SubItems(i);
        keys.push_back({Child(op, "Name"), Child(op, "MatGroup1"), X(op)});
    }
    for (size_t j = 0; j < keys.size();) {
        bool removedJ = false;
        // Without Both the first item outlives its matches: 100, 100, 100 leaves one. With Both,
        // 50, -50, 50 leaves the last 50.
        for (size_t m = j + 1; m < keys.size();) {
            if (keys[j].Name != keys[m].Name || keys[j].Group != keys[m].Group || !Match(keys[j].X, keys[m].X)) {
                ++m;
                continue;
            }
            Node->Delete(int(m));
            keys.erase(keys.begin() + std::ptrdiff_t(m));
            if (Both) {
                // m lies after j, so its removal has not shifted j. The next item then stands at
                // j, which is why j is not advanced.
                Node->Delete(int(j));
                keys.erase(keys.begin() + std::ptrdiff_t(j));
                removedJ = true;
                break;
            }
        }
        if (!removedJ)
            ++j;
    }
}

// G1 is the ID whose operations make the zones, RZone the reach to either side of them, and G2 the
// ID that must stay out. ZMake says what happens to an operation inside: 0 splits it, 2 refuses,
// any other value deletes it. P is the extra distance a split keeps from the zone.
struct Rule {
    int G1 = 0;
    int G2 = 0;
    int ZMake = 0;
    double P = 0;
    double RZone = 0;
    QString Name;
};

struct Zone {
    double Lo = 0;
    double Hi = 0;
    TXMLItem *Item = nullptr;
};

bool Inside(double v, const Zone &z)
{
    // The slack of 1 joins zones that nearly touch: 100 counts as inside a zone from 80 to 99.5.
    return v > z.Lo - 1 && v < z.Hi + 1;
}

void MergeZones(std::vector<Zone> &Zones)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < Zones.size(); ++a)
            for (size_t b = 0; b < Zones.size(); ++b) {
                if (a == b)
                    continue;
                if (Inside(Zones[a].Lo, Zones[b]))
                    Zones[a].Lo = Zones[b].Lo;
                else if (Inside(Zones[a].Hi, Zones[b]))
                    Zones[a].Hi = Zones[b].Hi;
                else
                    continue;
                // The last zone fills the gap. Zones[a] already has its new bound, so this also
                // holds when a is the last zone.
                Zones[b] = Zones.back();
                Zones.pop_back();
                merged = true;
                break;
            }
    }
}

// One pass of a rule; true when it changed the node and a new pass starts.
bool RulePass(TXMLItem *Node, const Rule &R, int Pass, int N0, const QString &Element)
{
    struct Op {
        TXMLItem *Item;
        int ID;
        double X;
    };
    // The index in ops equals the subitem index, which Delete below relies on. A pass therefore
    // ends with its first change.
    std::vector<Op> ops;
    ops.reserve(size_t(Node->SubItemCount()));
    for (int i = 0; i < Node->SubItemCount(); ++i) {
        TXMLItem *op = Node->SubItems(i);
        ops.push_back({op, op->NamedItem(QStringLiteral("ID"))->AsInteger(), X(op)});
    }
    std::vector<Zone> zones;
    for (const Op &op : ops) {
        if (op.ID != R.G1)
            continue;
        if (int(zones.size()) >= MaxZones)
            throw ERangeError(QStringLiteral("{Индекс вне диапазона}: OMRules \"%s\" %s"), {R.Name, Element});
        zones.push_back({op.X - R.RZone, op.X + R.RZone, op.Item});
    }
    // With one ID on both sides each zone must keep its own Item, or an operation would be caught
    // in the zone it made itself.
    if (R.G1 != R.G2)
        MergeZones(zones);
    CalcState &state = Calc();
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op &op = ops[i];
        if (op.ID != R.G2)
            continue;
        for (const Zone &z : zones) {
            if (z.Item == op.Item || !(op.X > z.Lo && op.X < z.Hi))
                continue;
            // With the zone's operation at 500, RZone 20 and P 5, an operation at 510 moves to 475
            // and its copy goes to 525. Either may land in another zone, so only the first N0
            // passes split; later ones delete, which brings the repetition to an end.
            if (R.ZMake == 0 && Pass <= N0) {
                TXMLItem *copy = Node->New(op.Item->Name());
                copy->CopyFrom(op.Item);
                copy->NamedItem(QStringLiteral("X"))->SetAsFloat(z.Hi + R.P);
                op.Item->NamedItem(QStringLiteral("X"))->SetAsFloat(z.Lo - R.P);
                return true;
            }
            // With checks off or in automation mode the operation stays where it is and the scan
            // goes on.
            if (R.ZMake == 2) {
                if (!state.RuleChecksOn)
                    continue;
                if (Flags().AutomationMode) {
                    state.AddCalcMessage(R.Name);
                    continue;
                }
                if (state.Hooks.HideProgress)
                    state.Hooks.HideProgress();
                state.InvalidateResults();
                throw EMathError(R.Name);
            }
            Node->Delete(int(i));
            return true;
        }
    }
    return false;
}

std::vector<Rule> ReadRules()
{
    std::vector<Rule> result;
    DataSet &rules = Calc().Environment().OMRules();
    for (rules.First(); !rules.Eof(); rules.Next()) {
        const auto integer = [&rules](const char *Name) { return rules.FieldByName(QLatin1String(Name))->AsInteger(); };
        result.push_back({integer("G_ID1"), integer("G_ID2"), integer("ZMAKE"), double(integer("P")),
                          double(integer("RZONE")), rules.FieldByName(QStringLiteral("Name"))->AsString()});
    }
    return result;
}

void ApplyRules(TXMLItem *Node, const QString &Element, const std::vector<Rule> &Rules)
{
    // Copies keep their ID, so the IDs on the node stay those of the start;
    // a rule missing either of its IDs changes nothing.
    QSet<int> ids;
    for (int i = 0; i < Node->SubItemCount(); ++i)
        ids.insert(Node->SubItems(i)->NamedItem(QStringLiteral("ID"))->AsInteger());
    for (const Rule &rule : Rules) {
        if (!ids.contains(rule.G1) || !ids.contains(rule.G2))
            continue;
        // Counted anew for each rule, as the rules before it may have added or removed operations.
        const int n0 = Node->SubItemCount();
        for (int pass = 1; RulePass(Node, rule, pass, n0, Element); ++pass) {
        }
    }
}

void CheckRange(TXMLItem *Node, const QString &Element, const QHash<QString, int> &Registry)
{
    const int j = Registry.value(Element.toCaseFolded(), -1);
    if (j < 0)
        throw ERangeError(QStringLiteral("{Элемент не найден}: %s"), {Element});
    const double length = Calc().CalcElements.L.at(size_t(j));
    // Backwards, so that a deletion does not shift the items still to be checked. Positions 0 and
    // exactly the length stay.
    for (int i = Node->SubItemCount() - 1; i >= 0; --i) {
        const double x = X(Node->SubItems(i));
        if (x < 0 || x > length)
            Node->Delete(i);
    }
}

} // namespace

void PlaceMachiningOperations()
{
    CalcState &state = Calc();
    CancelOppositeRows(state.MachiningRowList);
    PlaceRows(state.MachiningRowList);
    const std::vector<Rule> rules = ReadRules();
    for (const QString &element : state.OperationElements) {
        TXMLItem *node = state.OperationsXML.Root()->NamedItem(element);
        // Duplicates go first: 50, 50, -50 becomes 50, -50, which then cancels out, and two items
        // at 0 become one that finds no opposite. In the other order a 50 would remain and both
        // zeros would go.
        DeletePairs(node, false, [](double a, double b) { return a == b; });
        DeletePairs(node, true, [](double a, double b) { return b == -a; });
        ApplyRules(node, element, rules);
    }
    const QHash<QString, int> registry = RegistryIndexes();
    // Runs after the rules because a split can move an operation below 0 or past the length.
    for (const QString &element : state.OperationElements)
        CheckRange(state.OperationsXML.Root()->NamedItem(element), element, registry);
}
