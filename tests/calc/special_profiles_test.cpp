// Special profiles on the base window: a connecting line of level 0, the
// profiles of a frame edge's slots, the special-profile items and their
// check against the system's special profiles.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/stages/special_profiles.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how the special-profile stage turns connecting lines, frame-edge slots and curkompl items
// into lengths, cut angles and rows. The tests write a profile into the model's XML and call
// CalcSpecialProfiles, with false for the preparing run and true for the final one. Both runs
// rebuild the SProfiles entries of the calculation document, while the final run also appends to
// the Profiles rows. Lines and edges reach their values through a ConfigID that names a record in
// PParams, so both sides have to be set.
TXMLItem *Child(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QString::fromUtf8(Name));
}

double Number(TXMLItem *Item, const char *Name)
{
    return Child(Item, Name)->AsFloat();
}

// A test starts from base_window with a fixed element prefix and cell text, so that names such as
// 1_5 and the CELLS value can be predicted. The state is shared between tests, hence the same
// resets in the constructor and the destructor.
class SpecialProfilesTest : public ::testing::Test {
protected:
    SpecialProfilesTest()
    {
        State.Reset();
        for (const CalcResetPoint point : {CalcResetPoint::GlobalVariables, CalcResetPoint::CalculationDocument,
                                           CalcResetPoint::ProfileRows, CalcResetPoint::Registry})
            State.ResetAt(point);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ProductQty = 1;
        State.ElementNamePrefix = QStringLiteral("1_");
        State.RCells[-1] = QStringLiteral("(R1)");
        FImage = Fixture.RaiseModel(QStringLiteral("base_window"));
        State.ProductImage = FImage.get();
    }
    ~SpecialProfilesTest() override
    {
        // The borrowed image pointer has to go before FImage is freed, which happens once this
        // body ends. The counter and prefix are put back by hand so that element names of one test
        // do not carry into the next.
        State.ProductImage = nullptr;
        State.ElementCounter = 0;
        State.ElementNamePrefix.clear();
        for (const CalcResetPoint point : {CalcResetPoint::GlobalVariables, CalcResetPoint::CalculationDocument,
                                           CalcResetPoint::ProfileRows, CalcResetPoint::Registry})
            State.ResetAt(point);
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    // A record of PParams under a new configuration ID.
    TXMLItem *NewRecord(int ConfigID)
    {
        // NamedItem creates the record on first use and finds it afterwards, so a test may call
        // this again with the same ID to change one value and keep the rest.
        TXMLItem *record = FImage->PParams()->NamedItem(QStringLiteral("C") + QString::number(ConfigID));
        Child(record, "ConfigID")->SetAsInteger(ConfigID);
        return record;
    }
    // A straight connecting line of level 0 from (0, 700) to (Length, 700)
    // with WP 10 and AddSize 5.
    TXMLItem *ConnectingLine(double Length)
    {
        TXMLItem *line = Child(FImage->LevelItem(0), "Lines")->New(QStringLiteral("Item"));
        Child(line, "X1")->SetAsFloat(0);
        Child(line, "Y1")->SetAsFloat(700);
        Child(line, "X2")->SetAsFloat(Length);
        Child(line, "Y2")->SetAsFloat(700);
        Child(line, "R")->SetAsFloat(0);
        // The ID on the line and the one on the record must agree, because the name, WP and
        // AddSize stand in the record and not on the line.
        Child(line, "ConfigID")->SetAsInteger(900);
        TXMLItem *record = NewRecord(900);
        Child(record, "Name")->SetText(QStringLiteral("SP30"));
        Child(record, "WP")->SetAsFloat(10);
        Child(record, "AddSize")->SetAsFloat(5);
        return line;
    }
    // Slot S1 of the first frame edge, under a record of its own.
    TXMLItem *EdgeSlot()
    {
        // An edge is addressed by the vertex it starts from, so item 0 stands for the edge from
        // vertex 0 to vertex 1. Repeated calls reuse the same vertex, record and slot and leave no
        // second profile.
        TXMLItem *vertex = Frame()->SubItems(0);
        Child(vertex, "ConfigID")->SetAsInteger(901);
        TXMLItem *slot = Child(NewRecord(901), "S1");
        slot->SetText(QStringLiteral("SP30"));
        Child(slot, "WWW")->SetAsFloat(30);
        Child(slot, "WP")->SetAsFloat(20);
        return slot;
    }
    TXMLItem *Frame() { return Child(FImage->LevelItem(1), "Conturs")->SubItems(0); }
    double FirstEdgeLength()
    {
        TXMLItem *a = Frame()->SubItems(0), *b = Frame()->SubItems(1);
        return std::hypot(Number(a, "X") - Number(b, "X"), Number(a, "Y") - Number(b, "Y"));
    }
    TXMLItem *Entries() { return Child(State.CalcXML.Root(), "SProfiles"); }
    TXMLItem *Rows() { return Child(State.ProfileRowsDoc.Root(), "Profiles"); }
    // PAR1 comes back as the entry's length and PAR2 as its LType. CheckSpecProfiles also uses
    // PAR2 as the ID to search by.
    void AddItem(const QString &Name, double Par2, const QString &Mat)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        items.Append();
        items.FieldByName(QStringLiteral("TIP"))->SetAsInteger(12);
        items.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
        items.FieldByName(QStringLiteral("PAR1"))->SetValue(900.0);
        items.FieldByName(QStringLiteral("PAR2"))->SetValue(Par2);
        items.FieldByName(QStringLiteral("Par4"))->SetValue(-1.0);
        items.FieldByName(QStringLiteral("MAT"))->SetAsString(Mat);
        items.Post();
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
    std::unique_ptr<TZkImage> FImage;
};

TEST_F(SpecialProfilesTest, ConnectingLineLength)
{
    // The drawn 1500 + WP 10 + AddSize 5 gives 1515 with square cuts. A FixSize of 2000 replaces
    // the whole sum, allowances included. A ResultL0 item replaces only the drawn length, so 1600
    // + 15 = 1615, and brings its own cut angles.
    const struct {
        double FixSize;
        double Longer; // a ResultL0 length, 0 for none
        double L;
        double A1, A2;
    } cases[] = {{0, 0, 1515, 90, 90}, {2000, 0, 2000, 90, 90}, {0, 1600, 1615, 45, 60}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.L);
        Child(FImage->LevelItem(0), "Lines")->Clear();
        Child(FImage->LevelItem(0), "ResultL0")->Clear();
        ConnectingLine(1500);
        // The record survives the clearing of Lines, so a 0 has to be written as well; otherwise
        // the 2000 of the second case would carry into the third.
        Child(NewRecord(900), "FixSize")->SetAsFloat(c.FixSize);
        if (c.Longer > 0) {
            TXMLItem *result = Child(FImage->LevelItem(0), "ResultL0")->New(QStringLiteral("Item"));
            Child(result, "Index")->SetAsInteger(0);
            Child(result, "L")->SetAsFloat(c.Longer);
            Child(result, "A1")->SetAsFloat(45);
            Child(result, "A2")->SetAsFloat(60);
        }
        // A final run adds to the rows but starts the entries anew, so only the rows are emptied
        // here and the entry count below is still 1.
        Rows()->Clear();
        CalcSpecialProfiles(true);
        ASSERT_EQ(Rows()->Count(), 1);
        TXMLItem *row = Rows()->SubItems(0);
        EXPECT_EQ(Child(row, "Name")->Text(), QStringLiteral("SP30"));
        EXPECT_EQ(Child(row, "Type")->Text(), QStringLiteral("-"));
        EXPECT_EQ(Number(row, "L"), c.L);
        EXPECT_EQ(Number(row, "A1"), c.A1);
        EXPECT_EQ(Number(row, "A2"), c.A2);
        EXPECT_EQ(Child(row, "CELLS")->Text(), QStringLiteral("(R1)"));
        ASSERT_EQ(Entries()->Count(), 1);
        EXPECT_EQ(Number(Entries()->SubItems(0), "L"), c.L);
    }
}

