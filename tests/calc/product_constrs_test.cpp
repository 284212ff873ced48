// The product's constructions from the fixture's models, the merge of global
// profile parameters, the element registry and the weld groups.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/product/calc_variables.h"
#include "calc/product/product_constrs.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Runs the product's construction pass on the process-wide CalcState and reads the results back
// from it. Calculate raises a stored fixture model and CalculateDrawn builds one from boxes,
// imposts and codes; both then point State at the image and call CalcProductConstrs. Tests that
// need no full pass call the registry, weld, contour and joint functions directly. State is shared
// with the other tests of the process, so whatever a test writes there has to be undone in the
// destructor or by the test itself.
class ProductConstrsTest : public ::testing::Test {
protected:
    // The reset comes before the two bindings, so the environment and the panel are attached to a
    // state that carries nothing from the preceding test.
    ProductConstrsTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
    }
    // The body runs before the members are destroyed, so State lets go of the image, the
    // environment and the panel while FImage and Fixture still exist. The containers that these
    // tests fill are emptied one by one ahead of the closing Reset.
    ~ProductConstrsTest() override
    {
        // State holds a bare pointer; the image itself belongs to FImage.
        State.ProductImage = nullptr;
        State.CalcXML.Clear();
        State.CalcRootVars[1].clear();
        State.CalcElements = ElementRegistry();
        State.ElementProps.Clear();
        State.ProfilePieces.clear();
        State.ProfilePieceCount = 0;
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    void Calculate(const char *Model)
    {
        // Assigning FImage frees the image of an earlier call, so State.ProductImage has to be
        // pointed at the new one before the calculation reads it. A test may therefore call this
        // repeatedly, but must not keep pointers into the old model.
        FImage = Fixture.RaiseModel(QString::fromUtf8(Model));
        State.ProductImage = FImage.get();
        CalcProductConstrs();
    }

    // A model drawn here: outlines of level 0 as (x1, y1, x2, y2) boxes,
    // vertical imposts at the given X across the first box, the sash codes of
    // level 2; raised with the fixture's Config.
    void CalculateDrawn(const QList<QList<double>> &Boxes, const QList<double> &Imposts, const QList<int> &Codes)
    {
        FImage = std::make_unique<TZkImage>();
        TXMLItem *outlines = FImage->LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
        for (const QList<double> &b : Boxes) {
            TXMLItem *outline = outlines->New(QStringLiteral("Item"));
            // The corners run (x1, y2), (x2, y2), (x2, y1), (x1, y1). The box {0, 0, 1200, 1400}
            // thus starts at (0, 1400) and ends at (0, 0).
            for (const auto &[x, y] : {std::pair{b[0], b[3]}, {b[2], b[3]}, {b[2], b[1]}, {b[0], b[1]}}) {
                TXMLItem *vertex = outline->New(QStringLiteral("Item"));
                vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
                vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
                vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(0);
            }
        }
        TXMLItem *lines = FImage->LevelItem(1)->NamedItem(QStringLiteral("Lines"));
        for (const double x : Imposts) {
            TXMLItem *line = lines->New(QStringLiteral("Item"));
            // Imposts run from Y 0 to the first box's y2, so that box has to start at Y 0 and must
            // exist whenever an impost is given.
            const double y2 = Boxes[0][3];
            // The end points are stored twice, as X1, Y1, X2, Y2 and again as XN, YN, XK, YK, with
            // the same values in both sets.
            for (const auto &[name, value] : {std::pair{"X1", x}, {"Y1", 0.0}, {"X2", x}, {"Y2", y2}, {"XN", x},
                                              {"YN", 0.0}, {"XK", x}, {"YK", y2}, {"R", 0.0}, {"LType", 0.0}})
                line->NamedItem(QLatin1String(name))->SetAsFloat(value);
        }
        // Codes are named by their position: {0, 9, 1} becomes S0 = 0, S1 = 9 and S2 = 1. An empty
        // list leaves the item without codes.
        TXMLItem *codes = FImage->LevelItem(2)->NamedItem(QStringLiteral("SashCodes"));
        for (int i = 0; i < Codes.size(); ++i)
            codes->NamedItem(QLatin1Char('S') + QString::number(i))->SetAsInteger(Codes[i]);
        FImage->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Fixture.Config());
        FImage->SetLevel(9);
        State.ProductImage = FImage.get();
        CalcProductConstrs();
    }

    // Members are destroyed in reverse order, so the image goes first and the fixture, which State
    // was bound to, goes last. State is a reference to the shared object and not a copy.
    CalcFixture Fixture;
    CalcState &State = Calc();
    std::unique_ptr<TZkImage> FImage;
};

