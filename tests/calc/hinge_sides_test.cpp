// Machining sides of profile pieces: orientation, crossings, the sashes
// along a piece, the hinge conflict and the operations of the side objects,
// walked on the fixture's embedded catalogue.

#include "calc_fixture.h"
#include "fixture_databases.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/hinge_sides.h"
#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

class HingeSidesTest : public ::testing::Test {
protected:
    HingeSidesTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.ResetAt(CalcResetPoint::Elements);
        State.ResetAt(CalcResetPoint::CalculationDocument);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ProductQty = 1;
        State.Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        Fixture.Settings().Set(QStringLiteral("Integer"), 1300, 0);
        Fixture.Settings().Set(QStringLiteral("Flag"), 1301, false);
        Fixture.Settings().Set(QStringLiteral("Flag"), 1302, false);
        // Side objects of a frame (F), an impost (I) and a plain piece (N).
        int id = 9001;
        for (const auto &[name, expr, edizm] : std::initializer_list<std::tuple<const char *, const char *, const char *>>{
                 {"F_ОЦ_Право", "1200", "*50"},
                 {"F_ОЦ_Лево", "1", ""},
                 {"I_ОЦ_Право", "[XI1]*10+[TI1]+[TIQ1]*1000", ""},
                 {"I_ОЦ_Лево", "[XI1]*10+[TI1]+[TIQ1]*1000", ""},
                 {"I_ОЦ_ЛевоПраво", "[XI9]", ""},
                 {"N_ОЦ_Право", "[XI0]+[TI0]+[TIQ0]+[XIL0]*10+[XIP0]*100", ""},
                 {"Z_ОЦ_Право", "[XI1]+[TI1]+[TIQ1]+[XIL1]+[XIP1]+[XI9]+1", ""}})
            Catalogue(QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, MAT_EXPR, EDIZM, GOODP_O5, ZGROUP) "
                                     "values (?, ?, 1000, ?, ?, 10, 0)"),
                      {id++, QString::fromUtf8(name), QString::fromUtf8(expr), QString::fromUtf8(edizm)});
        FModule = Databases.Module();
        FDmr = std::make_unique<TDMr>(*FModule);
        DMr = FDmr.get();
    }
    ~HingeSidesTest() override
    {
        DMr = nullptr;
        SetAccessGranted(8, false);
        State.Hooks.AddCalcWarning = nullptr;
        State.CalcElements = ElementRegistry();
        State.ResetAt(CalcResetPoint::Elements);
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    void Catalogue(const QString &Sql, const QVariantList &Params)
    {
        Databases.Execute(QStringLiteral("BRGLOBAL.FDB"), Sql, Params);
    }
    void Register(const QString &Name)
    {
        ElementRegistry &r = State.CalcElements;
        r.Names << Name;
        r.Directions << QString();
        r.Rev << QString();
        r.ArmSideP << QString();
        r.SplitByImpost.push_back(0);
    }
    // The X of the operations of Element, by object name.
    QMap<QString, double> Operations(const QString &Element) const
    {
        QMap<QString, double> ops;
        TXMLItem *item = State.OperationsXML.Root()->NamedItem(Element);
        for (int i = 0; i < item->SubItemCount(); ++i)
            ops.insert(item->SubItems(i)->NamedItem(QStringLiteral("Name"))->Text(),
                       item->SubItems(i)->NamedItem(QStringLiteral("X"))->AsFloat());
        return ops;
    }
    // A vertical impost at X 600 from Y 0 to 1400 with two sash contours
    // beside it, the left coded Left and the right coded Right.
    HingeSidePiece Impost(int Left, int Right)
    {
        HingeSidePiece p;
        p.ObjectPrefix = QStringLiteral("N");
        p.ElementName = QStringLiteral("1_2");
        p.Angle1 = p.Angle2 = 90;
        p.X1 = p.X2 = 600;
        p.Y2 = 1400;
        p.Length = 1400;
        p.Orient = true;
        FSides.Clear();
        FCodes.Clear();
        const double boxes[2][4] = {{0, 0, 600, 1400}, {600, 0, 1200, 1400}};
        for (int i = 0; i < 2; ++i) {
            TXMLItem *contur = FSides.New(QStringLiteral("Item"));
            const double *b = boxes[i];
            for (const auto &[x, y] : {std::pair{b[0], b[3]}, {b[2], b[3]}, {b[2], b[1]}, {b[0], b[1]}}) {
                TXMLItem *v = contur->New(QStringLiteral("Item"));
                v->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
                v->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
            }
            TXMLItem *code = FCodes.NamedItem(QLatin1Char('S') + QString::number(i));
            code->SetAsInteger(i == 0 ? Left : Right);
            code->NamedItem(QStringLiteral("Pres"))->SetAsBoolean(true);
        }
        p.SashCodes = &FCodes;
        p.SideContours = &FSides;
        p.OrientContours = &FSides;
        return p;
    }

    CalcFixture Fixture;
    FixtureDatabases Databases;
    CalcState &State = Calc();
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    QStringList Warnings;
    TXMLItem FCodes;
    TXMLItem FSides;
    TXMLItem FCross;
    TXMLItem FModelLines;
};

