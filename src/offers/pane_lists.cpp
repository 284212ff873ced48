#include "offers/pane_lists.h"

#include "data/dm/dm_f.h"
#include "data/matlist.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <cmath>

TPaneSize &PaneList::Append()
{
    ++FCount;
    GrowForIndex(FItems, FCount + 1);
    TPaneSize &pane = FItems[std::size_t(FCount)];
    pane = TPaneSize();
    return pane;
}

PaneSortSettings PaneSortSettings::FromSession()
{
    PaneSortSettings settings;
    if (!DM)
        return settings;
    const SettingsValues &values = DM->Values();
    settings.SeparatePositions = values.Flag(21);
    settings.NoGrouping = values.Flag(41);
    settings.NoFormulaOrder = values.Flag(50);
    settings.FormulaAcrossOffers = values.Flag(10080);
    TXMLItem *root = DM->GlobalConfigDoc().Root();
    const auto flag = [root](const char *Name) {
        const int index = root->IndexOfName(QLatin1String(Name));
        return index >= 0 && root->SubItems(index)->AsBoolean();
    };
    settings.BySizes = flag("SortPanesBySizes");
    settings.BySizesDescending = flag("SortPanesBySizesR");
    return settings;
}

int PaneRound(double Value)
{
    // The default rounding mode sends halves to the even neighbour.
    return int(std::nearbyint(Value));
}

namespace {

// What makes two panes one group: the same offer (and position when
// positions stay apart), the same formula and the same size, a pane turned by
// 90 degrees included.
struct GroupKey {
    int OID = 0;
    int CID = 0;
    QString Name;
    int Small = 0;
    int Large = 0;

    bool operator==(const GroupKey &Other) const = default;
};

size_t qHash(const GroupKey &Key, size_t Seed = 0)
{
    return qHashMulti(Seed, Key.OID, Key.CID, Key.Name, Key.Small, Key.Large);
}

bool Groupable(const TPaneSize &Pane)
{
    return Pane.shpros.isEmpty() && Pane.u90;
}

// Counts of the current values of one field over a group's members: a member
// differs from some other member when fewer than all share its value.
template <typename T>
class ValueCounts {
public:
    void Add(const T &Value) { ++FCounts[Value]; }
    bool OthersDiffer(const T &Value, int Members) const { return FCounts.value(Value) < Members; }
    void Change(const T &From, const T &To)
    {
        --FCounts[From];
        ++FCounts[To];
    }

private:
    QHash<T, int> FCounts;
};

// Each member in list order takes the quantity of the others; its position
// text and construction are cleared when another member's position text
// differs from its own at that moment, its pane number when another
// member's differs.
void MergeGroup(PaneList &List, const QList<int> &Members)
{
    const int count = int(Members.size());
    ValueCounts<QString> positions;
    ValueCounts<int> numbers;
    int total = 0;
    for (int index : Members) {
        positions.Add(List[index].nopos);
        numbers.Add(List[index].znoi);
        total += List[index].qtyp;
    }
    for (int index : Members) {
        TPaneSize &pane = List[index];
        if (positions.OthersDiffer(pane.nopos, count)) {
            positions.Change(pane.nopos, QString());
            pane.nopos.clear();
            pane.CID = 0;
        }
        if (numbers.OthersDiffer(pane.znoi, count)) {
            numbers.Change(pane.znoi, 0);
            pane.znoi = 0;
        }
        pane.qtyp = 0;
    }
    List[Members.last()].qtyp = total;
}

void GroupPanes(PaneList &List, bool SeparatePositions)
{
    QHash<GroupKey, QList<int>> groups;
    QList<GroupKey> order;
    for (int i = 1; i <= List.Count(); ++i) {
        const TPaneSize &pane = List[i];
        if (!Groupable(pane))
            continue;
        const int w = PaneRound(pane.w);
        const int h = PaneRound(pane.h);
        const GroupKey key{pane.OID, SeparatePositions ? pane.CID : 0, pane.name, std::min(w, h), std::max(w, h)};
        QList<int> &members = groups[key];
        if (members.isEmpty())
            order.append(key);
        members.append(i);
    }
    for (const GroupKey &key : order) {
        const QList<int> &members = groups[key];
        if (members.size() > 1)
            MergeGroup(List, members);
    }
}

double SmallerSide(const TPaneSize &Pane)
{
    return std::min(Pane.w, Pane.h);
}

// Moves entries Begin..End into the order Order gives (their indexes), each
// record once.
void Rearrange(PaneList &List, int Begin, const std::vector<int> &Order)
{
    std::vector<TPaneSize> items;
    items.reserve(Order.size());
    for (int index : Order)
        items.push_back(std::move(List[index]));
    for (std::size_t i = 0; i < items.size(); ++i)
        List[Begin + int(i)] = std::move(items[i]);
}

// Entries 1..Count in a stable order of the key Key gives each; the records
// move once, their indexes are sorted.
template <typename Key, typename Less>
void StableSortBy(PaneList &List, Key key, Less less)
{
    using Value = decltype(key(List[1]));
    std::vector<std::pair<Value, int>> keys;
    keys.reserve(std::size_t(List.Count()));
    for (int i = 1; i <= List.Count(); ++i)
        keys.emplace_back(key(List[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [&less](const auto &A, const auto &B) { return less(A.first, B.first); });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const auto &entry : keys)
        order.push_back(entry.second);
    Rearrange(List, 1, order);
}

// The formula order: upper-cased names in the locale's order, a rectangular
// pane before a shaped one of the same name. The collation keys are made
// once per entry.
struct FormulaKey {
    QCollatorSortKey Key;
    QString Name;
    bool u90 = false;
    int Index = 0;
};

void SortByFormula(PaneList &List, int Begin, int End, const QCollator &Collator)
{
    if (End <= Begin)
        return;
    std::vector<FormulaKey> keys;
    keys.reserve(std::size_t(End - Begin + 1));
    for (int i = Begin; i <= End; ++i)
        keys.push_back({Collator.sortKey(List[i].name.toUpper()), List[i].name, List[i].u90, i});
    std::stable_sort(keys.begin(), keys.end(), [](const FormulaKey &A, const FormulaKey &B) {
        const int order = A.Key.compare(B.Key);
        if (order != 0)
            return order < 0;
        return A.u90 && !B.u90 && A.Name.compare(B.Name, Qt::CaseInsensitive) == 0;
    });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const FormulaKey &key : keys)
        order.push_back(key.Index);
    Rearrange(List, Begin, order);
}

void OrderByFormula(PaneList &List, bool AcrossOffers)
{
    const QCollator collator;
    // Entries of different offers never pass each other, so each run of one
    // offer is ordered on its own.
    int begin = 1;
    while (begin <= List.Count()) {
        int end = begin;
        if (AcrossOffers)
            end = List.Count();
        else
            while (end < List.Count() && List[end + 1].OID == List[begin].OID)
                ++end;
        SortByFormula(List, begin, end, collator);
        begin = end + 1;
    }
}

} // namespace