TEST_F(ProductConstrsTest, ConstructionsOfTheFixtureModels)
{
    // Scheme joins the fields' codes from left to right, two decimal digits to a field, and a
    // fixed field counts as 16. The impost window has a fixed field and a sash of code 1, so 16 *
    // 100 + 1 = 1601; the shtulp window has codes 1 and 2, so 1 * 100 + 2 = 102.
    struct Case {
        const char *Model;
        double Scheme;
        int Sashes, FixedFields, Imposts, Shtulps, TurnSashes;
    } cases[] = {
        {"base_window", 1, 1, 0, 0, 0, 1},
        {"impost_window", 1601, 1, 1, 1, 0, 1},
        {"shtulp_window", 102, 2, 0, 0, 1, 2},
        {"bars_window", 16, 0, 1, 0, 0, 0},
    };
    // No reset stands between the models, so a count of 1 and an area of 1.2 * 1.4 = 1.68 on each
    // pass also show that the calculation starts its totals afresh instead of adding to the last
    // model's.
    for (const Case &c : cases) {
        Calculate(c.Model);
        ASSERT_EQ(State.ConstrCount, 1) << c.Model;
        // Constructions are numbered from 1 in ConstrTable, and NOR in the document uses the same
        // numbers, while SubItems counts from 0.
        const ConstrRecord &r = State.ConstrTable[1];
        EXPECT_EQ(r.Scheme, c.Scheme) << c.Model;
        EXPECT_EQ(r.Sashes, c.Sashes) << c.Model;
        EXPECT_EQ(r.FixedFields, c.FixedFields) << c.Model;
        EXPECT_EQ(r.Imposts, c.Imposts) << c.Model;
        EXPECT_EQ(r.Shtulps, c.Shtulps) << c.Model;
        EXPECT_EQ(r.TurnSashes, c.TurnSashes) << c.Model;
        EXPECT_EQ(r.W, 1200);
        EXPECT_EQ(r.H, 1400);
        EXPECT_EQ(r.FrameBlanks, 4);
        EXPECT_EQ(State.SizeCaption, QStringLiteral("1200x1400"));
        EXPECT_DOUBLE_EQ(State.TotalArea, 1.68) << c.Model;
    }
    // The document is read after the loop, so it describes the last model, bars_window.
    TXMLItem *constr = State.CalcXML.Root()->NamedItem(QStringLiteral("CONSTRS"))->SubItems(0);
    EXPECT_EQ(constr->Name(), QStringLiteral("CONSTR"));
    EXPECT_EQ(constr->NamedItem(QStringLiteral("NOR"))->Text(), QStringLiteral("1"));
    EXPECT_EQ(constr->NamedItem(QStringLiteral("W"))->Text(), QStringLiteral("1200"));
}

