// Additional items: the size additions and the element identifiers of
// numbered positions.

#include "calc_fixture.h"
#include "fixture_databases.h"

#include "calc/stages/additional_items.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// The expected values show how a text is cut: four digits without a separator split into two and
// two, and "-" and "*" both part width from height. A part that does not read as a number gives 0,
// so "15*2-5" keeps its width 15 and loses its height. When the width part fails, the height is
// dropped too: "x-25" gives 0 and 0, not 0 and 25.
TEST(SizeAdditionsTest, ReadsTheTextsItemsGive)
{
    struct Case {
        const char *text;
        int width;
        int height;
    };
    const Case cases[] = {
        {"1525", 15, 25}, {"15-25", 15, 25}, {"15*25", 15, 25}, {"15*2-5", 15, 0},
        {"", 0, 0},       {"слово", 0, 0},   {"15-x", 15, 0},   {"x-25", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const SizeAdditions sizes = ReadSizeAdditions(QString::fromUtf8(c.text));
        EXPECT_EQ(sizes.Width, c.width);
        EXPECT_EQ(sizes.Height, c.height);
    }
}

// Base of the fixtures in this group. The calculation functions under test take no state argument
// and work on the state Calc() returns, so the constructor fills that state, the helpers add
// parameters, items and rows to it, and the destructor puts it back. That state is not owned by
// the fixture, so a derived fixture must undo in its own destructor whatever more it sets.
class PositionElementIDsTest : public ::testing::Test {
protected:
    PositionElementIDsTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        // Two copies, which is why the identifiers expected below come in pairs, such as "A_6,
        // A_6".
        State.ProductQty = 2;
        State.ElementNamePrefix = QStringLiteral("A_");
        // The counter is raised before it is used, so the first identifier given is A_6.
        State.ElementCounter = 5;
        Param("ФР", 0);
        Param("Площадь", 1.68);
    }
    ~PositionElementIDsTest() override
    {
        // The environment belongs to Fixture, which is destroyed right after this body; the state
        // must let go of its pointer first.
        State.BindEnvironment(nullptr);
        State.ResetAt(CalcResetPoint::CalculationDocument);
        State.ElementNamePrefix.clear();
        State.ElementCounter = 0;
        State.ProductQty = 1;
        State.ColMS = 0;
        State.CalcElements = ElementRegistry();
        State.ElementProps.Clear();
        State.Reset();
    }

    void Param(const char *Name, double Value)
    {
        // A second call with the same name replaces the value, which is how a test changes a
        // parameter between two runs.
        State.CalcXML.Root()
            ->NamedItem(QStringLiteral("Params"))
            ->NamedItem(QString::fromUtf8(Name))
            ->NamedItem(QStringLiteral("Value"))
            ->SetAsFloat(Value);
    }
    // Adds an additional item. Its number No is what a row of Row() names as Nok, and that pairing
    // decides which rows the item can mark.
    void Item(int No, int Npos, int Nposf)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(items, [&] {
            items.FieldByName(QStringLiteral("NO"))->SetAsInteger(No);
            items.FieldByName(QStringLiteral("NPOS"))->SetAsInteger(Npos);
            items.FieldByName(QStringLiteral("NPOSF"))->SetAsInteger(Nposf);
        });
    }
    // Appends a row to the list that AssignPositionElementIDs works on. The returned reference is
    // good for setting further fields at once, as with pid below, but not across another call of
    // Row(), which may grow the storage and move the rows.
    matlist &Row(double MatType, int Qty, double Znach, int Nok = 0, bool Npos = false)
    {
        MaterialList &list = State.CalcSpisok;
        // Last is the index of the last row, -1 for an empty list, so it is raised before the
        // storage is grown to hold that index.
        GrowForIndex(list.Rows, ++list.Last);
        matlist &row = list.Rows[size_t(list.Last)];
        // Clears the slot, so that only the five fields set below differ from a default row.
        row = matlist{};
        row.mat_type = MatType;
        row.qty = Qty;
        row.znach = Znach;
        row.nok = Nok;
        row.npos = Npos;
        return row;
    }

    CalcFixture Fixture;
    // A reference, not a copy: what a test sets here is what the calculation reads, and what it
    // writes can be checked here.
    CalcState &State = Calc();
};