// A connecting line along the first frame edge gains, at its start, the
// width of the profile on the edge before it.
TEST_F(SpecialProfilesTest, CornerProfileLengthensAConnectingLine)
{
    // The zero length does not last: both ends are overwritten with the text of the frame's
    // vertices, so line and edge coincide without a number conversion in between.
    TXMLItem *line = ConnectingLine(0);
    TXMLItem *from = Frame()->SubItems(0), *to = Frame()->SubItems(1);
    for (const auto &[end, vertex] : {std::pair{"1", from}, {"2", to}}) {
        line->NamedItem(QStringLiteral("X") + QLatin1String(end))->SetText(Child(vertex, "X")->Text());
        line->NamedItem(QStringLiteral("Y") + QLatin1String(end))->SetText(Child(vertex, "Y")->Text());
    }
    Child(from, "LI_0")->SetAsInteger(1);
    Child(FImage->LevelItem(0), "RConturLines")->New(QStringLiteral("Item"))->SetAsInteger(0);
    // The contour is closed, so the edge before the first one starts at the last vertex.
    TXMLItem *before = Frame()->SubItems(Frame()->Count() - 1);
    Child(before, "ConfigID")->SetAsInteger(902);
    TXMLItem *slot = Child(NewRecord(902), "S1");
    slot->SetText(QStringLiteral("SP30"));
    Child(slot, "WWW")->SetAsFloat(30);
    CalcSpecialProfiles(true);
    // The profile on the neighbouring edge may add a row of its own, so the count is only a lower
    // bound; the connecting line's row is the first.
    ASSERT_GE(Rows()->Count(), 1);
    EXPECT_NEAR(Number(Rows()->SubItems(0), "L"), 5 + 10 + FirstEdgeLength() + 30, 1e-9);
}