TEST_F(ProductConstrsTest, BaseWindowConstructionLines)
{
    Calculate("base_window");
    AddConstrVariables(1, 1);
    QStringList lines = State.CalcRootVars[1];
    for (QString &line : lines)
        line = line.section(QLatin1Char('='), 1);
    // W, H, the sash's box, 1.68 m², code 1, a rectangle, no panes counted
    // yet, one turn sash of four blanks in a frame of four.
    EXPECT_EQ(lines.join(QLatin1Char(' ')),
              QStringLiteral("1200 1400 %1 %2 1.68 1 1 0 0 0 0 1 0 1 0 0 0 0 0 0 0 0 4 4")
                  .arg(State.ConstrTable[1].SashMaxW)
                  .arg(State.ConstrTable[1].SashMaxH));
    // The expected text above takes the sash box from the record itself and would match any size.
    // These bounds pin the width separately: a sash inside a 1200 frame has to be narrower than
    // the frame, yet wider than 1000.
    EXPECT_GT(State.ConstrTable[1].SashMaxW, 1000);
    EXPECT_LT(State.ConstrTable[1].SashMaxW, 1200);
}

TEST_F(ProductConstrsTest, SchemeOfThreeFieldsAndTwoFrames)
{
    // Imposts at 400 and 800 split the 1200 box into three fields with the codes 0, 9 and 1. Code
    // 0 is written as 16, which gives 16, 09, 01 and so 160901; the 9 needs its leading zero to
    // keep the pairs apart.
    CalculateDrawn({{0, 0, 1200, 1400}}, {400, 800}, {0, 9, 1});
    ASSERT_EQ(State.ConstrCount, 1);
    EXPECT_EQ(State.ConstrTable[1].Scheme, 160901);
    EXPECT_EQ(State.ConstrTable[1].Imposts, 2);
    EXPECT_EQ(State.ConstrTable[1].TiltTurnSashes, 1);

    // The second box is 2000 - 1300 = 700 wide and 1000 - 200 = 800 high. The caption gives the
    // extent of both boxes together, 2000 by 1400, gap included, whereas the area adds the boxes
    // alone: 1.68 + 0.7 * 0.8 = 2.24.
    CalculateDrawn({{0, 0, 1200, 1400}, {1300, 200, 2000, 1000}}, {}, {});
    ASSERT_EQ(State.ConstrCount, 2);
    TXMLItem *constrs = State.CalcXML.Root()->NamedItem(QStringLiteral("CONSTRS"));
    ASSERT_EQ(constrs->SubItemCount(), 2);
    EXPECT_EQ(constrs->SubItems(1)->NamedItem(QStringLiteral("NOR"))->Text(), QStringLiteral("2"));
    EXPECT_EQ(constrs->SubItems(1)->NamedItem(QStringLiteral("W"))->Text(), QStringLiteral("700"));
    EXPECT_EQ(State.XG, 2000);
    EXPECT_EQ(State.YG, 1400);
    EXPECT_EQ(State.SizeCaption, QStringLiteral("2000x1400"));
    EXPECT_DOUBLE_EQ(State.TotalArea, 1.68 + 0.56);
}

TEST_F(ProductConstrsTest, VirtualConstructionKeepsTheTotalsAtZero)
{
    // The box has to be ticked before Calculate, because the totals are formed during that call.
    Fixture.Panel().State().CheckBoxVirtual = true;
    Calculate("base_window");
    SumSashAreas();
    EXPECT_EQ(State.TotalArea, 0);
    EXPECT_EQ(State.TotalPerimeter, 0);
    EXPECT_EQ(State.SashTotalCount, 0);
    // The construction's own record is still filled: the area is 1.68 and the perimeter 2 * (1.2 +
    // 1.4) = 5.2. What stays at zero is the product's sums.
    EXPECT_DOUBLE_EQ(State.ConstrTable[1].Area, 1.68);
    EXPECT_DOUBLE_EQ(State.ConstrTable[1].PerimeterM, 5.2);
}