// Follows the counter from 5. The piece row takes 7 / 2 = 3 numbers (6, 7, 8), the seventh piece
// getting none, and each is listed once for either copy. The length row takes 9 and 10. The row
// with a pid of its own and the row without npos take none, so the counter ends at 5 + 3 + 2 = 10.
TEST_F(PositionElementIDsTest, OneIdentifierPerPieceForEachCopy)
{
    Row(1, 7, 1, 0, true);                        // 7 pieces in 2 copies: 3
    Row(1000, 2, 1250, 0, true);                  // a length: one per copy
    Row(1, 4, 1, 0, true).pid = QStringLiteral("X_1"); // has its own
    Row(1, 4, 1);                                 // not a numbered position
    AssignPositionElementIDs();
    const matlist *rows = State.CalcSpisok.Rows.data();
    EXPECT_EQ(rows[0].pid, QStringLiteral("A_6, A_6, A_7, A_7, A_8, A_8"));
    // Runs parallel to pid: entry by entry, the number of the copy the identifier stands for.
    EXPECT_EQ(rows[0].numconstrs, QStringLiteral("1, 2, 1, 2, 1, 2"));
    // The number goes on with letters after 9, so counter value 10 is written A.
    EXPECT_EQ(rows[1].pid, QStringLiteral("A_9, A_9, A_A, A_A"));
    EXPECT_EQ(rows[2].pid, QStringLiteral("X_1"));
    EXPECT_TRUE(rows[3].pid.isEmpty());
    EXPECT_EQ(State.ElementCounter, 10);
}

// An item marks the rows whose nok is its NO. A row of type 0 and quantity 1 still gets two
// identifiers, each listed twice, where a piece row would get 1 / 2 = 0.
TEST_F(PositionElementIDsTest, ItemsMarkTheirRows)
{
    Item(1, 1, 0);
    Item(2, 0, 1); // numbered only in a product without frame or area
    Row(0, 1, 1, 1);
    Row(0, 1, 1, 2);
    Row(1, 1, 1, 1); // a piece row is not marked by its item
    AssignPositionElementIDs();
    // The pointer is used again after the second assignment, which holds only as long as nothing
    // adds rows to the list in between.
    const matlist *rows = State.CalcSpisok.Rows.data();
    EXPECT_TRUE(rows[0].npos);
    EXPECT_EQ(rows[0].pid, QStringLiteral("A_6, A_6, A_7, A_7"));
    EXPECT_FALSE(rows[1].npos);
    EXPECT_FALSE(rows[2].npos);

    // Fulfils the condition of the second item. The repeated run numbers only the row newly
    // marked: row 0 already has identifiers and keeps them, so the new ones start at 8.
    Param("ФР", 1);
    AssignPositionElementIDs();
    EXPECT_TRUE(rows[1].npos);
    EXPECT_EQ(rows[1].pid, QStringLiteral("A_8, A_8, A_9, A_9"));
    EXPECT_EQ(rows[0].pid, QStringLiteral("A_6, A_6, A_7, A_7"));
}

// Covers the arguments in turn: item type, count and length. The calls share one counter: the two
// nets use 6 and 7, the calls that return nothing use none, and so the profile gets A_8.
TEST_F(PositionElementIDsTest, ItemElementsAndNetCells)
{
    ItemNumbering first = NumberItemElements(5, 1, 0);
    EXPECT_EQ(first.pid, QStringLiteral("A_6, A_6"));
    EXPECT_EQ(first.cells, QStringLiteral("(M1), (M2)"));
    // ColMS counts the nets already numbered, and raising it is left to the caller. With 1 net
    // before it and 2 copies, the next net's cells start at 1 * 2 + 1 = 3; without this step they
    // would be M1 and M2 again.
    State.ColMS += 1;
    const ItemNumbering second = NumberItemElements(5, 1, 0);
    EXPECT_EQ(second.cells, QStringLiteral("(M3), (M4)"));
    TXMLItem *cells = State.CellCounts.Root()->NamedItem(QStringLiteral("M"));
    // Q under a cell's number holds the copy the cell belongs to: M3 is the second net in copy 1,
    // M4 the same net in copy 2.
    EXPECT_EQ(cells->NamedItem(QStringLiteral("3"))->NamedItem(QStringLiteral("Q"))->AsInteger(), 1);
    EXPECT_EQ(cells->NamedItem(QStringLiteral("4"))->NamedItem(QStringLiteral("Q"))->AsInteger(), 2);

    const ItemNumbering none = NumberItemElements(5, 0, 0);
    EXPECT_TRUE(none.pid.isEmpty());
    EXPECT_TRUE(none.cells.isEmpty());
    // Type 3 gets no identifier even with a count of 2.
    EXPECT_TRUE(NumberItemElements(3, 2, 0).pid.isEmpty());

    const ItemNumbering profile = NumberItemElements(12, 1, 1250.4);
    EXPECT_EQ(profile.pid, QStringLiteral("A_8, A_8"));
    EXPECT_TRUE(profile.cells.isEmpty());
    // Only the profile is registered; the nets, numbered with length 0, are not. The length is
    // kept as a whole number, 1250 for 1250.4.
    ASSERT_EQ(State.CalcElements.Names, QStringList{QStringLiteral("A_8")});
    EXPECT_EQ(State.CalcElements.L[0], 1250);
}

