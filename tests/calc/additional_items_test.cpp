// Additional items: the size additions and the element identifiers of
// numbered positions.

#include "calc_fixture.h"

#include "calc/additional_items.h"
#include "calc/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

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

class PositionElementIDsTest : public ::testing::Test {
protected:
    PositionElementIDsTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.ProductQty = 2;
        State.ElementNamePrefix = QStringLiteral("A_");
        State.ElementCounter = 5;
        Param("ФР", 0);
        Param("Площадь", 1.68);
    }
    ~PositionElementIDsTest() override
    {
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
        State.CalcXML.Root()
            ->NamedItem(QStringLiteral("Params"))
            ->NamedItem(QString::fromUtf8(Name))
            ->NamedItem(QStringLiteral("Value"))
            ->SetAsFloat(Value);
    }
    void Item(int No, int Npos, int Nposf)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(items, [&] {
            items.FieldByName(QStringLiteral("NO"))->SetAsInteger(No);
            items.FieldByName(QStringLiteral("NPOS"))->SetAsInteger(Npos);
            items.FieldByName(QStringLiteral("NPOSF"))->SetAsInteger(Nposf);
        });
    }
    matlist &Row(double MatType, int Qty, double Znach, int Nok = 0, bool Npos = false)
    {
        MaterialList &list = State.CalcSpisok;
        GrowForIndex(list.Rows, ++list.Last);
        matlist &row = list.Rows[size_t(list.Last)];
        row = matlist{};
        row.mat_type = MatType;
        row.qty = Qty;
        row.znach = Znach;
        row.nok = Nok;
        row.npos = Npos;
        return row;
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
};

TEST_F(PositionElementIDsTest, OneIdentifierPerPieceForEachCopy)
{
    Row(1, 7, 1, 0, true);                        // 7 pieces in 2 copies: 3
    Row(1000, 2, 1250, 0, true);                  // a length: one per copy
    Row(1, 4, 1, 0, true).pid = QStringLiteral("X_1"); // has its own
    Row(1, 4, 1);                                 // not a numbered position
    AssignPositionElementIDs();
    const matlist *rows = State.CalcSpisok.Rows.data();
    EXPECT_EQ(rows[0].pid, QStringLiteral("A_6, A_6, A_7, A_7, A_8, A_8"));
    EXPECT_EQ(rows[0].numconstrs, QStringLiteral("1, 2, 1, 2, 1, 2"));
    EXPECT_EQ(rows[1].pid, QStringLiteral("A_9, A_9, A_A, A_A"));
    EXPECT_EQ(rows[2].pid, QStringLiteral("X_1"));
    EXPECT_TRUE(rows[3].pid.isEmpty());
    EXPECT_EQ(State.ElementCounter, 10);
}

TEST_F(PositionElementIDsTest, ItemsMarkTheirRows)
{
    Item(1, 1, 0);
    Item(2, 0, 1); // numbered only in a product without frame or area
    Row(0, 1, 1, 1);
    Row(0, 1, 1, 2);
    Row(1, 1, 1, 1); // a piece row is not marked by its item
    AssignPositionElementIDs();
    const matlist *rows = State.CalcSpisok.Rows.data();
    EXPECT_TRUE(rows[0].npos);
    EXPECT_EQ(rows[0].pid, QStringLiteral("A_6, A_6, A_7, A_7"));
    EXPECT_FALSE(rows[1].npos);
    EXPECT_FALSE(rows[2].npos);

    Param("ФР", 1);
    AssignPositionElementIDs();
    EXPECT_TRUE(rows[1].npos);
    EXPECT_EQ(rows[1].pid, QStringLiteral("A_8, A_8, A_9, A_9"));
    EXPECT_EQ(rows[0].pid, QStringLiteral("A_6, A_6, A_7, A_7"));
}

TEST_F(PositionElementIDsTest, ItemElementsAndNetCells)
{
    ItemNumbering first = NumberItemElements(5, 1, 0);
    EXPECT_EQ(first.pid, QStringLiteral("A_6, A_6"));
    EXPECT_EQ(first.cells, QStringLiteral("(M1), (M2)"));
    State.ColMS += 1;
    const ItemNumbering second = NumberItemElements(5, 1, 0);
    EXPECT_EQ(second.cells, QStringLiteral("(M3), (M4)"));
    TXMLItem *cells = State.CellCounts.Root()->NamedItem(QStringLiteral("M"));
    EXPECT_EQ(cells->NamedItem(QStringLiteral("3"))->NamedItem(QStringLiteral("Q"))->AsInteger(), 1);
    EXPECT_EQ(cells->NamedItem(QStringLiteral("4"))->NamedItem(QStringLiteral("Q"))->AsInteger(), 2);

    const ItemNumbering none = NumberItemElements(5, 0, 0);
    EXPECT_TRUE(none.pid.isEmpty());
    EXPECT_TRUE(none.cells.isEmpty());
    EXPECT_TRUE(NumberItemElements(3, 2, 0).pid.isEmpty());

    const ItemNumbering profile = NumberItemElements(12, 1, 1250.4);
    EXPECT_EQ(profile.pid, QStringLiteral("A_8, A_8"));
    EXPECT_TRUE(profile.cells.isEmpty());
    ASSERT_EQ(State.CalcElements.Names, QStringList{QStringLiteral("A_8")});
    EXPECT_EQ(State.CalcElements.L[0], 1250);
}