void SortPaneList(PaneList &List, const PaneSortSettings &Settings)
{
    if (!Settings.NoGrouping)
        GroupPanes(List, Settings.SeparatePositions);
    if (Settings.BySizes)
        StableSortBy(List, SmallerSide, std::less<double>());
    if (Settings.BySizesDescending)
        StableSortBy(List, SmallerSide, std::greater<double>());
    if (!Settings.NoFormulaOrder)
        OrderByFormula(List, Settings.FormulaAcrossOffers);
}

void FillPanesDataSet(const PaneList &List, DataSet &Set)
{
    Set.EmptyDataSet();
    Set.MergeChangeLog();
    const QString shaped = QStringLiteral("-") + TranslateText(QStringLiteral("{нестандарт}"));
    for (int i = 1; i <= List.Count(); ++i) {
        const TPaneSize &pane = List[i];
        if (pane.qtyp <= 0)
            continue;
        const int id = Set.RecordCount() + 1;
        Set.Append();
        const auto set = [&Set](const char *Name, const QVariant &Value) {
            Set.FieldByName(QLatin1String(Name))->SetValue(Value);
        };
        set("ID", id);
        set("OID", pane.OID);
        set("CID", pane.CID);
        set("NOOFFER", pane.nooffer);
        set("NOPOS", pane.nopos);
        set("NOPANE", pane.znoi);
        set("NAME", pane.u90 ? pane.name : pane.name + shaped);
        set("W", PaneRound(pane.w));
        set("H", PaneRound(pane.h));
        set("Q", pane.qtyp);
        set("U90", pane.u90 ? 1 : 0);
        set("OPTION", pane.shpros);
        set("NOP", pane.znoi);
        set("PANETYPES_ID", pane.panetypes_id);
        set("DEV", pane.SLength > 0 ? 1 : 0);
        set("Skin", pane.Skin ? 1 : 0);
        set("NOR", pane.nor);
        set("NOS", pane.nos);
        Set.Post();
    }
}