// Adds one pane of 780 x 1180 and two sash records to the base state. Its Item(Fields) hides the
// base's Item(No, Npos, Nposf), so tests on this class reach only the one that takes fields.
class PaneItemSizesTest : public PositionElementIDsTest {
protected:
    PaneItemSizesTest()
    {
        State.PaneCount = 1;
        // Panes are numbered from 1, as sashes are, so index 1 is the first and goes with
        // PaneCount = 1.
        TPaneSize &pane = State.CalcPanes[1];
        pane = TPaneSize();
        pane.w = 780;
        pane.h = 1180;
        pane.nor = 1;
        pane.nos = -1; // the sash in a sash of the second sash record
        pane.R2 = true;
        State.SashCount = 2;
        State.SashTable[1] = SashRecord();
        State.SashTable[1].NOS = 1;
        State.SashTable[2] = SashRecord();
        // Matches the pane's nos, not the index. The lookup compares NOS and returns the index, so
        // the pane's sash is reported as 2.
        State.SashTable[2].NOS = -1;
    }
    // The one record of curkompl, made or rewritten; type 9 unless Fields say.
    DataSet &Item(const QVariantMap &Fields)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        // Later calls edit the same record, so a field set by an earlier call keeps its value
        // until a call names it again. Only TIP and NAME go back to their defaults each time.
        if (items.RecordCount() == 0)
            items.Append();
        else
            items.Edit();
        items.FieldByName(QStringLiteral("TIP"))->SetAsInteger(9);
        items.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Жалюзи"));
        // Comes after the defaults, so that Fields can override the type and the name.
        for (auto it = Fields.begin(); it != Fields.end(); ++it)
            items.FieldByName(it.key())->SetValue(it.value());
        items.Post();
        return items;
    }
};