TEST_F(ProductConstrsTest, GlobalProfileParametersOfOneConstruction)
{
    Calculate("base_window");
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    const auto addItem = [&items](int PP2) {
        AppendRecord(items, [&items, PP2] {
            items.FieldByName(QStringLiteral("TIP"))->SetAsInteger(12);
            items.FieldByName(QStringLiteral("PP2"))->SetAsInteger(PP2);
        });
    };
    // Two rows with the same PP2 agree, so the construction takes their value 3. It is read at
    // index 1, one less than the parameter's number, just as slot 7 is read at index 6 further
    // down.
    addItem(3);
    addItem(3);
    LoadConstrContours(1, false);
    EXPECT_EQ(State.ConstrTable[1].GlobalPP[1], 3);
    // A third row with 4 contradicts the two 3s, and loading the same construction again now has
    // to throw.
    addItem(4);
    try {
        LoadConstrContours(1, false);
        // Reached when nothing is thrown. The try block is used instead of EXPECT_THROW because
        // the message is checked too: it has to end with the parameter's name.
        ADD_FAILURE() << "no refusal";
    } catch (const EMathError &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("PP2"))) << e.Message().toStdString();
    }

    // Unlike the loading above, a merge does not throw on a conflict but marks it in the slot. 3
    // then 4 leaves -4, the later value negated; a 0 on either side gives way to the other value;
    // 5 after -2 simply replaces it.
    struct Case {
        int First, Second, Slot;
    } merges[] = {{3, 3, 3}, {3, 4, -4}, {3, 0, 3}, {0, 5, 5}, {-2, 5, 5}};
    for (const Case &m : merges) {
        // The pairs all go through slot 7, so it has to be cleared before each one, or the
        // previous result would take part in the merge.
        State.GlobalPPSlots.fill(0);
        MergeGlobalPP(7, m.First);
        MergeGlobalPP(7, m.Second);
        EXPECT_EQ(State.GlobalPPSlots[6], m.Slot) << m.First << " " << m.Second;
    }
    // Parameter number 21 lies outside the slots and is refused.
    EXPECT_THROW(MergeGlobalPP(21, 1), ERangeError);
}