// The preparing run only lists the profiles under the current element
// number; the final run numbers, registers and writes them.
TEST_F(SpecialProfilesTest, PreparingRunLeavesTheElementsAlone)
{
    ConnectingLine(1500);
    State.ElementCounter = 4;
    CalcSpecialProfiles(false);
    EXPECT_EQ(State.ElementCounter, 4);
    EXPECT_EQ(Rows()->Count(), 0);
    EXPECT_TRUE(State.CalcElements.Names.isEmpty());
    ASSERT_EQ(Entries()->Count(), 1);
    EXPECT_EQ(Child(Entries()->SubItems(0), "IDS")->Text(), QStringLiteral("1_4"));

    // The final run raises the counter from 4 to 5 before it builds the name, so the entry listed
    // as 1_4 is replaced by 1_5 and not joined by it.
    CalcSpecialProfiles(true);
    EXPECT_EQ(State.ElementCounter, 5);
    EXPECT_EQ(Rows()->Count(), 1);
    EXPECT_EQ(State.CalcElements.Names, QStringList{QStringLiteral("1_5")});
    ASSERT_EQ(Entries()->Count(), 1);
    EXPECT_EQ(Child(Entries()->SubItems(0), "IDS")->Text(), QStringLiteral("1_5"));
}

TEST_F(SpecialProfilesTest, EdgeSlotLength)
{
    const double edge = FirstEdgeLength();
    // MType 0 gives WP 20 + edge + SLA 7 with square cuts. MType 3 cuts both ends at 45 degrees
    // and adds the slot width of 30 twice. With SL at 800 the edge length drops out: 780 + 7 =
    // 787, cut at 90 degrees even for MType 3.
    const struct {
        int MType;
        double SL;
        double L;
        double A;
    } cases[] = {{0, 0, 20 + edge + 7, 90}, {3, 0, 20 + edge + 2 * 30 + 7, 45}, {3, 800, 780 + 7, 90}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.MType << " " << c.SL);
        TXMLItem *slot = EdgeSlot();
        Child(slot, "MType")->SetAsInteger(c.MType);
        Child(NewRecord(901), "SL")->SetAsFloat(c.SL);
        Child(NewRecord(901), "SLA")->SetAsFloat(7);
        Rows()->Clear();
        CalcSpecialProfiles(true);
        ASSERT_EQ(Rows()->Count(), 1);
        TXMLItem *row = Rows()->SubItems(0);
        EXPECT_EQ(Child(row, "Name")->Text(), QStringLiteral("SP30"));
        // The tolerance of 0.05 leaves room for a row length rounded to one decimal, while the
        // entry checked further down must match the full value to 1e-9.
        EXPECT_NEAR(Number(row, "L"), c.L, 0.05);
        EXPECT_NEAR(Number(row, "A1"), c.A, 1e-9);
        EXPECT_NEAR(Number(row, "A2"), c.A, 1e-9);
        EXPECT_EQ(Number(row, "NOR"), 1);
        TXMLItem *entry = Entries()->SubItems(0);
        EXPECT_EQ(Child(entry, "Name")->Text(), QStringLiteral("SP30"));
        EXPECT_NEAR(Number(entry, "L"), c.L, 1e-9);
    }
}

