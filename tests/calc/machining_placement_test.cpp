// Machining operations placed on the elements along their sashes and
// cleaned up by pairs, rules and the element's length.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/stages/machining_placement.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Drives PlaceMachiningOperations through a shared CalcState and reads back what is left. Input
// enters at two points: Row fills the machining row list, which reaches elements through the sash
// sides that Side lays along them, while Op writes finished operations straight into OperationsXML
// to exercise the clean-up alone. Element has to register a name before Side or Op can use it
// meaningfully. Results are read from OperationsXML by Xs, from the row list's Last, or from the
// raised error.
class MachiningPlacementTest : public ::testing::Test {
protected:
    MachiningPlacementTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::Elements);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ReportRefusals = true;
    }
    // Calc() hands out state that outlives the test, so whatever a test may have changed is put
    // back here, even after an early exit: the ASSERT in the conflict test can return while
    // AutomationMode is still true. The body runs before the members are destroyed, so the
    // environment and panel are unbound while Fixture still exists.
    ~MachiningPlacementTest() override
    {
        Flags().AutomationMode = false;
        State.CalcElements = ElementRegistry();
        State.ResetAt(CalcResetPoint::Elements);
        State.MachiningRowList.Reset();
        State.LineModel.SetSashCodeByNOS(1, 0);
        State.ReportRefusals = true;
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    // A horizontal element (direction 2) from X 0 to 1000, kind Kind.
    void Element(const QString &Name, int Kind = 1)
    {
        ElementRegistry &r = State.CalcElements;
        r.Names << Name;
        r.Directions << QStringLiteral("2");
        r.GPT.push_back(Kind);
        r.L.push_back(1000);
        ElementBox box;
        box.X2 = 1000;
        r.Box.push_back(box);
        State.OperationElements << Name;
        State.MachiningElementMarks << QString();
    }
    // Sash 1 (type 2) along element Name from 10 to 990.
    void Side(const QString &Name)
    {
        SashSideRecord &side = State.AppendSashSide(Name, 1);
        side.NearDistance = 10;
        side.FarDistance = 990;
        side.NearPoint = {10, 0};
        side.FarPoint = {990, 0};
        side.Direction = 2;
        State.LineModel.SetSashCodeByNOS(1, 2);
    }
    // Last is the index of the last row in use, not the size of Rows, which grows with spare
    // slots. The returned reference holds only until the next call, since that may resize Rows.
    matlist &Row(const char *Prof, double Znach, const char *No = "1", const char *Edizm = "")
    {
        MaterialList &rows = State.MachiningRowList;
        ++rows.Last;
        if (int(rows.Rows.size()) <= rows.Last)
            rows.Rows.resize(size_t(rows.Last + 10));
        matlist &row = rows.Rows[size_t(rows.Last)];
        // The slot may already exist from an earlier resize, so it is set to defaults before the
        // fields are filled.
        row = matlist();
        row.prof = QString::fromUtf8(Prof);
        row.znach = Znach;
        row.nos = 1;
        row.no = QString::fromUtf8(No);
        row.pos = QStringLiteral("0");
        row.pt = QStringLiteral("2");
        row.edizm = QString::fromUtf8(Edizm);
        return row;
    }
    void Op(const QString &Element, int ID, double X, const QString &Name = QStringLiteral("Op"))
    {
        TXMLItem *op = State.OperationsXML.Root()->NamedItem(Element)->New(QStringLiteral("Item"));
        op->NamedItem(QStringLiteral("ID"))->SetAsInteger(ID);
        op->NamedItem(QStringLiteral("Name"))->SetText(Name);
        op->NamedItem(QStringLiteral("X"))->SetAsFloat(X);
    }
    QList<double> Xs(const QString &Element) const
    {
        QList<double> xs;
        TXMLItem *node = State.OperationsXML.Root()->NamedItem(Element);
        for (int i = 0; i < node->SubItemCount(); ++i)
            xs << node->SubItems(i)->NamedItem(QStringLiteral("X"))->AsFloat();
        return xs;
    }
    // G1 and G2 are matched against the ID that Op gives an operation.
    void AddRule(int G1, int G2, int ZMake, int P, int RZone, const QString &Name)
    {
        DataSet &rules = Fixture.Set(QStringLiteral("OMRules"));
        AppendRecord(rules, [&] {
            rules.FieldByName(QStringLiteral("ID"))->SetAsInteger(rules.RecordCount() + 1);
            rules.FieldByName(QStringLiteral("G_ID1"))->SetAsInteger(G1);
            rules.FieldByName(QStringLiteral("G_ID2"))->SetAsInteger(G2);
            rules.FieldByName(QStringLiteral("ZMAKE"))->SetAsInteger(ZMake);
            rules.FieldByName(QStringLiteral("P"))->SetAsInteger(P);
            rules.FieldByName(QStringLiteral("RZONE"))->SetAsInteger(RZone);
            rules.FieldByName(QStringLiteral("Name"))->SetAsString(Name);
        });
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
};

TEST_F(MachiningPlacementTest, OppositeRowsCancelWithinTheTolerance)
{
    // 30 - 29.999995 leaves 0.000005 and still cancels; 30 - 29.9 leaves 0.1 and both rows stay,
    // as do two rows of the same sign. No element is registered, so the row list alone shows the
    // outcome.
    const struct {
        double Second;
        int Left;
    } cases[] = {{-30, 0}, {-29.999995, 0}, {-29.9, 2}, {30, 2}};
    for (const auto &c : cases) {
        State.MachiningRowList.Reset();
        Row("Drill", 30);
        Row("Drill", c.Second);
        PlaceMachiningOperations();
        EXPECT_EQ(State.MachiningRowList.Last + 1, c.Left) << c.Second;
    }
}

TEST_F(MachiningPlacementTest, RowsArePlacedAlongTheSashAndOutsideTheElementDropped)
{
    Element(QStringLiteral("E1"));
    Element(QStringLiteral("E3"), 3);
    Side(QStringLiteral("E1"));
    // Both sides belong to sash 1, so every row is a candidate for both elements, and only the
    // row's no against the element's kind decides: "1" reaches E1, "2" reaches E3, "3" reaches
    // both.
    Side(QStringLiteral("E3"));
    Row("A", 100, "1", "*10"); // 10 + 100 - 10
    Row("B", 200);             // 210
    Row("C", -10);             // at 0: stays
    Row("D", 990);             // at the length: stays
    Row("E", -10.5);           // -0.5
    Row("F", 990.5);           // 1000.5
    Row("G", 300, "2");        // only kind 3
    Row("H", 400, "3");        // every kind
    PlaceMachiningOperations();
    EXPECT_EQ(Xs(QStringLiteral("E1")), (QList<double>{100, 210, 0, 1000, 410}));
    EXPECT_EQ(Xs(QStringLiteral("E3")), (QList<double>{310, 410}));
}

TEST_F(MachiningPlacementTest, MarkedOrUnregisteredElementsTakeNoOperation)
{
    Element(QStringLiteral("E1"));
    State.MachiningElementMarks[0] = QStringLiteral("x");
    Side(QStringLiteral("E1"));
    // Name and mark are added together to keep those lists paired, while the registry gets no
    // entry for the name.
    State.OperationElements << QStringLiteral("Lost");
    State.MachiningElementMarks << QString();
    Row("A", 100);
    // Placing passes the unregistered element; the range step names it.
    try {
        PlaceMachiningOperations();
        ADD_FAILURE() << "no error";
    } catch (const ERangeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Lost")));
    }
    // Without the mark, the row would have landed at 10 + 100 = 110. The error comes after
    // placing, so the empty list is due to the mark.
    EXPECT_TRUE(Xs(QStringLiteral("E1")).isEmpty());
}

TEST_F(MachiningPlacementTest, DuplicatesAndOppositesOnAnElement)
{
    Element(QStringLiteral("E1"));
    Op(QStringLiteral("E1"), 1, 250);
    Op(QStringLiteral("E1"), 1, 250);
    // The name is part of an operation's identity: this one survives as the 300 in the result,
    // while the two named Op at 300 and -300 cancel each other. The pair at 250 merges into one.
    Op(QStringLiteral("E1"), 1, 300, QStringLiteral("Other"));
    Op(QStringLiteral("E1"), 1, 300);
    Op(QStringLiteral("E1"), 1, -300);
    PlaceMachiningOperations();
    EXPECT_EQ(Xs(QStringLiteral("E1")), (QList<double>{250, 300}));
}

TEST_F(MachiningPlacementTest, RuleSplitsAnOperationOutOfTheZone)
{
    Element(QStringLiteral("E1"));
    Op(QStringLiteral("E1"), 1, 100);
    Op(QStringLiteral("E1"), 2, 105);
    AddRule(1, 2, 0, 5, 20, QStringLiteral("Zone"));
    PlaceMachiningOperations();
    // The first operation stays at 100. The one at 105 is replaced by two, 25 to either side of
    // 100, which equals P 5 plus RZONE 20.
    EXPECT_EQ(Xs(QStringLiteral("E1")), (QList<double>{100, 75, 125}));
}

TEST_F(MachiningPlacementTest, ConflictRuleRaisesItsNameOrIsRecorded)
{
    Element(QStringLiteral("E1"));
    Op(QStringLiteral("E1"), 1, 100);
    Op(QStringLiteral("E1"), 2, 105);
    AddRule(1, 2, 2, 5, 20, QStringLiteral("Петли слишком близко"));
    // Set beforehand so that the check after the error proves the call cleared it.
    State.CalcValid = true;
    try {
        PlaceMachiningOperations();
        ADD_FAILURE() << "no conflict";
    } catch (const EMathError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Петли слишком близко"));
    }
    EXPECT_FALSE(State.CalcValid);

    // The operations survive the raised error, so the same conflict is met again; in automation
    // mode it becomes a message instead of an error.
    Flags().AutomationMode = true;
    EXPECT_NO_THROW(PlaceMachiningOperations());
    TXMLItem *messages = State.CalcMessageList.Root();
    ASSERT_GT(messages->SubItemCount(), 0);
    EXPECT_EQ(messages->SubItems(messages->SubItemCount() - 1)->NamedItem(QStringLiteral("NAME"))->Text(),
              QStringLiteral("Петли слишком близко"));
    // Automation is switched off again so that the silence of the next call comes from
    // ReportRefusals alone. Both operations keep their places.
    Flags().AutomationMode = false;
    State.ReportRefusals = false;
    EXPECT_NO_THROW(PlaceMachiningOperations());
    EXPECT_EQ(Xs(QStringLiteral("E1")), (QList<double>{100, 105}));
}

TEST_F(MachiningPlacementTest, BadInputIsNamed)
{
    Element(QStringLiteral("E1"));
    Side(QStringLiteral("E1"));
    const std::pair<const char *, QString matlist::*> fields[] = {
        {"no", &matlist::no}, {"pos", &matlist::pos}, {"pt", &matlist::pt}};
    for (const auto &[field, member] : fields) {
        State.MachiningRowList.Reset();
        // One field at a time is made non-numeric, and the message has to name that field.
        Row("A", 100).*member = QStringLiteral("x");
        try {
            PlaceMachiningOperations();
            ADD_FAILURE() << field;
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(field))) << field;
        }
    }
    // Removes the last unreadable row, which would otherwise raise the conversion error again.
    State.MachiningRowList.Reset();
    // The bound is inclusive: 1001 operations at distinct positions from 0 to the element's
    // length, so none is merged as a duplicate.
    for (int i = 0; i <= 1000; ++i)
        Op(QStringLiteral("E1"), 1, i);
    Op(QStringLiteral("E1"), 2, 5000);
    AddRule(1, 2, 1, 0, 0, QStringLiteral("Many"));
    try {
        PlaceMachiningOperations();
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Many")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("E1")));
    }
}

} // namespace