// The calls build on one record: SKSSIZE and the UP fields of the first call still apply in those
// that follow.
TEST_F(PaneItemSizesTest, SizesFromThePaneOrGiven)
{
    PaneItemSizes sizes = ReadPaneItemSizes(
        Item({{"PAR1", 1}, {"SKSSIZE", QStringLiteral("1525")}, {"UP2", 5}, {"UP3", 10}, {"UP4", 20}}));
    // The edge on a profile (R2) takes no UP3; the other gets UP4.
    EXPECT_EQ(sizes.NetH, 25 + 1180 + 20);
    EXPECT_EQ(sizes.NetW, 15 + 780);
    // The first pair is the size before the SKSSIZE additions, 1180 + 20 = 1200 by 780; the second
    // pair has them, 1200 + 25 = 1225 by 780 + 15 = 795.
    EXPECT_EQ(sizes.Plain, (QStringList{"1200", "780", "1225", "795", "0"}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("795x1225"));
    // The area in square metres to three places: 0.795 * 1.225 = 0.973875.
    EXPECT_EQ(sizes.p1, QStringLiteral("0.974"));
    EXPECT_EQ(sizes.NOR, 1);
    EXPECT_EQ(sizes.Sash, 2); // the record of the sash holding the pane
    EXPECT_EQ(State.ItemNetHeight, 1225);
    EXPECT_EQ(State.ItemNetWidth, 795);
    State.CalcPanes[1].nos = 0;
    EXPECT_EQ(ReadPaneItemSizes(Item({})).Sash, 0);

    // For a pane with InS the height takes UP2 (5) in place of UP4: 25 + 1180 + 5 = 1210.
    State.CalcPanes[1].InS = true;
    EXPECT_EQ(ReadPaneItemSizes(Item({})).NetH, 25 + 1180 + 5);

    // Given sizes bind the item to no pane; its pane number is not checked.
    sizes = ReadPaneItemSizes(Item({{"PAR1", 5}, {"PAR2", 700}, {"PAR3", 1100}}));
    // The record still holds SKSSIZE "1525" and the UP fields, yet 700 x 1100 comes out unchanged:
    // given sizes take no additions here.
    EXPECT_EQ(sizes.SizeText, QStringLiteral("700x1100"));
    EXPECT_EQ(sizes.p1, QStringLiteral("0.77"));
    EXPECT_EQ(sizes.Sash, 0);
    EXPECT_EQ(sizes.NOR, 0);
    EXPECT_EQ(sizes.Plain, (QStringList{"1100", "700", "1100", "700", "0"}));
}

TEST_F(PaneItemSizesTest, PaneNumberAboveThePanesRaisesNamingTheItem)
{
    try {
        // There is one pane, and this test's fresh record has no PAR2 or PAR3; with given sizes
        // the pane number would not be looked at.
        ReadPaneItemSizes(Item({{"PAR1", 2}}));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Жалюзи"))) << e.Message().toStdString();
    }
}

// A net (type 5) on sash 1 of 1200 x 800, the profile system cutting 10 on
// each side; sash 2 is the shtulp partner.
class SashItemSizesTest : public PaneItemSizesTest {
protected:
    // Runs after the base constructor and replaces both of its sash records: here NOS equals the
    // index.
    SashItemSizesTest()
    {
        State.BindPanel(&Fixture.Panel());
        // Enters a net across two sashes twice, as 2 * 5 in the width expected there.
        Fixture.Panel().State().otsvsh = 5;
        DataSet &systems = Fixture.Set(QStringLiteral("profsys"));
        systems.Edit();
        // Negative because it is a cut: 10 off either side takes 20 from a dimension, so 1200 x
        // 800 becomes 1180 x 780.
        systems.FieldByName(QStringLiteral("VCUTOFF"))->SetAsFloat(-10);
        systems.Post();
        State.SashCount = 2;
        for (int s = 1; s <= 2; ++s) {
            State.SashTable[s] = SashRecord();
            State.SashTable[s].NOS = s;
            State.SashTable[s].NOR = 1;
        }
        State.SashTable[1].H = 1200;
        State.SashTable[1].W = 800;
        State.SashTable[2].W = 700;
    }
    ~SashItemSizesTest() override
    {
        // The panel is part of Fixture, so it is unbound while Fixture still exists.
        State.BindPanel(nullptr);
        State.SashCount = 0;
        State.ItemNetHeight = State.ItemNetWidth = 0;
    }
};

TEST_F(SashItemSizesTest, NetOnItsSash)
{
    SashItemSizes sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"PAR1", 1}}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("780x1180"));
    EXPECT_EQ(sizes.p1, QStringLiteral("0.92"));
    EXPECT_EQ(sizes.Plain, (QStringList{"1200", "800", "1180", "780", "0"}));
    EXPECT_EQ(sizes.NOR, 1);
    EXPECT_EQ(State.ItemNetHeight, 1180);
    EXPECT_EQ(State.ItemNetWidth, 780);

    // PAR1 is still 1 from the first call, but the given sizes win and the profile system's cut is
    // not taken off them.
    sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"PAR2", 700}, {"PAR3", 1100}}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("700x1100"));
    EXPECT_EQ(sizes.p1, QStringLiteral("0.77"));
    // With UP1 set, SKSSIZE adds to given sizes as well: 700 + 15 by 1100 + 25.
    sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"UP1", 1}, {"SKSSIZE", QStringLiteral("1525")}}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("715x1125"));

    // The additions' formulas, the profile system's ID in place of [PSID].
    sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"PAR2", 0}, {"UP1", 0}, {"SKSSIZE", QString()}, {"CSH", "2*3"}, {"CSW", "[psid]*0+4"}}));
    // PAR2 = 0 alone brings back the sash's size, though PAR3 is still 1100. CSH then adds 2 * 3 =
    // 6 to 1180 and CSW adds 4 to 780. Multiplying the ID by 0 keeps the result independent of its
    // value, while the formula still fails if the placeholder is not replaced; it is written in
    // lower case here.
    EXPECT_EQ(sizes.SizeText, QStringLiteral("784x1186"));
}