TEST_F(SpecialProfilesTest, HiddenPricesGiveEveryRowDiscountGroupZero)
{
    // For an edge profile RGroup sits on the slot, for a connecting line on the record. The value
    // -6 yields RedID 4 while setting 40 is off; once it is on, both rows get 0.
    Child(EdgeSlot(), "RGroup")->SetAsInteger(-6);
    ConnectingLine(1500);
    Child(NewRecord(900), "RGroup")->SetAsInteger(-6);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        Fixture.Settings().Set(QStringLiteral("Flag"), 40, hidden);
        Rows()->Clear();
        CalcSpecialProfiles(true);
        ASSERT_EQ(Rows()->Count(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Number(Rows()->SubItems(i), "RedID"), hidden ? 0 : 4);
    }
}

TEST_F(SpecialProfilesTest, LevellingByAlignmentModeRefusesNamingTheProfile)
{
    TXMLItem *line = ConnectingLine(1500);
    // Alignment type 1 with mode 2 and a WR of 15 brings on the refusal, and does so already in
    // the preparing run. The fixed text opens RawMessage, and the profile's name is looked for in
    // Message.
    Child(line, "AlType")->SetAsInteger(1);
    Child(line, "AlMode")->SetAsInteger(2);
    Child(NewRecord(900), "WR")->SetAsFloat(15);
    try {
        CalcSpecialProfiles(false);
        FAIL() << "the levelling by alignment mode was accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.RawMessage().startsWith(QStringLiteral("В конструкции используется старый механизм уравнивания! "
                                                             "Необходимо уравнять спец.профиля заново!")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SP30")));
    }
}

TEST_F(SpecialProfilesTest, ItemsJoinTheListSortedByKind)
{
    // The item is added before the line is drawn and still comes second in the list, so the order
    // does not follow creation.
    AddItem(QStringLiteral("SP30"), 1, QString());
    ConnectingLine(1500);
    CalcSpecialProfiles(false);
    ASSERT_EQ(Entries()->Count(), 2);
    TXMLItem *item = Entries()->SubItems(1);
    EXPECT_TRUE(Child(item, "FromKompl")->AsBoolean());
    EXPECT_EQ(Number(item, "L"), 900);
    EXPECT_EQ(Number(item, "LType"), 1);
    EXPECT_EQ(Number(item, "Index"), 1);
    EXPECT_FALSE(Child(Entries()->SubItems(0), "FromKompl")->AsBoolean());
}

// An item finds its special profile by name, by ID or by description and
// takes the record's values; a missing one is reported only when asked.
TEST_F(SpecialProfilesTest, CheckFindsTheItemsProfile)
{
    // SP30 matches by name. With an unknown name, PAR2 = 1 matches by ID and p_SP30 by
    // description, while PAR2 = 5 with x matches nothing.
    const struct {
        const char *Name;
        double Par2;
        const char *Mat;
        bool Found;
    } cases[] = {{"SP30", 0, "", true}, {"gone", 1, "", true}, {"gone", 0, "p_SP30", true}, {"gone", 5, "x", false}};
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool report : {false, true}) {
            items.First();
            // Delete makes the following record current, so the loop empties the set without
            // calling Next.
            while (!items.Eof())
                items.Delete();
            State.CalcMessageList.Root()->Clear();
            AddItem(QString::fromUtf8(c.Name), c.Par2, QString::fromUtf8(c.Mat));
            CheckSpecProfiles(report);
            items.First();
            EXPECT_EQ(items.FieldByName(QStringLiteral("OName"))->AsString(),
                      c.Found ? QStringLiteral("Спецпрофиль 30") : QString());
            EXPECT_EQ(items.FieldByName(QStringLiteral("OR_ID"))->AsInteger(), c.Found ? 9 : 0);
            EXPECT_EQ(State.CalcMessageList.Root()->Count(), !c.Found && report ? 1 : 0);
        }
    }
}

} // namespace