class PaneItemSizesTest : public PositionElementIDsTest {
protected:
    PaneItemSizesTest()
    {
        State.PaneCount = 1;
        TPaneSize &pane = State.CalcPanes[1];
        pane = TPaneSize();
        pane.w = 780;
        pane.h = 1180;
        pane.nor = 1;
        pane.nos = 2;
        pane.R2 = true;
    }
    // The one record of curkompl, made or rewritten; type 9 unless Fields say.
    DataSet &Item(const QVariantMap &Fields)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        if (items.RecordCount() == 0)
            items.Append();
        else
            items.Edit();
        items.FieldByName(QStringLiteral("TIP"))->SetAsInteger(9);
        items.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Жалюзи"));
        for (auto it = Fields.begin(); it != Fields.end(); ++it)
            items.FieldByName(it.key())->SetValue(it.value());
        items.Post();
        return items;
    }
};

TEST_F(PaneItemSizesTest, SizesFromThePaneOrGiven)
{
    PaneItemSizes sizes = ReadPaneItemSizes(
        Item({{"PAR1", 1}, {"SKSSIZE", QStringLiteral("1525")}, {"UP2", 5}, {"UP3", 10}, {"UP4", 20}}));
    // The edge on a profile (R2) takes no UP3; the other gets UP4.
    EXPECT_EQ(sizes.NetH, 25 + 1180 + 20);
    EXPECT_EQ(sizes.NetW, 15 + 780);
    EXPECT_EQ(sizes.Plain, (QStringList{"1200", "780", "1225", "795", "0"}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("795x1225"));
    EXPECT_EQ(sizes.p1, QStringLiteral("0.974"));
    EXPECT_EQ(sizes.NOR, 1);
    EXPECT_EQ(sizes.Sash, 2); // the sash holding the pane

    State.CalcPanes[1].InS = true;
    EXPECT_EQ(ReadPaneItemSizes(Item({})).NetH, 25 + 1180 + 5);

    // Given sizes bind the item to no pane; its pane number is not checked.
    sizes = ReadPaneItemSizes(Item({{"PAR1", 5}, {"PAR2", 700}, {"PAR3", 1100}}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("700x1100"));
    EXPECT_EQ(sizes.p1, QStringLiteral("0.77"));
    EXPECT_EQ(sizes.Sash, 0);
    EXPECT_EQ(sizes.NOR, 0);
    EXPECT_EQ(sizes.Plain, (QStringList{"1100", "700", "1100", "700", "0"}));
}

TEST_F(PaneItemSizesTest, PaneNumberAboveThePanesRaisesNamingTheItem)
{
    try {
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
    SashItemSizesTest()
    {
        State.BindPanel(&Fixture.Panel());
        Fixture.Panel().State().otsvsh = 5;
        DataSet &systems = Fixture.Set(QStringLiteral("profsys"));
        systems.Edit();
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

    sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"PAR2", 700}, {"PAR3", 1100}}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("700x1100"));
    EXPECT_EQ(sizes.p1, QStringLiteral("0.77"));
    sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"UP1", 1}, {"SKSSIZE", QStringLiteral("1525")}}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("715x1125"));

    // The additions' formulas, the profile system's ID in place of [PSID].
    sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"PAR2", 0}, {"UP1", 0}, {"SKSSIZE", QString()}, {"CSH", "2*3"}, {"CSW", "[psid]*0+4"}}));
    EXPECT_EQ(sizes.SizeText, QStringLiteral("784x1186"));
}

TEST_F(SashItemSizesTest, NetAtAShtulpSpansBothSashes)
{
    State.SashTable[1].Shtulp = 1;
    State.SashTable[1].Partner = 2;
    const SashItemSizes sizes = ReadSashItemSizes(Item({{"TIP", 5}, {"PAR1", 1}}));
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
    State.SashTable[1].OpeningType = 11;
    const Case cases[] = {
        {"non-rectangular net", {{"TIP", 5}, {"PAR1", 1}}, "непрямоугольную"},
        {"no sash and no sizes", {{"TIP", 3}, {"PAR1", 7}}, "Ошибка расчета коплектующих"},
        {"formula that does not evaluate", {{"TIP", 3}, {"PAR1", 2}, {"CSH", "2*"}}, "Жалюзи"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadSashItemSizes(Item(c.fields));
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.text))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Жалюзи")));
        }
    }
    // UN90 allows the net.
    EXPECT_NO_THROW(ReadSashItemSizes(Item({{"TIP", 5}, {"PAR1", 1}, {"UN90", 1}, {"CSH", QString()}})));
}

TEST_F(PositionElementIDsTest, AtMostAHundredIdentifiersPerRow)
{
    State.ProductQty = 1;
    Row(1, 250, 1, 0, true);
    AssignPositionElementIDs();
    EXPECT_EQ(State.CalcSpisok.Rows[0].pid.count(QLatin1Char(',')) + 1, 100);
}

} // namespace