TEST_F(SashItemSizesTest, NetAtAShtulpSpansBothSashes)
{
    State.SashTable[1].Shtulp = 1;
    State.SashTable[1].Partner = 2;
    const SashItemSizes sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"PAR1", 1}}));
    // Both sash widths, otsvsh twice and one cut of 20 for the whole: 1490. The height comes from
    // the first sash, and the last entry of Plain turns to 1 for a net that spans two.
    EXPECT_EQ(sizes.NetW, 800 + 700 + 2 * 5 - 20);
    EXPECT_EQ(sizes.NetH, 1180);
    EXPECT_EQ(sizes.Plain.last(), QStringLiteral("1"));
}

TEST_F(SashItemSizesTest, Refusals)
{
    struct Case {
        const char *what;
        QVariantMap fields;
        const char *text;
    };
    // The opening type the net is refused for. It stays set for the whole test, so the last call
    // shows that UN90 lifts the refusal on the same sash.
    State.SashTable[1].OpeningType = 11;
    const Case cases[] = {
        {"non-rectangular net", {{"TIP", 5}, {"PAR1", 1}}, "непрямоугольную"},
        {"no sash and no sizes", {{"TIP", 3}, {"PAR1", 7}}, "Ошибка расчета коплектующих"},
        {"formula that does not evaluate", {{"TIP", 3}, {"PAR1", 2}, {"CSH", "2*"}}, "Жалюзи"},
    };
    // The cases share one record, so their order matters: the broken CSH of the last case is still
    // there afterwards and has to be emptied before the call that must succeed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadSashItemSizes(Item(c.fields));
            // Records the failure without leaving the function, so the remaining cases still run;
            // FAIL() would return.
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.text))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Жалюзи")));
        }
    }
    // UN90 allows the net.
    EXPECT_NO_THROW(ReadSashItemSizes(Item({{"TIP", 5}, {"PAR1", 1}, {"UN90", 1}, {"CSH", QString()}})));
}

// The whole stage on the fixture's catalogue, with an object for each item.
class CalcAdditionalItemsTest : public SashItemSizesTest {
protected:
    // Builds on the sash fixture, so pane 1 and both sashes are there for items that name them.
    // ProductQty is still 2, which doubles the quantities expected below.
    CalcAdditionalItemsTest()
    {
        State.ResetAt(CalcResetPoint::GlobalVariables);
        // The hook captures this test object, so the destructor has to clear it before the object
        // is gone.
        State.Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        // Prices at their catalogue value, in whatever construction.
        State.ConstrTable[1] = ConstrRecord();
        State.ShapeCoef = State.ShapeCoefCopy = 1;
    }
    ~CalcAdditionalItemsTest() override
    {
        // DMr is a plain global pointer to the object FDmr owns, and FDmr is destroyed after this
        // body.
        DMr = nullptr;
        State.Hooks.AddCalcWarning = nullptr;
        State.CalcRootVars[1].clear();
        State.SashTable[1] = State.SashTable[2] = SashRecord();
        State.ResetAt(CalcResetPoint::GlobalVariables);
    }
    // Adds a catalogue entry priced at 10. The stage finds an item's object by the item's name
    // with "_Объект" added, so the name "Сетка" leads to the entry "Сетка_Объект".
    void Goods(int ID, const QString &Name, double MatType, const QString &Expr, const QString &Params = {})
    {
        Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                          QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, MAT_EXPR, GOODP_O5, ZGROUP, "
                                         "PARAMS) values (?, ?, ?, ?, 10, 0, ?)"),
                          {ID, Name, MatType, Expr, Params});
    }
    // Makes Child a part of Owner. Params hands values down for Child's own expression: with
    // L=[ШИРИНА] the owner's width becomes the child's [L].
    void Link(int ID, int Owner, int Child, const QString &Params = {})
    {
        Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                          QStringLiteral("insert into links (ID, G_PID, G_ID, PARAMS, ZTYPE) values (?, ?, ?, ?, 0)"),
                          {ID, Owner, Child, Params});
    }
    // Calculates the items, the catalogue read as it stands now.
    void Calculate()
    {
        // The data module is kept between calls. FModule is replaced only when no TDMr built on it
        // is left, so a test that adds goods after a calculation resets FDmr first to have the
        // catalogue read anew.
        if (!FDmr) {
            FModule = Databases.Module();
            FDmr = std::make_unique<TDMr>(*FModule);
        }
        DMr = FDmr.get();
        CalcAdditionalItems();
    }
    // A further record of curkompl; a known catalogue entry unless Fields say.
    void AddItem(const QVariantMap &Fields)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(items, [&] {
            // Without this the stage warns about the item; the first net below sets 0 to get
            // exactly that warning.
            items.FieldByName(QStringLiteral("Updates"))->SetAsInteger(1);
            for (auto it = Fields.begin(); it != Fields.end(); ++it)
                items.FieldByName(it.key())->SetValue(it.value());
        });
    }
    // Field Name of record No (1-based).
    QString Field(int No, const char *Name)
    {
        // Moves the data set to record No and leaves it there.
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        items.SetRecNo(No);
        return items.FieldByName(QString::fromLatin1(Name))->AsString();
    }
    double Number(int No, const char *Name)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        items.SetRecNo(No);
        return items.FieldByName(QString::fromLatin1(Name))->AsFloat();
    }
    // "prof qty x znach" of the rows after From.
    static QStringList Rows(const MaterialList &List, int From = -1)
    {
        // From is exclusive, so the default -1 gives the whole list. The loop ends at List.Last,
        // not at the size of the storage, which can be larger.
        QStringList rows;
        for (int r = From + 1; r <= List.Last; ++r) {
            const matlist &row = List.Rows[size_t(r)];
            rows << QStringLiteral("%1 %2x%3").arg(row.prof).arg(row.qty).arg(row.znach);
        }
        return rows;
    }

    FixtureDatabases Databases;
    // FDmr works on *FModule. Members are destroyed in reverse order, so FDmr goes first, then
    // FModule, then Databases.
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    QStringList Warnings;
};

