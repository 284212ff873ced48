/*
 * Checks how pane lists are sorted, grouped, written to a data set and gathered from a
 * calculation. Short PaneSpec rows become a PaneList, SortPaneList rearranges and merges it in
 * place, and Quantities or Sizes turns the result into a plain vector that a case compares in one
 * go. The later tests feed OfferPaneLists from a made-up calculation and follow its panes into the
 * position, export and demand lists. Merged entries stay in the list with quantity 0 and
 * FillPanesDataSet skips them, so sorting has to come before filling. Lists and data set records
 * count from 1.
 */
#include "offers/pane_collection.h"
#include "offers/pane_lists.h"

#include "data/dm_memory_sets.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pane in shorthand. Panes that leave the defaults alone share offer, position and pane number
// and are rectangular, so two of the same name and size can be grouped. The fields are filled in
// order: a case that sets u90 has to spell out Qty to Znoi as well.
struct PaneSpec {
    const char *Name;
    double W;
    double H;
    int Qty = 1;
    int OID = 1;
    int CID = 10;
    const char *Pos = "1";
    int Znoi = 1;
    bool u90 = true;
    const char *Shpros = "";
};

// PaneType is fixed at 1, the glass kind of TestPanes below. Callers that need another kind, or a
// field PaneSpec lacks, set it on the returned record.
TPaneSize MakePane(const PaneSpec &Spec)
{
    TPaneSize pane;
    pane.name = QString::fromUtf8(Spec.Name);
    pane.w = Spec.W;
    pane.h = Spec.H;
    pane.qtyp = Spec.Qty;
    pane.OID = Spec.OID;
    pane.CID = Spec.CID;
    pane.nopos = QString::fromUtf8(Spec.Pos);
    pane.znoi = Spec.Znoi;
    pane.u90 = Spec.u90;
    pane.shpros = QString::fromUtf8(Spec.Shpros);
    pane.PaneType = 1;
    return pane;
}

PaneList MakeList(const std::vector<PaneSpec> &Specs)
{
    PaneList list;
    for (const PaneSpec &spec : Specs)
        list.Append(MakePane(spec));
    return list;
}

// Merged entries are included as 0, so the vector shows both a group's sum and the place where it
// landed.
std::vector<int> Quantities(const PaneList &List)
{
    std::vector<int> result;
    for (int i = 1; i <= List.Count(); ++i)
        result.push_back(List[i].qtyp);
    return result;
}

// Gives texts such as "a 800x900". Width and height stay in the order stored, so a turned pane
// would show.
std::vector<QString> Sizes(const PaneList &List)
{
    std::vector<QString> result;
    for (int i = 1; i <= List.Count(); ++i)
        result.push_back(QStringLiteral("%1 %2x%3").arg(List[i].name).arg(List[i].w).arg(List[i].h));
    return result;
}

// Switches off the formula order but leaves grouping on. Without a size sort the entries then keep
// their input order, and expected quantities can be written pane by pane.
PaneSortSettings Plain()
{
    PaneSortSettings settings;
    settings.NoFormulaOrder = true;
    return settings;
}

// One case of the grouping test. Quantities holds a number for each input pane, 0 where the pane
// was merged into a later one.
struct GroupCase {
    const char *What;
    PaneSortSettings Settings;
    std::vector<PaneSpec> Panes;
    std::vector<int> Quantities;
};

} // namespace

