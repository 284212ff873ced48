// The glass stage: the glazing-bar figures of a pane from the model's bars.

#include "calc_fixture.h"

#include "calc/calc_state.h"
#include "calc/glass_units.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

class GlassUnitsTest : public ::testing::Test {
protected:
    GlassUnitsTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.ProductImage = FImage.get();
        State.CalcPanes[1] = TPaneSize();
    }
    ~GlassUnitsTest() override
    {
        State.ProductImage = nullptr;
        State.BindEnvironment(nullptr);
        State.Reset();
    }

    TXMLItem *Level6(const char *Name) const { return FImage->LevelItem(6)->NamedItem(QString::fromLatin1(Name)); }
    TXMLItem *BarLine(int i) const { return Level6("Lines")->SubItems(i); }
    const TXMLItem *PaneContour() const { return Level6("Conturs")->SubItems(0); }
    void Split() { CalcPaneSprossDivision(1, PaneContour()); }
    const TPaneSize &Pane() const { return State.CalcPanes[1]; }
    int Messages() const { return State.CalcMessageList.Root()->SubItemCount(); }

    CalcFixture Fixture;
    std::unique_ptr<TZkImage> FImage = Fixture.RaiseModel(QStringLiteral("bars_window"));
    CalcState &State = Calc();
};

TEST_F(GlassUnitsTest, CrossOfTheFixtureModel)
{
    ASSERT_EQ(Level6("Lines")->SubItemCount(), 2);
    Split();
    EXPECT_EQ(Pane().SprossName, QStringLiteral("Шпросс26"));
    EXPECT_EQ(Pane().SN, 1);
    EXPECT_EQ(Pane().SID, 1);
    EXPECT_EQ(Pane().S_ORID, 8);
    // The raised model keeps the horizontal bar from the crossing on, its
    // first end marked as meeting the vertical bar.
    EXPECT_EQ(Pane().TC, 3);
    EXPECT_EQ(Pane().XC, 1);
    EXPECT_EQ(Pane().CS, 3);
    EXPECT_EQ(Pane().SLength, 1260 + 530);
    EXPECT_FALSE(Pane().ShprossR);
    EXPECT_EQ(Messages(), 0);

    // Both ends of the horizontal bar meet another bar: two junction points.
    SetNum(BarLine(1), mn::T2, 1);
    Split();
    EXPECT_EQ(Pane().TC, 2);
    EXPECT_EQ(Pane().XC, 2);
}

TEST_F(GlassUnitsTest, ArchedBarsAndTheLayoutSize)
{
    struct Case {
        double R;
        bool arched;
    };
    for (const Case &c : {Case{300, true}, Case{-300, false}}) {
        SCOPED_TRACE(c.R);
        SetNum(BarLine(1), mn::R, c.R);
        Split();
        EXPECT_EQ(Pane().ShprossR, c.arched);
    }

    double xl = 0, yl = 0, xr = 0, yr = 0;
    GetConturBounds(PaneContour(), xl, yl, xr, yr, false);
    struct SizeCase {
        double widthOff;
        int messages;
    };
    for (const SizeCase &c : {SizeCase{6, 1}, SizeCase{4, 0}, SizeCase{-6, 1}}) {
        SCOPED_TRACE(c.widthOff);
        State.ResetAt(CalcResetPoint::Messages);
        BarLine(0)->NamedItem(QStringLiteral("PW"))->SetAsFloat(xr - xl + c.widthOff);
        BarLine(0)->NamedItem(QStringLiteral("PH"))->SetAsFloat(yr - yl);
        Split();
        EXPECT_EQ(Messages(), c.messages);
    }
}

TEST_F(GlassUnitsTest, BarsOfTwoTypesInOnePaneRaise)
{
    // The second bar takes the configuration of a frame profile.
    SetNum(BarLine(1), mn::ConfigID, Num(PaneContour()->SubItems(0), mn::VConfigID));
    try {
        Split();
        FAIL() << "no error";
    } catch (const EMathError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Расчет невозможен"))) << e.Message().toStdString();
    }
}

// The unit's rows after row 0 of GlassList, at prize 100 and inprize 50.
class PaneSizeRulesTest : public GlassUnitsTest {
protected:
    PaneSizeRulesTest()
    {
        MaterialList &list = State.GlassList;
        for (int i = 0; i <= 2; ++i) {
            GrowForIndex(list.Rows, ++list.Last);
            list.Rows[size_t(i)] = matlist{};
            list.Rows[size_t(i)].prize = 100;
            list.Rows[size_t(i)].inprize = 50;
        }
        State.CalcPanes[1].w = 400;
        State.CalcPanes[1].h = 300;
        State.PaneIsRectangle[1] = true;
    }
    ~PaneSizeRulesTest() override { State.PaneIsRectangle[1] = false; }

    void Setting(const char *Kind, int ID, const QVariant &Value)
    {
        Fixture.Settings().Set(QString::fromLatin1(Kind), ID, Value);
    }
    void Config(const char *Name, double Value)
    {
        Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root()->NamedItem(QString::fromLatin1(Name))->SetAsFloat(Value);
    }
    // K, then the factor the unit's rows were raised by; the row before stays.
    std::pair<double, double> Apply(int Vertices = 4)
    {
        const double K = ApplyPaneSizeRules(1, 0, Vertices);
        const matlist *rows = State.GlassList.Rows.data();
        EXPECT_EQ(rows[0].prize, 100);
        EXPECT_DOUBLE_EQ(rows[1].inprize / 50, rows[2].prize / 100);
        return {K, rows[2].prize / 100};
    }
};

TEST_F(PaneSizeRulesTest, SmallRectangularUnit)
{
    Setting("Float", 29, 0.5);
    auto [K, factor] = Apply();
    EXPECT_DOUBLE_EQ(K, 1.3);
    EXPECT_DOUBLE_EQ(factor, 1.3);

    Setting("TwoIntegers", 42, QVariantList{500, 500});
    State.GlassList.Rows[1].prize = State.GlassList.Rows[2].prize = 100;
    State.GlassList.Rows[1].inprize = State.GlassList.Rows[2].inprize = 50;
    std::tie(K, factor) = Apply();
    EXPECT_DOUBLE_EQ(K, 1.3 * 1.3);
    EXPECT_DOUBLE_EQ(factor, 1.69);
}

TEST_F(PaneSizeRulesTest, FactorBelowOneChangesNothing)
{
    Setting("Float", 29, 0.5);
    Setting("Float", 59, 0.8);
    const auto [K, factor] = Apply();
    EXPECT_EQ(K, 1);
    EXPECT_EQ(factor, 1);
}

TEST_F(PaneSizeRulesTest, OddShapedUnits)
{
    State.PaneIsRectangle[1] = false;
    struct Case {
        const char *what;
        int vertices;
        bool arc;
        double kArc;
        double factor;
    };
    const Case cases[] = {
        {"triangle", 3, false, 0, 1.5},      // setting 49
        {"arch", 4, true, 2, 2},             // at least KArcPane
        {"low arch factor", 4, true, 1.2, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 1; i <= 2; ++i) {
            State.GlassList.Rows[size_t(i)].prize = 100;
            State.GlassList.Rows[size_t(i)].inprize = 50;
        }
        State.CalcPanes[1].Arka = c.arc;
        Config("KArcPane", c.kArc);
        const auto [K, factor] = Apply(c.vertices);
        EXPECT_EQ(K, 1); // the shape factor stays out of K
        EXPECT_DOUBLE_EQ(factor, c.factor);
    }
}

} // namespace