// One item of each kind in one run, since they influence one another: the nets share their
// numbering, and a later item can see the size an earlier one left.
TEST_F(CalcAdditionalItemsTest, ItemsOfEachKindWriteRowsTextsAndPrices)
{
    Goods(300, QStringLiteral("Сетка_Объект"), 0, QString());
    Goods(301, QStringLiteral("Профиль сетки"), 1000, QStringLiteral("[L]"));
    Link(300, 300, 301, QStringLiteral("L=[ШИРИНА]"));
    Link(301, 300, 301, QStringLiteral("L=[ВЫСОТА]"));
    Goods(310, QStringLiteral("Привод_Объект"), 1000, QStringLiteral("[ШИРИНА]"));
    Goods(320, QStringLiteral("Заглушка_Объект"), 1, QStringLiteral("1"));
    // The sixth positional value is the opening type of the item's sash.
    Goods(330, QStringLiteral("Жалюзи_Объект"), 1000, QStringLiteral("[TIP]*100"),
          QStringLiteral("A,B,C,D,E,TIP"));
    // The pane item's expression [TIP]*100 turns this into the 300 expected in the last row.
    State.SashTable[2].OpeningType = 3;
    State.SashTable[2].NOS = -1; // holds pane 1 (a sash in a sash)

    AddItem({{"TIP", 5}, {"NAME", "Сетка"}, {"PAR1", 1}, {"COL", 1}, {"Updates", 0}});
    // There is no sash 9, but with both sizes given the item is not refused; its rows carry nos 0.
    AddItem({{"TIP", 5}, {"NAME", "Сетка"}, {"PAR1", 9}, {"PAR2", 600}, {"PAR3", 1000}, {"COL", 1}});
    AddItem({{"TIP", 3}, {"NAME", "Привод"}, {"MAT", "Привод ФУ"}, {"PAR1", 1}, {"COL", 1}});
    AddItem({{"TIP", 2}, {"NAME", "Заглушка"}, {"MAT", "Белая"}, {"COL", 3}, {"UPRMSQTY", "2"}, {"ZDESC", "x"},
             {"DEMONT", -3}});
    AddItem({{"TIP", 11}, {"NAME", "Пусто"}, {"COL", 0}});
    AddItem({{"TIP", 11}, {"NAME", "Пусто"}, {"COL", 1}, {"PAR2", -1}});
    AddItem({{"TIP", 4}, {"NAME", "Стекло"}, {"p1", "old"}, {"p3", "old"}, {"PPrice", 7}});
    AddItem({{"TIP", 9}, {"NAME", "Жалюзи"}, {"PAR1", 1}, {"COL", 1}});
    Calculate();

    // The first net: 780 x 1180 in two copies; its rows marked by direction.
    const MaterialList &additions = State.AdditionsList;
    // Must stop the test on failure, as the rows up to index 4 are read directly below.
    ASSERT_GE(additions.Last, 4);
    EXPECT_EQ(Rows(additions).mid(0, 2), (QStringList{"Профиль сетки 2x780", "Профиль сетки 2x1180"}));
    EXPECT_EQ(additions.Rows[0].vh, QStringLiteral("-"));
    EXPECT_EQ(additions.Rows[1].vh, QStringLiteral("|"));
    EXPECT_EQ(additions.Rows[0].cid, QStringLiteral("(M1), (M2)"));
    EXPECT_EQ(additions.Rows[0].pid, QStringLiteral("A_6, A_6"));
    EXPECT_EQ(additions.Rows[0].a1, 90);
    EXPECT_EQ(additions.Rows[0].nos, 1);
    EXPECT_EQ(additions.Rows[0].nok, 1);
    EXPECT_EQ(Field(1, "p1"), QStringLiteral("0.92*2"));
    EXPECT_EQ(Field(1, "p2"), QStringLiteral("780x1180"));
    // Lengths are in millimetres and priced by the metre: two pieces of 0.78 m and two of 1.18 m
    // at 10 make 39.2.
    EXPECT_NEAR(Number(1, "PPrice"), 2 * 0.78 * 10 + 2 * 1.18 * 10, 1e-9);
    EXPECT_NEAR(Number(1, "PInPrice"), 2 * 0.78 * 10 + 2 * 1.18 * 10, 1e-9);
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].endsWith(QStringLiteral(": Сетка !"))) << Warnings[0].toStdString();

    // The second net, of its given size on no sash, numbers on.
    EXPECT_EQ(additions.Rows[2].cid, QStringLiteral("(M3), (M4)"));
    EXPECT_EQ(additions.Rows[2].nos, 0);
    EXPECT_EQ(Field(2, "p2"), QStringLiteral("600x1000"));
    EXPECT_EQ(State.ColMS, 2);

    // The fittings item goes to the sash list with the last net's width.
    EXPECT_EQ(Rows(State.SashList), QStringList{"Привод_Объект 2x600"});
    EXPECT_EQ(State.SashList.Rows[0].a1, 0);
    EXPECT_EQ(State.SashList.Rows[0].nos, 1);
    EXPECT_EQ(Field(3, "p1"), QStringLiteral("№1*2"));
    EXPECT_EQ(Field(3, "p2"), QStringLiteral("Привод ФУ"));

    // Plain items: the quantity text, the price category, COL 0 and PAR2 -1.
    EXPECT_EQ(Rows(additions).mid(4, 1), QStringList{"Заглушка_Объект 6x1"});
    EXPECT_EQ(additions.Rows[4].redid, 3);
    // COL, UPRMSQTY and the copies. UPRMSQTY shows only in this text: the row holds 3 * 2 = 6
    // pieces and the price is 6 * 10 = 60.
    EXPECT_EQ(Field(4, "p1"), QStringLiteral("3*2*2"));
    EXPECT_EQ(Field(4, "p2"), QStringLiteral("Белая"));
    EXPECT_EQ(Number(4, "PPrice"), 60);
    EXPECT_EQ(Field(5, "p1"), QStringLiteral("0*2"));
    EXPECT_EQ(Number(5, "PPrice"), 0);
    EXPECT_EQ(Field(6, "p1"), QString());
    EXPECT_EQ(Field(6, "p2"), QStringLiteral("-"));

    // A type the stage does not calculate only loses its texts.
    EXPECT_EQ(Field(7, "p1"), QString());
    EXPECT_EQ(Field(7, "p3"), QString());
    EXPECT_EQ(Number(7, "PPrice"), 7);

    // The pane item describes the sash holding its pane.
    ASSERT_EQ(additions.Last, 5);
    EXPECT_EQ(Rows(additions).last(), QStringLiteral("Жалюзи_Объект 2x300"));
    EXPECT_EQ(additions.Rows[5].nop, 1);
    EXPECT_EQ(Field(8, "p2"), QStringLiteral("780x1180"));
    EXPECT_EQ(Fixture.Set(QStringLiteral("curkompl")).State(), DataSetState::Browse);
}