TEST_F(HingeSidesTest, FramePieceGetsOnlyTheRightSideAndNeverTurns)
{
    Register(QStringLiteral("1_1"));
    HingeSidePiece p;
    p.ObjectPrefix = QStringLiteral("F");
    p.ElementName = QStringLiteral("1_1");
    p.X1 = 1200;
    p.Y1 = 0;
    p.X2 = 0;
    p.Y2 = 0;
    p.Length = 1200;
    p.Angle1 = p.Angle2 = 45;
    Fixture.Settings().Set(QStringLiteral("Flag"), 1301, true);
    CheckHingeSides(p);
    Fixture.Settings().Set(QStringLiteral("Flag"), 1301, false);
    // "*50" takes 50 off the measure 1200.
    EXPECT_EQ(Operations(QStringLiteral("1_1")), (QMap<QString, double>{{QStringLiteral("F_ОЦ_Право"), 1150}}));
    EXPECT_EQ(State.CalcElements.Rev.at(0), QStringLiteral("0"));
    EXPECT_EQ(State.CalcElements.Directions.at(0), QStringLiteral("4")); // still right to left
    EXPECT_EQ(State.OperationElements, QStringList{QStringLiteral("1_1")});

    // Skipped: only the entry, once.
    p.Skip = true;
    p.ElementName = QStringLiteral("1_9");
    CheckHingeSides(p);
    CheckHingeSides(p);
    EXPECT_EQ(State.OperationElements.size(), 2);
    EXPECT_EQ(State.OperationsXML.Root()->NamedItem(QStringLiteral("1_9"))->SubItemCount(), 0);
}

TEST_F(HingeSidesTest, CrossingsAreReportedFromTheFirstEndUpToNine)
{
    Register(QStringLiteral("1_2"));
    HingeSidePiece p = Impost(16, 16);
    p.ObjectPrefix = QStringLiteral("I");
    // Twelve lines from the impost to the right every 100; line 0 of the
    // model is a shtulp.
    for (int k = 1; k <= 12; ++k) {
        TXMLItem *line = FCross.New(QStringLiteral("Item"));
        for (const auto &[name, value] :
             {std::pair{"T", 1.0}, {"X1", 600.0}, {"Y1", 100.0 * k}, {"X2", 1200.0}, {"Y2", 100.0 * k}, {"Index", 0.0}})
            line->NamedItem(QLatin1String(name))->SetAsFloat(value);
    }
    FModelLines.New(QStringLiteral("Item"))->NamedItem(QStringLiteral("LType"))->SetAsInteger(1);
    p.CrossLines = &FCross;
    p.ModelLines = &FModelLines;
    CheckHingeSides(p);
    const QMap<QString, double> ops = Operations(QStringLiteral("1_2"));
    // Turned to run down from Y 1400: the first crossing is 200 away, a
    // shtulp (TI 1) where one line ends (TIQ 1). The lines lie left of the
    // piece as it runs, so the right side sees none.
    EXPECT_EQ(ops.value(QStringLiteral("I_ОЦ_Лево")), 200 * 10 + 1 + 1000);
    EXPECT_EQ(ops.value(QStringLiteral("I_ОЦ_Право")), 0);
    EXPECT_EQ(ops.value(QStringLiteral("I_ОЦ_ЛевоПраво")), 1000); // the ninth of twelve
    EXPECT_EQ(State.CalcElements.Directions.at(0), QStringLiteral("3"));
    EXPECT_EQ(State.CalcElements.Rev.at(0), QStringLiteral("0"));
    EXPECT_EQ(State.CalcElements.SplitByImpost.at(0), 1);
    // From one side: the last crossing lies 100 before the end.
    EXPECT_NEAR(State.MinCrossingDistance, 100, 1e-9);
}

TEST_F(HingeSidesTest, CrossingsAtOnePointBecomeOne)
{
    Register(QStringLiteral("1_2"));
    HingeSidePiece p = Impost(16, 16);
    p.ObjectPrefix = QStringLiteral("I");
    // Two shtulp lines start at (600, 700) and run to the right.
    for (const double y2 : {700.0, 900.0}) {
        TXMLItem *line = FCross.New(QStringLiteral("Item"));
        for (const auto &[name, value] :
             {std::pair{"T", 1.0}, {"X1", 600.0}, {"Y1", 700.0}, {"X2", 1200.0}, {"Y2", y2}, {"Index", 0.0}})
            line->NamedItem(QLatin1String(name))->SetAsFloat(value);
    }
    FModelLines.New(QStringLiteral("Item"))->NamedItem(QStringLiteral("LType"))->SetAsInteger(2);
    p.CrossLines = &FCross;
    p.ModelLines = &FModelLines;
    CheckHingeSides(p);
    // One point 700 from the start, both shtulps (TI 2), both lines end there (TIQ 2).
    EXPECT_EQ(Operations(QStringLiteral("1_2")).value(QStringLiteral("I_ОЦ_Лево")), 700 * 10 + 2 + 2000);
    // Three points with a shtulp inside: not split.
    EXPECT_EQ(State.CalcElements.SplitByImpost.at(0), 0);
}