TEST_F(ProductConstrsTest, ElementRegistryAndWeldGroups)
{
    RegisterCalcElement(QStringLiteral("E1"), 5, 0, 0, 0, 1400, 0, 1, 2, 1400, QStringLiteral("m"),
                        QStringLiteral("f"), 1, 3, false);
    // E1 comes a second time with other values and shares the first entry, so the registry counts
    // two elements after three calls. The direction, the make and NOS stay as first given, while
    // the length, Box2 and the sash flag follow the later call.
    RegisterCalcElement(QStringLiteral("E1"), 6, 0, 0, 1200, 0, 0, 2, 4, 1200, QStringLiteral("x"),
                        QStringLiteral("y"), 2, 4, true);
    RegisterCalcElement(QStringLiteral("A1"), 7, 0, 1000, 1200, 1000, 750, 1, 0, 1300, {}, {}, 1, 0, false);
    const ElementRegistry &r = State.CalcElements;
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Directions.at(0), QStringLiteral("1")); // up
    // Right is 2 for a straight element; the 750 passed with A1 makes it an arc and turns the code
    // into 12.
    EXPECT_EQ(r.Directions.at(1), QStringLiteral("12")); // an arc to the right
    EXPECT_EQ(r.Makes.at(0), QStringLiteral("m"));
    EXPECT_EQ(r.Rev.at(0), QStringLiteral("0"));
    EXPECT_EQ(r.NOS[0], 3);
    EXPECT_EQ(r.Q[0], 2);
    EXPECT_EQ(r.L[0], 1200);
    EXPECT_EQ(r.Box2[0].X2, 1200);
    EXPECT_TRUE(r.SashInvert[0]);
    // The stored ConfigID also stays with the first call: 5, not the 6 of the second.
    EXPECT_EQ(State.ElementProps.Root()->NamedItem(QStringLiteral("E1"))->NamedItem(QStringLiteral("ConfigID"))->Text(),
              QStringLiteral("5"));

    ProfilePieceInput top;
    top.Q = 1;
    top.Element = QStringLiteral("E1");
    top.CT = 7;
    top.CutLength = 1210;
    top.CelNo = QStringLiteral("R1");
    top.Horizontal = true;
    top.SecondLength = 1200;
    top.Prof = QStringLiteral("R60");
    RegisterProfilePiece(1, top, nullptr);
    // The copy shares the piece number and CelNo with the top, so both inputs land in piece 1. Its
    // different CT and Prof show that those two are taken from the first input.
    ProfilePieceInput side = top;
    side.Element = QStringLiteral("E2");
    side.CT = 8;
    side.Horizontal = false;
    side.CutLength = 1410;
    side.SecondLength = 1400;
    side.Prof = QStringLiteral("X");
    RegisterProfilePiece(1, side, nullptr);
    const ProfilePiece &piece = State.ProfilePieces[1];
    EXPECT_EQ(piece.IDS, (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    EXPECT_EQ(piece.CT, 7);
    EXPECT_EQ(piece.Prof, QStringLiteral("R60"));
    EXPECT_EQ(piece.OrderID, 1);
    // The lengths are kept by orientation: the horizontal input supplies the cut length 1210, and
    // the vertical one its second length 1400 as H.
    EXPECT_EQ(piece.HorizontalCutLength, 1210);
    EXPECT_EQ(piece.H, 1400);
    EXPECT_GE(State.ProfilePieces.size(), 3u);
    // With piece 1 alone registered, number 5 skips ahead and is refused. The drill test at the
    // end of the file counts up by one and gets to piece 4.
    EXPECT_THROW(RegisterProfilePiece(5, top, nullptr), ERangeError);

    ProfilePiece drills;
    // The offset 3, 4 gives the distance 5, which takes one free slot per call until the array is
    // full. The further call with 6, 8 would store 10; it must be dropped without overwriting the
    // last slot or running past the end.
    for (int i = 0; i < ProfilePiece::DrillSlots; ++i)
        AddCutPosition(drills.YL.data(), 0, 0, 3, 4);
    AddCutPosition(drills.YL.data(), 0, 0, 6, 8);
    EXPECT_EQ(drills.YL[99], 5);
    // The tolerance lies between these two differences, 0.9e-5 and 2e-5.
    EXPECT_TRUE(FloatsNear(1, 1 + 0.9e-5));
    EXPECT_FALSE(FloatsNear(1, 1 + 2e-5));
}

TEST_F(ProductConstrsTest, StoredClassicElementSeenAgainKeepsItsTexts)
{
    // With an empty line model no region can be found for the element, which is why NOR is 0
    // below.
    State.LineModel.Clear();
    AddElementToCalcLists(QStringLiteral("S1"), 1, 2, 0, 0, 1200, 0, 1200, 3);
    // Changed by hand between the calls: if the second call rewrote the texts, this mark would be
    // lost.
    State.CalcElements.Rev[0] = QStringLiteral("1");
    // The repeat runs from (0, 0) up to (0, 800). The direction stays 2 and NOS stays 3 from the
    // first call, while the box, the length 800 and GPT 5 come from this one.
    AddElementToCalcLists(QStringLiteral("S1"), 2, 5, 0, 0, 0, 800, 800, 4);
    const ElementRegistry &r = State.CalcElements;
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Directions.at(0), QStringLiteral("2")); // right, from the first ends
    EXPECT_EQ(r.Rev.at(0), QStringLiteral("1"));
    EXPECT_EQ(r.ArmSideP.at(0), QStringLiteral("0"));
    EXPECT_EQ(r.NOS[0], 3);
    EXPECT_EQ(r.NOR[0], 0); // no region of the empty line model
    EXPECT_EQ(r.Q[0], 2);
    EXPECT_EQ(r.GPT[0], 5);
    EXPECT_EQ(r.L[0], 800);
    EXPECT_EQ(r.Box[0].Y2, 800);
    const TXMLItem *props = State.ElementProps.Root()->NamedItem(QStringLiteral("S1"));
    // This path stores NOS alone among the element's properties, whereas RegisterCalcElement also
    // writes ConfigID.
    ASSERT_EQ(props->SubItemCount(), 1);
    EXPECT_EQ(props->SubItems(0)->Name(), QStringLiteral("NOS"));
}