// For the entry in PAR3 only the links marked ВСЕГДАСЧИТАТЬ are walked, so 340 gives "Шуруп" but
// not "Лишний". The object in OR_ID is then calculated in full, which brings "Второй" and, through
// its own link, "Лишний".
TEST_F(CalcAdditionalItemsTest, AlwaysCalculatedLinksThenTheItemsObject)
{
    Goods(340, QStringLiteral("Комплект"), 0, QString(), QStringLiteral("Кво,Б,В"));
    Goods(341, QStringLiteral("Шуруп"), 1, QStringLiteral("1"));
    Goods(342, QStringLiteral("Лишний"), 1, QStringLiteral("1"));
    Goods(343, QStringLiteral("Второй"), 1, QStringLiteral("1"));
    Link(340, 340, 341, QStringLiteral("ВСЕГДАСЧИТАТЬ=1"));
    Link(341, 340, 342);
    Link(342, 343, 342);
    // COL 3 without PAR2: the quantity parameter carries the count.
    AddItem({{"TIP", 7}, {"NAME", "Крепёж"}, {"PAR3", 340}, {"OR_ID", 343}, {"COL", 3}});
    // With PAR2 the count is PAR1 x PAR2, and the item's COL multiplies it.
    AddItem({{"TIP", 7}, {"NAME", "Крепёж"}, {"PAR1", 1.5}, {"PAR2", 2}, {"PAR3", 340}, {"COL", 3}});
    Calculate();
    // The first item counts 3 * 2 copies = 6. The second has no OR_ID and so only the marked link:
    // 1.5 * 2 = 3, times COL 3, times 2 copies = 18.
    EXPECT_EQ(Rows(State.AdditionsList),
              (QStringList{"Шуруп 6x1", "Второй 6x1", "Лишний 6x1", "Шуруп 18x1"}));
    EXPECT_EQ(Field(1, "p1"), QStringLiteral("3*2"));
    EXPECT_EQ(Field(1, "p2"), QStringLiteral("Крепёж"));
    EXPECT_EQ(Field(2, "p1"), QStringLiteral("1.5*3*2"));
    // The walk over the marked links changes these three flags for its own duration; left changed,
    // they would alter later calculations.
    EXPECT_FALSE(DMr->Objects.AlwaysCalcOnly);
    EXPECT_TRUE(State.ReportRefusals);
    EXPECT_TRUE(State.ShowCalcWarnings);
    EXPECT_TRUE(Warnings.isEmpty());

    // A walk that raises leaves the flags as they were, and the record too.
    Goods(350, QStringLiteral("Петля"), 1, QStringLiteral("1"));
    // The entry is linked to itself, so the walk can never finish and has to end in an error.
    Link(350, 350, 350, QStringLiteral("ВСЕГДАСЧИТАТЬ=1"));
    // The module in hand was made before entry 350 was added; dropping it makes Calculate() build
    // a new one.
    FDmr.reset();
    AddItem({{"TIP", 7}, {"NAME", "Петля"}, {"PAR3", 350}, {"COL", 1}, {"p1", "old"}});
    EXPECT_THROW(Calculate(), EMathError);
    EXPECT_FALSE(DMr->Objects.AlwaysCalcOnly);
    EXPECT_TRUE(State.ReportRefusals);
    EXPECT_TRUE(State.ShowCalcWarnings);
    EXPECT_EQ(Fixture.Set(QStringLiteral("curkompl")).State(), DataSetState::Browse);
    EXPECT_EQ(Field(3, "p1"), QStringLiteral("old"));
}

// The refusal comes after the rows are written, and they stay in the list: COL 1 in two copies
// gives 2 pieces.
TEST_F(CalcAdditionalItemsTest, AGlassUnitItemAddsItsRowsThenRefuses)
{
    Goods(360, QStringLiteral("Пакет_Объект"), 1, QStringLiteral("1"));
    AddItem({{"TIP", 8}, {"NAME", "Пакет"}, {"PAR1", 700}, {"PAR2", 1100}, {"COL", 1}});
    try {
        Calculate();
        FAIL() << "no refusal";
    } catch (const EMathError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("стеклопакет"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Rows(State.AdditionsList), QStringList{"Пакет_Объект 2x1"});
}

// One copy with 250 pieces would need 250 identifiers, but the list stops at 100; they are counted
// by their commas plus one.
TEST_F(PositionElementIDsTest, AtMostAHundredIdentifiersPerRow)
{
    State.ProductQty = 1;
    Row(1, 250, 1, 0, true);
    AssignPositionElementIDs();
    EXPECT_EQ(State.CalcSpisok.Rows[0].pid.count(QLatin1Char(',')) + 1, 100);
}

} // namespace