// A group's pieces move to its last entry, and its members need not be neighbours: 1, 2 and 3
// pieces of 4-16-4 around a 4-10-4 of 4 give 0, 4, 0, 6. Rounding halves to even turns 700.5 into
// 700, which joins the 700 pane, and 701.5 into 702, which stays alone. Rounding halves up would
// keep all three apart.
TEST(PaneListSort, GroupsIdenticalRectangularPanes)
{
    PaneSortSettings positionsApart = Plain();
    positionsApart.SeparatePositions = true;
    PaneSortSettings noGrouping = Plain();
    noGrouping.NoGrouping = true;
    const GroupCase cases[] = {
        {"a pane turned by 90 degrees is the same pane", Plain(),
         {{"4-16-4", 700, 1200, 2}, {"4-16-4", 1200, 700, 3}}, {0, 5}},
        {"the whole quantity ends on the group's last entry", Plain(),
         {{"4-16-4", 700, 1200, 1}, {"4-10-4", 700, 1200, 4}, {"4-16-4", 700, 1200, 2}, {"4-16-4", 1200, 700, 3}},
         {0, 4, 0, 6}},
        {"sizes round halves to even", Plain(),
         {{"4-16-4", 700.5, 1200, 1}, {"4-16-4", 700, 1200, 1}, {"4-16-4", 701.5, 1200, 1}}, {0, 2, 1}},
        {"positions kept apart", positionsApart,
         {{"4-16-4", 700, 1200, 1, 1, 10, "1"}, {"4-16-4", 700, 1200, 1, 1, 11, "2"}}, {1, 1}},
        {"no grouping at all", noGrouping, {{"4-16-4", 700, 1200, 1}, {"4-16-4", 700, 1200, 1}}, {1, 1}},
        {"glazing bars are never grouped", Plain(),
         {{"4-16-4", 700, 1200, 1, 1, 10, "1", 1, true, "bar"}, {"4-16-4", 700, 1200, 1, 1, 10, "1", 1, true, "bar"}},
         {1, 1}},
        {"shaped panes are never grouped", Plain(),
         {{"4-16-4", 700, 1200, 1, 1, 10, "1", 1, false}, {"4-16-4", 700, 1200, 1, 1, 10, "1", 1, false}}, {1, 1}},
        {"different offers", Plain(), {{"4-16-4", 700, 1200, 1, 1}, {"4-16-4", 700, 1200, 1, 2}}, {1, 1}},
        {"names compare with case", Plain(), {{"4-16-4m", 700, 1200}, {"4-16-4M", 700, 1200}}, {1, 1}},
    };
    for (const GroupCase &c : cases) {
        PaneList list = MakeList(c.Panes);
        SortPaneList(list, c.Settings);
        EXPECT_EQ(Quantities(list), c.Quantities) << c.What;
    }
}

// A merged entry cannot name one position when its pieces come from several, so position text, CID
// and pane number are blanked. Here 1 piece of CID 10 and 2 of CID 11 leave one entry of 3.
TEST(PaneListSort, GroupAcrossPositionsClearsPositionAndPaneNumber)
{
    PaneList list = MakeList({{"4-16-4", 700, 1200, 1, 1, 10, "1", 1}, {"4-16-4", 700, 1200, 2, 1, 11, "2", 3}});
    SortPaneList(list, Plain());
    EXPECT_EQ(list[2].qtyp, 3);
    EXPECT_EQ(list[2].nopos, QString());
    EXPECT_EQ(list[2].CID, 0);
    EXPECT_EQ(list[2].znoi, 0);

    // With position and pane number equal throughout, the merged entry keeps them.
    PaneList onePosition = MakeList({{"4-16-4", 700, 1200, 1, 1, 10, "1", 1}, {"4-16-4", 700, 1200, 2, 1, 10, "1", 1}});
    SortPaneList(onePosition, Plain());
    EXPECT_EQ(onePosition[2].nopos, QStringLiteral("1"));
    EXPECT_EQ(onePosition[2].CID, 10);
    EXPECT_EQ(onePosition[2].znoi, 1);
}

// The smaller sides of a, b, c and d are 800, 500, 500 and 800, whichever of width and height
// holds them. Ascending gives b, c, a, d and descending a, d, b, c: equal sides keep their input
// order in both directions.
TEST(PaneListSort, SizeSortsAreStableBySmallerSide)
{
    PaneSortSettings ascending = Plain();
    ascending.BySizes = true;
    PaneSortSettings descending = Plain();
    descending.BySizesDescending = true;
    // With both switches set the descending order wins.
    PaneSortSettings both = ascending;
    both.BySizesDescending = true;
    const std::vector<PaneSpec> panes = {
        {"a", 800, 900, 1, 1, 1, "1", 1, false}, {"b", 500, 2000, 1, 1, 1, "1", 2, false},
        {"c", 600, 500, 1, 1, 1, "1", 3, false}, {"d", 800, 800, 1, 1, 1, "1", 4, false}};
    const struct {
        PaneSortSettings Settings;
        std::vector<QString> Order;
    } cases[] = {
        {ascending, {"b 500x2000", "c 600x500", "a 800x900", "d 800x800"}},
        {descending, {"a 800x900", "d 800x800", "b 500x2000", "c 600x500"}},
        {both, {"a 800x900", "d 800x800", "b 500x2000", "c 600x500"}},
    };
    for (const auto &c : cases) {
        PaneList list = MakeList(panes);
        SortPaneList(list, c.Settings);
        EXPECT_EQ(Sizes(list), c.Order);
    }
}