TEST_F(ProductConstrsTest, SashSidesFromTheLeftmostVertex)
{
    // A triangle drawn from its top; the side table starts at the leftmost
    // vertex with the greatest -Y, i.e. (0, 0), and runs in contour order.
    TXMLItem contur;
    // Columns are X, Y and LI_1. Two vertices share X 0; with Y negated they stand at -1000 and 0,
    // so (0, 0) wins and the sides run 600 along the bottom, the slope, then 1000 down the left.
    const double vertices[][3] = {{0, 1000, 0}, {0, 0, 1}, {600, 0, 0}};
    for (const auto &v : vertices) {
        TXMLItem *vertex = contur.New(QStringLiteral("Item"));
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(v[0]);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(v[1]);
        vertex->NamedItem(QStringLiteral("LI_1"))->SetAsFloat(v[2]);
    }
    TXMLItem lines;
    lines.New(QStringLiteral("Item"))->NamedItem(QStringLiteral("LType"))->SetAsInteger(1);
    OrderContourSegments(3, -1, &contur, QStringLiteral("LI_1"), &lines);
    const SashRecord &s = State.SashTable[3];
    EXPECT_EQ(s.VertexCount, 3);
    EXPECT_EQ(s.SideLength[0], 600);
    EXPECT_NEAR(s.SideLength[1], std::hypot(600, 1000), 1e-9);
    EXPECT_EQ(s.SideLength[2], 1000);
    EXPECT_EQ(s.SideDirection[0], 2); // to the right
    EXPECT_EQ(s.SideDirection[2], 3); // down in the model, up with Y negated
    // Side 0 starts at (0, 0), the vertex with LI_1 = 1, and the single line's LType 1 comes out
    // as 11. Side 1 starts at a vertex with LI_1 = 0 and gets 0.
    EXPECT_EQ(s.SideLineType[0], 11);
    EXPECT_EQ(s.SideLineType[1], 0);
    // Each side's end joint is the next side's start joint.
    EXPECT_EQ(s.SideEndAngle[0], s.SideStartAngle[1]);
    EXPECT_EQ(s.SideEndAngle[2], s.SideStartAngle[0]);
    // The right angle at (0, 0) and the turns of a triangle, 360 in all,
    // each negated and put past 180.
    EXPECT_NEAR(s.SideStartAngle[0], 270, 1e-9);
    // Each joint is 360 less the inner angle, so the right angle gives 270. The inner angles of a
    // triangle add up to 180, hence 3 * 360 - 180 = 900, the same as the sum written here.
    EXPECT_NEAR(s.SideStartAngle[0] + s.SideStartAngle[1] + s.SideStartAngle[2], 3 * 180 + 360, 1e-9);
    // The fixture's destructor does not clear SashTable by name, so the test empties its own
    // record.
    State.SashTable[3] = SashRecord();

    // Nine more vertices bring the contour to twelve, more than a sash record accepts.
    for (int i = 0; i < 9; ++i)
        contur.New(QStringLiteral("Item"));
    EXPECT_THROW(OrderContourSegments(3, -1, &contur, QStringLiteral("LI_1"), nullptr), ERangeError);
    EXPECT_THROW(OrderContourSegments(1001, -1, &lines, QStringLiteral("LI_1"), nullptr), ERangeError);
}