TEST_F(HingeSidesTest, UncrossedPieceReportsItsSashesAtIndexZeroOnly)
{
    Register(QStringLiteral("1_2"));
    HingeSidePiece p = Impost(1, 2);
    CheckHingeSides(p);
    // Running down, the turn-left sash on the left runs with the piece (XIP0
    // 1), the turn-right one against it (XIL0 2).
    EXPECT_EQ(Operations(QStringLiteral("1_2")).value(QStringLiteral("N_ОЦ_Право")), 2 * 10 + 1 * 100);
    EXPECT_EQ(State.CalcElements.SplitByImpost.at(0), 0);
    p.ObjectPrefix = QStringLiteral("Z");
    CheckHingeSides(p);
    EXPECT_EQ(Operations(QStringLiteral("1_2")).value(QStringLiteral("Z_ОЦ_Право")), 1);
    EXPECT_EQ(State.MinCrossingDistance, 1000);
}

TEST_F(HingeSidesTest, SettingTurnsAnImpostAlongWhichSashesRunWithIt)
{
    Register(QStringLiteral("1_2"));
    Fixture.Settings().Set(QStringLiteral("Integer"), 1300, 2);
    CheckHingeSides(Impost(1, 16));
    EXPECT_EQ(State.CalcElements.Rev.at(0), QStringLiteral("1"));
    EXPECT_EQ(State.CalcElements.Directions.at(0), QStringLiteral("1"));
    EXPECT_EQ(State.CalcElements.ArmSideP.at(0), QStringLiteral("0"));
    // Not with mode 0; then only the vertical setting turns it.
    Fixture.Settings().Set(QStringLiteral("Integer"), 1300, 0);
    CheckHingeSides(Impost(1, 16));
    EXPECT_EQ(State.CalcElements.Rev.at(0), QStringLiteral("0"));
    Fixture.Settings().Set(QStringLiteral("Flag"), 1302, true);
    CheckHingeSides(Impost(1, 16));
    EXPECT_EQ(State.CalcElements.Rev.at(0), QStringLiteral("1"));
}

TEST_F(HingeSidesTest, SashesAlongThePieceAreListedOnce)
{
    std::unique_ptr<TZkImage> image = Fixture.RaiseModel(QStringLiteral("shtulp_window"));
    State.ProductImage = image.get();
    Register(QStringLiteral("1_2"));
    HingeSidePiece p = Impost(1, 2);
    FCodes.NamedItem(QStringLiteral("S0"))->NamedItem(QStringLiteral("NOS"))->SetAsInteger(1);
    CheckHingeSides(p);
    CheckHingeSides(p);
    State.ProductImage = nullptr;
    ASSERT_EQ(State.SashSideCount, 1);
    const SashSideRecord &side = State.SashSideList[1];
    EXPECT_EQ(side.Element, QStringLiteral("1_2"));
    EXPECT_EQ(side.NOS, 1);
    EXPECT_EQ(side.Direction, 3);
    // Sash contour 1 spans Y 40..1360; the piece runs down from Y 1400.
    EXPECT_NEAR(side.NearDistance, 40, 1e-9);
    EXPECT_NEAR(side.FarDistance, 1360, 1e-9);
    EXPECT_EQ(side.NearDistance2, side.NearDistance);
    EXPECT_NEAR(side.NearPoint.Y, 1360, 1e-9);
    EXPECT_NEAR(side.FarPoint.Y, 40, 1e-9);

    // The list holds 10,000 entries at most.
    State.SashSideCount = CalcState::MaxSashSide;
    State.ProductImage = image.get();
    p.ElementName = QStringLiteral("1_3");
    try {
        CheckHingeSides(p);
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SashSideList")));
    }
    EXPECT_FALSE(State.HasSashSide(QStringLiteral("1_3"), 1));

    // Emptied, the list takes the piece's sash again.
    State.ResetAt(CalcResetPoint::Elements);
    p.ElementName = QStringLiteral("1_2");
    CheckHingeSides(p);
    State.ProductImage = nullptr;
    ASSERT_EQ(State.SashSideCount, 1);
    EXPECT_EQ(State.SashSideList[1].Element, QStringLiteral("1_2"));
}

TEST_F(HingeSidesTest, TwoSashesHingedOnOneImpost)
{
    Register(QStringLiteral("1_2"));
    const QString text = QStringLiteral("Невозможно установить две створки петлями на один импост");
    try {
        CheckHingeSides(Impost(2, 1));
        ADD_FAILURE() << "no refusal";
    } catch (const EMathError &e) {
        EXPECT_TRUE(e.Message().contains(text));
    }
    // A sliding sash on the hinge side is no conflict.
    EXPECT_NO_THROW(CheckHingeSides(Impost(12, 1)));
    // With access lock 8 opened the conflict only warns.
    SetAccessGranted(8, true);
    EXPECT_NO_THROW(CheckHingeSides(Impost(2, 1)));
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings.first().contains(text));
}

} // namespace