// Within an offer the formula sort moves entries only inside an unbroken run of that offer. The
// 4-16-4 of offer 2 cuts the first 6-12-6 off from the rest of offer 1, so it stays in front
// although its name sorts last. Among equal formulas the shaped 900 pane goes behind the
// rectangular 950 one.
TEST(PaneListSort, FormulaOrderOnlyAmongNeighboursOfOneOffer)
{
    PaneSortSettings withinOffer;
    withinOffer.NoGrouping = true;
    PaneSortSettings acrossOffers = withinOffer;
    acrossOffers.FormulaAcrossOffers = true;
    const std::vector<PaneSpec> panes = {
        {"6-12-6", 500, 500, 1, 1}, {"4-16-4", 600, 600, 1, 2}, {"5-10-5", 700, 700, 1, 1},
        {"4-10-4", 800, 800, 1, 1}, {"4-10-4", 900, 900, 1, 1, 10, "1", 1, false}, {"4-10-4", 950, 950, 1, 1}};
    const struct {
        PaneSortSettings Settings;
        std::vector<QString> Order;
    } cases[] = {
        {withinOffer,
         {"6-12-6 500x500", "4-16-4 600x600", "4-10-4 800x800", "4-10-4 950x950", "4-10-4 900x900", "5-10-5 700x700"}},
        {acrossOffers,
         {"4-10-4 800x800", "4-10-4 950x950", "4-10-4 900x900", "4-16-4 600x600", "5-10-5 700x700", "6-12-6 500x500"}},
    };
    for (const auto &c : cases) {
        PaneList list = MakeList(panes);
        SortPaneList(list, c.Settings);
        EXPECT_EQ(Sizes(list), c.Order);
    }
}

// The size sort runs first and the formula sort keeps its order among equal names. 4-16-4m and
// 4-16-4M count as equal, so 700 stays ahead of 900; a comparison by case would put the capital M,
// and with it 900, first.
TEST(PaneListSort, FormulaOrderIgnoresCaseAndKeepsSizeOrder)
{
    PaneSortSettings settings;
    settings.NoGrouping = true;
    settings.BySizes = true;
    PaneList list = MakeList({{"4-16-4M", 900, 900}, {"4-16-4m", 700, 700}, {"4-10-4", 800, 800}});
    SortPaneList(list, settings);
    EXPECT_EQ(Sizes(list), (std::vector<QString>{"4-10-4 800x800", "4-16-4m 700x700", "4-16-4M 900x900"}));
}

namespace {

// The pane data set of the main data module, in memory.
class PaneSet : public DataSet {
public:
    // The field definitions have to be in place before CreateDataSet builds the set from them.
    PaneSet()
    {
        FieldDefs() = MemoryDataSetFields(QStringLiteral("panes"));
        CreateDataSet();
    }
    // Moves the set's current record as a side effect. Record counts from 1.
    QVariant At(int Record, const char *Name)
    {
        SetRecNo(Record);
        return FieldByName(QLatin1String(Name))->Value();
    }
};

} // namespace