TEST_F(ProductConstrsTest, JointsAtTheEndsOfAnImpost)
{
    FImage = Fixture.RaiseModel(QStringLiteral("base_window"));
    State.ProductImage = FImage.get();
    TXMLItem lines, segments, conturs, codes;
    for (int i = 0; i < 4; ++i)
        lines.New(QStringLiteral("Item"))->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(900 + i);
    // A vertical at X 600; B meets it from the left in its middle; D ends
    // 14 mm short of A's top.
    const double rows[][9] = {{0, 0, 1, 2, 600, 0, 600, 1400, 0},
                              {1, 0, 3, 4, 0, 700, 600, 700, 0},
                              {3, 0, 5, 2, 1200, 1390, 610, 1390, 0}};
    // Columns are INDEX, NOR, V1, V2, X1, Y1, X2, Y2. A and D both have end vertex 2, although
    // their end points differ by 10 in X and in Y.
    for (const auto &r : rows) {
        TXMLItem *segment = segments.New(QStringLiteral("Item"));
        const char *names[] = {"INDEX", "NOR", "V1", "V2", "X1", "Y1", "X2", "Y2"};
        for (int f = 0; f < 8; ++f)
            segment->NamedItem(QLatin1String(names[f]))->SetAsFloat(r[f]);
        segment->NamedItem(QStringLiteral("T"))->SetAsInteger(1);
    }
    // An opening sash right of A, its left side along A.
    TXMLItem *sash = conturs.New(QStringLiteral("Item"));
    // The contour closes from (600, 1400) back to (600, 0), and that last side is the one lying
    // along A.
    for (const auto &[x, y] : {std::pair{600.0, 0.0}, {1200.0, 0.0}, {1200.0, 1400.0}, {600.0, 1400.0}}) {
        TXMLItem *vertex = sash->New(QStringLiteral("Item"));
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
        vertex->NamedItem(QStringLiteral("NOR"))->SetAsInteger(0);
    }
    codes.NamedItem(QStringLiteral("S0"))->SetAsInteger(1);

    // The last argument picks the impost by its INDEX: 0 for A, 1 for B, 3 for D. A sash corner
    // sits at each end of A, but B meets it halfway up and so adds no joint to either end.
    const ImpostJoints a = CountImpostJoints(0, 0, &segments, &codes, &conturs, &lines, 0);
    EXPECT_EQ(a.StartJoints, 0);
    EXPECT_EQ(a.EndJoints, 0);
    EXPECT_EQ(a.SashCornersAtStart, 1);
    EXPECT_EQ(a.SashCornersAtEnd, 1);
    const ImpostJoints b = CountImpostJoints(0, 3, &segments, &codes, &conturs, &lines, 1);
    EXPECT_EQ(b.StartJoints, 0);
    EXPECT_EQ(b.EndJoints, -1); // past the limit
    EXPECT_FALSE(b.CrossAtStart);
    EXPECT_TRUE(b.CrossAtEnd);
    // The same impost B as before, with 0 instead of 3 as the second argument: its joint with A is
    // now counted as 1 rather than reported as -1.
    EXPECT_EQ(CountImpostJoints(0, 0, &segments, &codes, &conturs, &lines, 1).EndJoints, 1);

    // D reaches A's top only within its WR and with the same end vertex.
    EXPECT_EQ(CountImpostJoints(0, 0, &segments, &codes, &conturs, &lines, 3).EndJoints, 0);
    FImage->GetConfigRecord(lines.SubItems(3))->NamedItem(QStringLiteral("WR"))->SetAsFloat(20);
    EXPECT_EQ(CountImpostJoints(0, 0, &segments, &codes, &conturs, &lines, 3).EndJoints, 1);
    // Distance and WR stay as they were; without the common end vertex the joint disappears again.
    segments.SubItems(2)->NamedItem(QStringLiteral("V2"))->SetAsInteger(9);
    EXPECT_EQ(CountImpostJoints(0, 0, &segments, &codes, &conturs, &lines, 3).EndJoints, 0);
}