// The merged pair gives one row with the quantity 2 + 3 and the width 1200 of the last entry, as
// that is the one holding the pieces. The second fill replaces that row instead of adding to it.
TEST(PaneListData, OneRowPerGroupAndShapedPanesMarked)
{
    PaneList list = MakeList({{"4-16-4", 700, 1200, 2}, {"4-16-4", 1200, 700, 3}});
    SortPaneList(list, Plain());
    PaneSet set;
    FillPanesDataSet(list, set);
    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.At(1, "Q").toInt(), 5);
    EXPECT_EQ(set.At(1, "NAME").toString(), QStringLiteral("4-16-4"));
    EXPECT_EQ(set.At(1, "W").toInt(), 1200);

    TPaneSize shaped = MakePane({"4-16-4", 700.5, 1201.5, 1, 4, 40, "3", 2, false, "bar"});
    shaped.SLength = 300;
    shaped.panetypes_id = 6;
    shaped.nor = 2;
    shaped.nos = -1;
    shaped.Skin = true;
    list.Clear();
    // Quantity 0 makes this pane one to skip. The shaped pane behind it still gets ID 1, so IDs
    // count the rows written and not the list entries.
    list.Append(MakePane({"4-16-4", 500, 500, 0}));
    list.Append(shaped);
    FillPanesDataSet(list, set);
    ASSERT_EQ(set.RecordCount(), 1);
    // Sizes are written as whole numbers with halves rounded to even: 700.5 becomes 700 and 1201.5
    // becomes 1202. A shaped pane also gets a translated suffix to its name.
    const struct {
        const char *Field;
        QVariant Value;
    } row[] = {{"ID", 1},
               {"OID", 4},
               {"CID", 40},
               {"NOPOS", QStringLiteral("3")},
               {"NOPANE", 2},
               {"NAME", QString(QStringLiteral("4-16-4-") + TranslateText(QStringLiteral("{нестандарт}")))},
               {"W", 700},
               {"H", 1202},
               {"U90", 0},
               {"OPTION", QStringLiteral("bar")},
               {"NOP", 2},
               {"PANETYPES_ID", 6},
               {"DEV", 1},
               {"Skin", 1},
               {"NOR", 2},
               {"NOS", -1}};
    for (const auto &field : row)
        EXPECT_EQ(set.At(1, field.Field).toString(), field.Value.toString()) << field.Field;
}

namespace {

// Panes of a calculation: glass 1, panel 2, no glass 3, a glass pane 4
// that is not present.
class TestPanes : public CalcPaneSource {
public:
    TestPanes()
    {
        const int kinds[] = {1, 2, 0, 1};
        for (int kind : kinds) {
            TPaneSize pane = MakePane({"4-16-4", 700, 1200});
            pane.PaneType = kind;
            // A nonzero type on the calculated panes makes it visible if an addition takes over
            // fields from the pane before it.
            pane.panetypes_id = 9;
            FPanes.push_back(pane);
        }
    }
    int Count() const override { return int(FPanes.size()); }
    bool Present(int Number) const override { return Number != 4; }
    // Number counts from 1 while the vector counts from 0. The reference stays valid as long as
    // the source object lives.
    const TPaneSize &Pane(int Number) const override { return FPanes[std::size_t(Number - 1)]; }
    QString PanelName(int Number) const override { return QStringLiteral("panel %1").arg(Number); }

private:
    std::vector<TPaneSize> FPanes;
};

// The values given to panes as they are copied: among them the order text Z-5, the CID 50 and,
// last, the factor 3 that multiplies quantities.
PaneStamp Stamp()
{
    return {QStringLiteral("Z-5"), QStringLiteral("5"), QStringLiteral("2"), 5, 50, 3};
}

} // namespace

// Pane 1 and the film enter the glass list; pane 4 is glass too but not present. The stamp's
// factor 3 turns 1 pane into 3 and 2 films into 6, and the addition's number 7 is stored negated
// as -7.
TEST(PaneCollection, AdditionsOfTheGlassKindEnterGlassLists)
{
    OfferPaneLists lists;
    const QList<PaneAddition> additions = {{QStringLiteral("film"), 400, 500, 2, 7}};
    lists.StorePositionPanes(TestPanes(), additions, Stamp());
    ASSERT_EQ(lists.Position(PaneKind::Glass).Count(), 2);
    EXPECT_EQ(lists.Position(PaneKind::Panel).Count(), 1);
    EXPECT_EQ(lists.Position(PaneKind::NoGlass).Count(), 1);
    const TPaneSize &pane = lists.Position(PaneKind::Glass)[1];
    EXPECT_EQ(pane.qtyp, 3);
    EXPECT_EQ(pane.zno, QStringLiteral("Z-5"));
    EXPECT_EQ(pane.CID, 50);
    const TPaneSize &addition = lists.Position(PaneKind::Glass)[2];
    EXPECT_EQ(addition.name, QStringLiteral("film"));
    EXPECT_EQ(addition.qtyp, 6);
    EXPECT_EQ(addition.znoi, -7);
    EXPECT_TRUE(addition.u90);

    // The panel switch decides the result: with it set, the panel alone is exported, under its
    // panel name and without additions. The other switch changes nothing for these panes.
    const struct {
        bool Panel;
        bool NoGlass;
        std::vector<QString> Names;
    } modes[] = {
        {false, false, {"4-16-4", "film"}},
        {true, false, {"panel 2"}},
        {false, true, {"4-16-4", "film"}},
        {true, true, {"panel 2"}},
    };
    for (const auto &mode : modes) {
        lists.Export.Clear();
        // Copying resets both switches, so they have to be set again before each call.
        lists.PanelSwitch = mode.Panel;
        lists.NoGlassSwitch = mode.NoGlass;
        lists.CopyCalcPanes(TestPanes(), additions, Stamp());
        std::vector<QString> names;
        for (int i = 1; i <= lists.Export.Count(); ++i)
            names.push_back(lists.Export[i].name);
        EXPECT_EQ(names, mode.Names) << mode.Panel << mode.NoGlass;
        EXPECT_EQ(lists.Export[lists.Export.Count()].qtyp, mode.Panel ? 3 : 6);
        EXPECT_FALSE(lists.PanelSwitch);
        EXPECT_FALSE(lists.NoGlassSwitch);
    }
}