TEST_F(ProductConstrsTest, DrillPositionsOfImpostsCrossingAFramePiece)
{
    // The impost window's impost (model line 0, type 0) crosses the bottom
    // and top frame pieces at X 600.
    FImage = Fixture.RaiseModel(QStringLiteral("impost_window"));
    State.ProductImage = FImage.get();
    TXMLItem adjacent;
    const double rows[][7] = {{0, -1, -1, 0, 0, 0, 0}, // T, V1, V2, Index, X1..
                              {1, 0, 2, 0, 600, -50, 600}, {0, -1, -1, 0, 0, 0, 0}};
    // The middle row is the impost, from (600, -50) to (600, 1450). It overshoots the 1400 frame
    // by 50 at both ends and so really crosses the pieces at Y 0 and Y 1400.
    for (const auto &r : rows) {
        TXMLItem *line = adjacent.New(QStringLiteral("Item"));
        line->NamedItem(QStringLiteral("T"))->SetAsFloat(r[0]);
        line->NamedItem(QStringLiteral("V1"))->SetAsFloat(r[1]);
        line->NamedItem(QStringLiteral("V2"))->SetAsFloat(r[2]);
        line->NamedItem(QStringLiteral("Index"))->SetAsFloat(r[3]);
        line->NamedItem(QStringLiteral("X1"))->SetAsFloat(r[4]);
        line->NamedItem(QStringLiteral("Y1"))->SetAsFloat(r[5]);
        line->NamedItem(QStringLiteral("X2"))->SetAsFloat(r[6]);
        line->NamedItem(QStringLiteral("Y2"))->SetAsFloat(1450);
    }
    // The Index 0 in the rows refers to this model line, so the cases below rest on its LType
    // being 0; the test stops here if the fixture model differs.
    ASSERT_EQ(FImage->LevelItem(1)->NamedItem(QStringLiteral("Lines"))->SubItems(0)->NamedItem(QStringLiteral("LType"))
                  ->AsInteger(),
              0);
    // The impost at X 600 is 600 from the left end of a 1000 piece and 400 from the right, so the
    // expected 600 shows which end is measured from. The oblique piece is crossed as well, at Y
    // 300, yet records nothing.
    struct Case {
        double X1, Y1, X2, Y2;
        bool SashPiece;
        const char *Array;
        double Distance;
    } cases[] = {
        {0, 0, 1000, 0, false, "XT", 600},    // left to right: from the first point
        {1000, 1400, 0, 1400, false, "XB", 600}, // right to left: from the second point
        {0, 0, 1000, 0, true, "", 0},         // sash pieces record none
        {0, 0, 1000, 500, false, "", 0},      // nor oblique ones
    };
    // A new number for each case gives it a fresh piece, so no distance from an earlier case is
    // left in the arrays. Numbers start at 1 and rise without gaps, as the registration requires.
    int number = 0;
    for (const Case &c : cases) {
        ProfilePieceInput input;
        input.Element = QStringLiteral("P");
        input.X1 = c.X1;
        input.Y1 = c.Y1;
        input.X2 = c.X2;
        input.Y2 = c.Y2;
        input.SashPiece = c.SashPiece;
        RegisterProfilePiece(++number, input, &adjacent);
        const ProfilePiece &piece = State.ProfilePieces[size_t(number)];
        const std::pair<const char *, const std::array<double, 100> *> arrays[] = {
            {"YL", &piece.YL}, {"YR", &piece.YR}, {"XT", &piece.XT}, {"XB", &piece.XB}};
        // The other arrays are checked for 0 too, so a distance stored in the wrong one fails. An
        // empty name matches none of the four and expects zeros throughout.
        for (const auto &[name, slots] : arrays)
            EXPECT_EQ((*slots)[0], QLatin1String(name) == QLatin1String(c.Array) ? c.Distance : 0)
                << number << " " << name;
    }
}

} // namespace