// Each round brings one glass pane and one panel of 3 pieces. Two entries with 0 and 6 show that
// the demand is grouped after the second round and that the first round's position panes are not
// added twice.
TEST(PaneCollection, DemandListsAccumulateAndGroup)
{
    OfferPaneLists lists;
    PaneSortSettings settings;
    for (int position = 0; position < 2; ++position) {
        lists.StorePositionPanes(TestPanes(), {}, Stamp());
        lists.AddPositionToDemand(settings);
    }
    EXPECT_EQ(Quantities(lists.Demand(PaneKind::Glass)), (std::vector<int>{0, 6}));
    EXPECT_EQ(Quantities(lists.Demand(PaneKind::Panel)), (std::vector<int>{0, 6}));
    lists.ClearDemand();
    EXPECT_EQ(lists.Demand(PaneKind::Glass).Count(), 0);
}

// The film lands in the second slot, where an earlier record with all these fields filled had been
// before the Clear. Reading 0 in them proves that nothing of it, or of the pane copied just
// before, shines through.
TEST(PaneCollection, AnAdditionStartsFromAClearedRecord)
{
    OfferPaneLists lists;
    TPaneSize earlier = MakePane({"6-12-6", 300, 300});
    earlier.panetypes_id = 9;
    earlier.SLength = 100;
    earlier.Skin = true;
    earlier.nor = 3;
    earlier.nos = 2;
    lists.Export.Append(earlier);
    lists.Export.Append(earlier);
    lists.Export.Clear();
    lists.CopyCalcPanes(TestPanes(), {{QStringLiteral("film"), 400, 500, 1, 7}}, Stamp());
    ASSERT_EQ(lists.Export.Count(), 2);
    PaneSet set;
    FillPanesDataSet(lists.Export, set);
    const struct {
        const char *Field;
        int Value;
    } cleared[] = {{"PANETYPES_ID", 0}, {"DEV", 0}, {"Skin", 0}, {"NOR", 0}, {"NOS", 0}, {"W", 400}, {"Q", 3}};
    for (const auto &field : cleared)
        EXPECT_EQ(set.At(2, field.Field).toInt(), field.Value) << field.Field;
}

// Index 0 or 2 lies outside a list of one entry, and number 0 or 5 outside a calculation of four
// panes; such calls change nothing. Only the last case copies, and it overwrites the entry without
// growing the list.
TEST(PaneCollection, CopyPaneToListStaysWithinTheListAndTheCalculation)
{
    PaneList list = MakeList({{"6-12-6", 300, 300}});
    const struct {
        int Index;
        int Number;
        const char *Name;
    } cases[] = {{0, 1, "6-12-6"}, {2, 1, "6-12-6"}, {1, 0, "6-12-6"}, {1, 5, "6-12-6"}, {1, 2, "4-16-4"}};
    for (const auto &c : cases) {
        // Puts the old name back so that each case shows its own effect.
        list[1].name = QStringLiteral("6-12-6");
        CopyPaneToList(list, c.Index, TestPanes(), c.Number, Stamp());
        EXPECT_EQ(list[1].name, QString::fromLatin1(c.Name)) << c.Index << "," << c.Number;
        EXPECT_EQ(list.Count(), 1);
    }
    EXPECT_EQ(list[1].zno, QStringLiteral("Z-5"));
}
