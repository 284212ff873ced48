// The glass stage: the glazing-bar figures of a pane from the model's bars.

#include "calc_fixture.h"
#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/glass_units.h"
#include "data/brsrv.h"
#include "foundation/process_flags.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <variant>

namespace {

// Checks the glass stage at three levels: the division of one pane by its glazing bars, the size
// and shape factors on the unit's price rows, and the full run over a product's panes, with the
// bead choice beside it. The fixtures work on the one state that Calc() hands out, so they reset
// it on entry and exit and unbind it from their own objects before those are destroyed. A test
// raises a fixture model, changes bars, settings, panel or table rows, calls the stage and reads
// CalcPanes, GlassList and the message list.
class GlassUnitsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so Fixture and FImage already exist when the
    // state is pointed at them. Reset comes first because the state outlives a single test; pane 1
    // then starts from a default record.
    GlassUnitsTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.ProductImage = FImage.get();
        State.CalcPanes[1] = TPaneSize();
    }
    // This body runs before the members are destroyed, so the state lets go of the image and the
    // environment while both still exist. Otherwise it would carry pointers to dead objects into
    // the next test.
    ~GlassUnitsTest() override
    {
        State.ProductImage = nullptr;
        State.BindEnvironment(nullptr);
        State.Reset();
    }

    TXMLItem *Level6(const char *Name) const { return FImage->LevelItem(6)->NamedItem(QString::fromLatin1(Name)); }
    TXMLItem *BarLine(int i) const { return Level6("Lines")->SubItems(i); }
    const TXMLItem *PaneContour() const { return Level6("Conturs")->SubItems(0); }
    // Divides pane 1 by the bars, using the model's first pane contour; the figures come back in
    // CalcPanes[1], which Pane() reads.
    void Split() { CalcPaneSprossDivision(1, PaneContour()); }
    const TPaneSize &Pane() const { return State.CalcPanes[1]; }
    int Messages() const { return State.CalcMessageList.Root()->SubItemCount(); }

    CalcFixture Fixture;
    // Raised through Fixture, so it has to be declared after it: members are built in the order of
    // declaration and destroyed in reverse.
    std::unique_ptr<TZkImage> FImage = Fixture.RaiseModel(QStringLiteral("bars_window"));
    CalcState &State = Calc();
};

// Three bar lines have six ends. The inner ends of the two 530 halves meet the vertical bar at one
// point, which leaves TC at 4 and XC at 1; CS comes out one above the number of lines.
TEST_F(GlassUnitsTest, CrossOfTheFixtureModel)
{
    // The figures below rest on three lines, so the test stops here if the model holds another
    // number.
    ASSERT_EQ(Level6("Lines")->SubItemCount(), 3);
    Split();
    EXPECT_EQ(Pane().SprossName, QStringLiteral("Шпросс26"));
    EXPECT_EQ(Pane().SN, 1);
    EXPECT_EQ(Pane().SID, 1);
    EXPECT_EQ(Pane().S_ORID, 8);
    // The two halves of the horizontal bar meet the vertical one at one point.
    EXPECT_EQ(Pane().TC, 4);
    EXPECT_EQ(Pane().XC, 1);
    EXPECT_EQ(Pane().CS, 4);
    EXPECT_EQ(Pane().SLength, 1260 + 530 + 530);
    EXPECT_FALSE(Pane().ShprossR);
    EXPECT_EQ(Messages(), 0);

    // The vertical bar's lower end marked as meeting another bar: a second point.
    SetNum(BarLine(0), mn::T1, 1);
    // This call works on the record the first one filled, so the counts must start afresh: the
    // marked end moves from TC to XC, and 4 and 1 become 3 and 2 instead of adding up.
    Split();
    EXPECT_EQ(Pane().TC, 3);
    EXPECT_EQ(Pane().XC, 2);
}

// Two rules of the division: the sign of a bar's R decides ShprossR, and a recorded layout size
// that strays too far from the pane's bounds gives a message.
TEST_F(GlassUnitsTest, ArchedBarsAndTheLayoutSize)
{
    struct Case {
        double R;
        bool arched;
    };
    // The positive radius goes first, so the -300 case also shows that ShprossR is cleared again
    // by a later run.
    for (const Case &c : {Case{300, true}, Case{-300, false}}) {
        SCOPED_TRACE(c.R);
        SetNum(BarLine(1), mn::R, c.R);
        Split();
        EXPECT_EQ(Pane().ShprossR, c.arched);
    }

    double xl = 0, yl = 0, xr = 0, yr = 0;
    // The bounds are taken from the same contour that Split passes, so an offset of 0 would match
    // the pane exactly.
    GetConturBounds(PaneContour(), xl, yl, xr, yr, false);
    struct SizeCase {
        double widthOff;
        int messages;
    };
    // An excess of 4 passes, while a difference of 6 gives one message whether the layout was
    // wider or narrower. The limit therefore lies between 4 and 6.
    for (const SizeCase &c : {SizeCase{6, 1}, SizeCase{4, 0}, SizeCase{-6, 1}}) {
        SCOPED_TRACE(c.widthOff);
        // Messages pile up across runs; without this the third case would count the first case's
        // message too and see 2.
        State.ResetAt(CalcResetPoint::Messages);
        BarLine(0)->NamedItem(QStringLiteral("PW"))->SetAsFloat(xr - xl + c.widthOff);
        // The height is recorded exactly, so only the width can cause the message.
        BarLine(0)->NamedItem(QStringLiteral("PH"))->SetAsFloat(yr - yl);
        Split();
        EXPECT_EQ(Messages(), c.messages);
    }
}

// A second configuration among the bars of one pane ends the division with an EMathError instead
// of figures for a mixture.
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
    // The base constructor has already reset the state, so the list is empty and each pass fills
    // the row that ++Last has just opened. Row 0 plays an earlier entry, rows 1 and 2 are the
    // unit. The pane of 400 x 300 has an area of 0.12 m².
    PaneSizeRulesTest()
    {
        MaterialList &list = State.GlassList;
        for (int i = 0; i <= 2; ++i) {
            // The storage has to cover the new index before the row is written, since raising Last
            // alone makes no room.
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

    // A setting is addressed by kind and number together; the value takes the shape of its kind,
    // such as a list of two for TwoIntegers.
    void Setting(const char *Kind, int ID, const QVariant &Value)
    {
        Fixture.Settings().Set(QString::fromLatin1(Kind), ID, Value);
    }
    // Unlike Setting, this writes to the GlobalConfigDoc document, where the arch factor KArcPane
    // is kept.
    void Config(const char *Name, double Value)
    {
        Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root()->NamedItem(QString::fromLatin1(Name))->SetAsFloat(Value);
    }
    // K, then the factor the unit's rows were raised by; the row before stays.
    std::pair<double, double> Apply(int Vertices = 4)
    {
        // The 0 is the last row before the unit, so rows 1 and 2 are raised and row 0 must keep
        // its 100.
        const double K = ApplyPaneSizeRules(1, 0, Vertices);
        // Taken after the call, because storage that grows may move its rows and leave an earlier
        // pointer dangling.
        const matlist *rows = State.GlassList.Rows.data();
        EXPECT_EQ(rows[0].prize, 100);
        // Both prices must rise by the same factor, whatever it is: at 1.3 that is 65 / 50 = 130 /
        // 100.
        EXPECT_DOUBLE_EQ(rows[1].inprize / 50, rows[2].prize / 100);
        return {K, rows[2].prize / 100};
    }
};

// The two size rules multiply. Setting 29 at 0.5 catches the pane of 0.12 m² and gives 1.3;
// setting 42 at 500 x 500 catches its sides of 400 and 300 and gives another 1.3, together 1.69.
TEST_F(PaneSizeRulesTest, SmallRectangularUnit)
{
    Setting("Float", 29, 0.5);
    auto [K, factor] = Apply();
    EXPECT_DOUBLE_EQ(K, 1.3);
    EXPECT_DOUBLE_EQ(factor, 1.3);

    Setting("TwoIntegers", 42, QVariantList{500, 500});
    // The rows are raised in place, so they go back to 100 and 50 first. Starting from the 130
    // left by the first call, the second would reach 219.7 and the factor would read 2.197.
    State.GlassList.Rows[1].prize = State.GlassList.Rows[2].prize = 100;
    State.GlassList.Rows[1].inprize = State.GlassList.Rows[2].inprize = 50;
    std::tie(K, factor) = Apply();
    EXPECT_DOUBLE_EQ(K, 1.3 * 1.3);
    EXPECT_DOUBLE_EQ(factor, 1.69);
}

// Setting 59 at 0.8 would make the small pane cheaper, but a factor below one is not applied: K
// comes back as exactly 1 and the rows keep their prices.
TEST_F(PaneSizeRulesTest, FactorBelowOneChangesNothing)
{
    Setting("Float", 29, 0.5);
    Setting("Float", 59, 0.8);
    const auto [K, factor] = Apply();
    EXPECT_EQ(K, 1);
    EXPECT_EQ(factor, 1);
}

// For an arch the larger of setting 49 and KArcPane wins: 2 beats 1.5, while 1.2 loses to it.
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
        // Each case starts from unraised prices; otherwise the triangle's 1.5 would carry over
        // into the arch's 2 and give 3.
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

// The whole stage on the fixture's models, walked on the embedded catalogue.
class GlassStageTest : public ::testing::Test {
protected:
    // The environment and the panel are both bound, since the stage reads its tables from one and
    // the chosen unit from the other. ConstrTable is used from index 1, like CalcPanes, so the
    // single construction sits in entry 1.
    GlassStageTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ProductQty = 1;
        // The one construction as the earlier stages leave it: no margins.
        State.ShapeCoefCopy = State.ShapeCoef = State.MarginCoef = 1;
        State.ConstrCount = 1;
        State.ConstrTable[1] = ConstrRecord();
        State.ConstrTable[1].ConstrNo = State.ConstrTable[1].NOR = 1;
        State.ConstrTable[1].ShapeMargin = State.ConstrTable[1].MarginCoef = 1;
        // Warnings sent through this hook are dropped; the tests count the entries of
        // CalcMessageList instead.
        State.Hooks.AddCalcWarning = [](const QString &) {};
        // The main data module admits the articles of the kinds in ArticleKindFilter.
        Fixture.Environment().articuls().SetOnFilterRecord([](DataSet &Row) {
            // The kind filter is read from the state for each row, so a change of
            // ArticleKindFilter takes effect without setting the handler again.
            return Calc().ArticleKindFilter.contains(Row.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
        });
    }
    // Clears what a run leaves in global places, DMr and the process flags included, as the next
    // test would inherit it. Environment and panel are unbound while Fixture still exists.
    ~GlassStageTest() override
    {
        // DMr points to the object FDmr owns, which is destroyed right after this body.
        DMr = nullptr;
        Flags().AutomationMode = false;
        State.Hooks.AddCalcWarning = nullptr;
        State.ProductImage = nullptr;
        State.CalcRootNames.clear();
        State.ArticleKindFilter.clear();
        State.PaneCaptions[1].clear();
        State.ConstrTable[1] = ConstrRecord();
        State.ConstrCount = 0;
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }

    // Goods are added before Start, which reads the catalogue.
    void Goods(int ID, const char *Name, const char *Group)
    {
        // Films and sandwich panels find their object by MAT_NAME. Group goes to MATGROUP1, where
        // the tests put a replacement such as "z_4-16-4" or a panel's group such as "p32".
        Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                          QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, MAT_EXPR, GOODP_O5, ZGROUP, "
                                         "MATGROUP1) values (?, ?, 1, '1', 10, 0, ?)"),
                          {ID, QString::fromUtf8(Name), QString::fromUtf8(Group)});
    }
    // May be called several times in one test: the module and DMr are built on the first call
    // only, while each call raises a fresh model.
    void Start(const char *Model)
    {
        if (!FDmr) {
            FModule = Databases.Module();
            FDmr = std::make_unique<TDMr>(*FModule);
            DMr = FDmr.get();
        }
        // The assignment destroys the previous image, so State.ProductImage must be set again at
        // once.
        FImage = Fixture.RaiseModel(QString::fromUtf8(Model));
        State.ProductImage = FImage.get();
    }
    TXMLItem *Glass() const { return FImage->LevelItem(6)->NamedItem(QStringLiteral("Conturs")); }
    void Run() { CalcGlassUnits(Glass()); }
    // Panes count from 1, while the rows read by Row() count from 0 and end at GlassList.Last.
    const TPaneSize &Pane(int n = 1) const { return State.CalcPanes[n]; }
    const matlist &Row(int i) const { return State.GlassList.Rows[size_t(i)]; }

    // One row of an in-memory set, its fields by name; the set stays on
    // its current record (for panetypes the panel's unit).
    void AddRow(DataSet &Set, const QVariantMap &Fields)
    {
        // Append makes the new row current, so the old position is remembered first and restored
        // after Post.
        const Bookmark current = Set.GetBookmark();
        Set.Append();
        for (auto field = Fields.begin(); field != Fields.end(); ++field)
            Set.FieldByName(field.key())->SetValue(field.value());
        Set.Post();
        // A zero bookmark means there is no record to go back to, so the cursor stays on the new
        // row.
        if (current != 0)
            Set.GotoBookmark(current);
    }
    void AddPaneType(int ID, const char *Name, int W, int QS)
    {
        // The types added here point to object 7, the one 4-16-4 is calculated from, so a run
        // finds rows for them without new goods.
        AddRow(Fixture.Environment().panetypes(), {{QStringLiteral("ID"), ID},
                                                   {QStringLiteral("NAME"), QString::fromUtf8(Name)},
                                                   {QStringLiteral("W"), W},
                                                   {QStringLiteral("QS"), QS},
                                                   {QStringLiteral("OR_ID"), 7}});
    }
    // A glass unit fixed for pane 1, with the bead its item names.
    void FixUnit(const char *Unit, const char *Bead)
    {
        // PAR1 carries the pane number as a float, so this record belongs to pane 1 and leaves
        // pane 2 without a fixed unit.
        AddRow(Fixture.Environment().curkompl(), {{QStringLiteral("TIP"), -1},
                                                  {QStringLiteral("PAR1"), 1.0},
                                                  {QStringLiteral("MAT"), QString::fromUtf8(Unit)},
                                                  {QStringLiteral("ZDESC"), QString::fromUtf8(Bead)}});
        State.PaneCaptions[1] = QStringLiteral("*");
    }
    int Messages() const { return State.CalcMessageList.Root()->SubItemCount(); }

    CalcFixture Fixture;
    // The order of these members matters: FDmr is built from FModule, which comes from Databases,
    // and destruction in reverse takes each user down before its source.
    FixtureDatabases Databases;
    CalcState &State = Calc();
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    std::unique_ptr<TZkImage> FImage;
};

// Turns an action into the text it was refused with. An action that runs through yields a fixed
// marker, which a table of cases can use as its expected text; exceptions outside the Exception
// family pass on to the test.
QString Refusal(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// Two models run one after the other into the same pane record. A member the stage failed to set
// again would keep the first product's value and differ from the hand-worked file.
TEST_F(GlassStageTest, BaseWindowPaneAsWorkedByHand)
{
    // The record held the priced bars of an earlier product.
    Start("bars_window");
    Run();
    // Without a bar price in the record the second run would have nothing to clear, so the test
    // stops here.
    ASSERT_GT(Pane().SPrice, 0);
    // Drops the first product's rows, so that row 0 below comes from the second run.
    State.GlassList.Reset();
    Start("base_window");
    Run();
    using Member = std::variant<QString TPaneSize::*, double TPaneSize::*, bool TPaneSize::*, int TPaneSize::*>;
    // The variant lets member pointers of four types share one table, so a single loop can read
    // them. Each name is also the item's name in the expected file.
    const std::pair<const char *, Member> fields[] = {
        {"name", &TPaneSize::name}, {"shpros", &TPaneSize::shpros}, {"SprossName", &TPaneSize::SprossName},
        {"w", &TPaneSize::w}, {"h", &TPaneSize::h}, {"xl", &TPaneSize::xl}, {"yl", &TPaneSize::yl},
        {"xr", &TPaneSize::xr}, {"yr", &TPaneSize::yr}, {"SPrice", &TPaneSize::SPrice},
        {"SInPrice", &TPaneSize::SInPrice}, {"InS", &TPaneSize::InS}, {"R1", &TPaneSize::R1},
        {"R2", &TPaneSize::R2}, {"R3", &TPaneSize::R3}, {"R4", &TPaneSize::R4}, {"u90", &TPaneSize::u90},
        {"Porog", &TPaneSize::Porog}, {"Podelen", &TPaneSize::Podelen},
        {"IFStvOnBottomLine", &TPaneSize::IFStvOnBottomLine}, {"IFStvOnVertLine", &TPaneSize::IFStvOnVertLine},
        {"InSash", &TPaneSize::InSash}, {"Arka", &TPaneSize::Arka}, {"Convex", &TPaneSize::Convex},
        {"NoPane", &TPaneSize::NoPane}, {"ShprossR", &TPaneSize::ShprossR}, {"S_ORID", &TPaneSize::S_ORID},
        {"SID", &TPaneSize::SID}, {"znoi", &TPaneSize::znoi}, {"TC", &TPaneSize::TC}, {"XC", &TPaneSize::XC},
        {"CS", &TPaneSize::CS}, {"SN", &TPaneSize::SN}, {"SLength", &TPaneSize::SLength},
        {"qtyp", &TPaneSize::qtyp}, {"panetypes_id", &TPaneSize::panetypes_id}, {"SType", &TPaneSize::SType},
        {"nor", &TPaneSize::nor}, {"nos", &TPaneSize::nos}, {"pw", &TPaneSize::pw}, {"qc", &TPaneSize::qc},
        {"PaneType", &TPaneSize::PaneType}, {"SashCode", &TPaneSize::SashCode}, {"ca", &TPaneSize::ca},
        {"cu", &TPaneSize::cu}, {"GlassW", &TPaneSize::GlassW},
    };
    const FixtureFile file(QStringLiteral("base_window.expected.xml"));
    TXMLItem *hand = file.Root().NamedItem(QStringLiteral("CalcPanes"))->SubItems(0);
    // Ties the table to the file: a member added to only one of them fails here instead of going
    // unchecked.
    ASSERT_EQ(hand->SubItemCount(), int(std::size(fields)));
    for (const auto &[name, member] : fields) {
        QString expected = hand->NamedItem(QString::fromLatin1(name))->Text();
        // Texts stand in quotes in the file, so an empty text is a pair of quotes; cutting the
        // first and last character leaves an empty string.
        if (expected.startsWith(QLatin1Char('"')))
            expected = expected.mid(1, expected.size() - 2);
        // Numbers and flags go through double, so true becomes "1" and 960.0 becomes "960".
        // QString::number keeps six significant digits by default, which is also how finely values
        // are compared.
        const QString actual = std::visit(
            [this](auto field) {
                const auto value = Pane().*field;
                // value is const, so decltype gives const QString. A comparison with plain QString
                // would send texts to the number branch, where the cast to double does not
                // compile.
                if constexpr (std::is_same_v<decltype(value), const QString>)
                    return value;
                else
                    return QString::number(double(value));
            },
            member);
        EXPECT_EQ(actual.toStdString(), expected.toStdString()) << name;
    }
    EXPECT_EQ(State.PaneCount, 1);
    EXPECT_EQ(State.LineModel.CConturS(), 1);
    EXPECT_EQ(State.paketc, 1);
    EXPECT_TRUE(State.LineModel.PaneActive(1));

    // The unit's one row, as the product list's first row of the hand-worked file.
    ASSERT_EQ(State.GlassList.Last, 0);
    TXMLItem *row = file.Root().NamedItem(QStringLiteral("CalcSpisok"))->SubItems(0);
    EXPECT_EQ(Row(0).prof, row->NamedItem(QStringLiteral("prof"))->Text());
    EXPECT_EQ(Row(0).znach, row->NamedItem(QStringLiteral("znach"))->AsFloat());
    EXPECT_EQ(Row(0).prize, row->NamedItem(QStringLiteral("prize"))->AsFloat());
    EXPECT_EQ(Row(0).nop, 1);
    // The root names begin with the pane's width and height and end with the size factor; what
    // lies between is left open here.
    EXPECT_EQ(State.CalcRootNames.mid(0, 4), (QStringList{QStringLiteral("960"), QStringLiteral("1160"),
                                                          QStringLiteral("*K_INOUT=1"), QStringLiteral("*КОДПОКРЫТИЯ=0")}));
    EXPECT_EQ(State.CalcRootNames.last(), QStringLiteral("*K_SIZE=1"));
}

// The unit's row stands at 40 before the rules, so one rule gives 40 x 1.3 = 52 and both give 40 x
// 1.69 = 67.6. The same factor has to appear in the last root name.
TEST_F(GlassStageTest, SizeRulesRaiseTheUnitRowsAndTheKSizeLine)
{
    Start("base_window");
    // The pane is 960 x 1160: 1.1136 m².
    Fixture.Settings().Set(QStringLiteral("Float"), 29, 2.0);
    struct Case {
        std::pair<int, int> sides; // setting 42
        const char *line;
        double prize;
    };
    // Limits of 0 x 0 catch no pane, while 1000 x 1200 lie above the sides of 960 and 1160.
    for (const Case &c : {Case{{0, 0}, "*K_SIZE=1.3", 52}, Case{{1000, 1200}, "*K_SIZE=1.69", 67.6}}) {
        SCOPED_TRACE(c.line);
        Fixture.Settings().Set(QStringLiteral("TwoIntegers"), 42, QVariantList{c.sides.first, c.sides.second});
        State.GlassList.Reset();
        Run();
        EXPECT_EQ(State.CalcRootNames.last(), QString::fromUtf8(c.line));
        EXPECT_DOUBLE_EQ(Row(0).prize, c.prize);
        EXPECT_DOUBLE_EQ(Row(0).inprize, c.prize);
    }
}

// The unit named after "z_" takes over the pane's name, type ID and object, and ZU leaves no row
// of its own in the list.
TEST_F(GlassStageTest, ReplacementUnitIsWalkedInsteadOfTheFirst)
{
    // The panel's unit ZU is an object whose row names "z_" and the unit 4-16-4.
    Goods(9201, "ZU", "z_4-16-4");
    Start("base_window");
    // OR_ID ties this pane type to the goods row 9201 added above; the panel then picks the type
    // by its name.
    AddRow(Fixture.Environment().panetypes(), {{QStringLiteral("ID"), 5},
                                               {QStringLiteral("NAME"), QStringLiteral("ZU")},
                                               {QStringLiteral("W"), 30},
                                               {QStringLiteral("QS"), 2},
                                               {QStringLiteral("OR_ID"), 9201}});
    Fixture.Panel().State().PaneTypeName = QStringLiteral("ZU");
    Run();
    ASSERT_EQ(State.GlassList.Last, 0);
    EXPECT_EQ(Row(0).prof, QStringLiteral("4-16-4"));
    EXPECT_EQ(Pane().name, QStringLiteral("4-16-4"));
    EXPECT_EQ(Pane().panetypes_id, 1);
    EXPECT_EQ(State.CurrentObjectID, 7);
    // Thickness and chambers stay those of the unit the pane started with.
    EXPECT_EQ(Pane().pw, 30);
}

// A unit fixed for the pane goes before the one chosen on the panel: name, ID and chambers come
// from type 2 although the panel still holds 4-16-4.
TEST_F(GlassStageTest, FixedUnitNamesThePane)
{
    Start("base_window");
    AddPaneType(2, "6-12-6", 24, 2);
    FixUnit("6-12-6", "B20S");
    Run();
    EXPECT_EQ(Pane().name, QStringLiteral("6-12-6"));
    EXPECT_EQ(Pane().panetypes_id, 2);
    EXPECT_EQ(Pane().qc, 2);
    EXPECT_EQ(Pane().GlassW, 12);
    ASSERT_EQ(State.GlassList.Last, 0);
    // The panel's glass unit stays the current pane type.
    EXPECT_EQ(Fixture.Environment().panetypes().FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("4-16-4"));
}

// An item finds its object by its own name with "_Объект" added, so "Film" leads to "Film_Объект".
// The panel's row comes first in the list, although the film's item was added before it.
TEST_F(GlassStageTest, SandwichAndFilmOfThePane)
{
    Goods(9301, "Sand_Объект", "p32");
    Goods(9302, "Film_Объект", "");
    Start("base_window");
    DataSet &items = Fixture.Environment().curkompl();
    // The three common keys are inserted after More is copied, so they win over an equal key in
    // it.
    const auto item = [&](int Tip, const char *Name, const QVariantMap &More) {
        QVariantMap fields = More;
        fields.insert(QStringLiteral("TIP"), Tip);
        fields.insert(QStringLiteral("PAR1"), 1.0);
        fields.insert(QStringLiteral("NAME"), QString::fromUtf8(Name));
        AddRow(items, fields);
    };
    // The pane's text joins NAME, CUP1Name, CUP3Name and UPRMS into "-Film / A / C // U". COL 2
    // becomes the row's quantity and PAR2 5 its coating code.
    item(6, "Film", {{QStringLiteral("MAT"), QStringLiteral("M")}, {QStringLiteral("UPRMS"), QStringLiteral("U")},
                     {QStringLiteral("CUP1Name"), QStringLiteral("A")}, {QStringLiteral("CUP3Name"), QStringLiteral("C")},
                     {QStringLiteral("COL"), 2}, {QStringLiteral("PAR2"), 5.0}});
    item(4, "Sand", {{QStringLiteral("MAT"), QStringLiteral("p32")}, {QStringLiteral("COL"), 1}, {QStringLiteral("PAR2"), 7.0}});
    // The pipeline captions a pane with its sandwich panel.
    State.PaneCaptions[1] = QStringLiteral("p32");
    Run();
    // The panel is the unit: named after its rows' groups, no unit rows of its own.
    EXPECT_EQ(Pane().name, QStringLiteral("p32"));
    EXPECT_EQ(Pane().PaneType, 3);
    EXPECT_EQ(Pane().shpros, QStringLiteral("-Film / A / C // U"));
    ASSERT_EQ(State.GlassList.Last, 1);
    EXPECT_EQ(Row(0).prof, QStringLiteral("Sand_Объект"));
    EXPECT_EQ(Row(0).vh, QStringLiteral("p32"));
    EXPECT_EQ(Row(1).prof, QStringLiteral("Film_Объект"));
    EXPECT_EQ(Row(1).vh, QStringLiteral("M // U"));
    EXPECT_EQ(Row(1).qty, 2);
    EXPECT_EQ(Row(1).nok, 1); // the film's record in curkompl
    // The coating codes of the items in their order, after the opening's lines.
    const QStringList codes = State.CalcRootNames.filter(QStringLiteral("*КОДПОКРЫТИЯ="));
    EXPECT_EQ(codes.mid(0, 3), (QStringList{QStringLiteral("*КОДПОКРЫТИЯ=0"), QStringLiteral("*КОДПОКРЫТИЯ=5"),
                                             QStringLiteral("*КОДПОКРЫТИЯ=7")}));

    // A film without its object is refused.
    item(6, "Bare", {{QStringLiteral("COL"), 1}});
    State.GlassList.Reset();
    const QString refusal = Refusal([this] { Run(); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("Невозможно рассчитать пленку: Bare !"))) << refusal.toStdString();
}

// With W6 at 0 on the frame the unit is refused by an exception in normal mode, while automation
// mode notes one message and lets the run go on.
TEST_F(GlassStageTest, UnitOnAProfileWithoutBeadSeat)
{
    Start("bars_window");
    // Writes W6 to the configuration record of every segment in the first frame contour, so no
    // side keeps another value.
    const auto frameSeat = [this](double W6) {
        TXMLItem *frame = FImage->LevelItem(1)->NamedItem(QStringLiteral("Conturs"))->SubItems(0);
        for (int k = 0; k < frame->SubItemCount(); ++k)
            FImage->GetConfigRecord(frame->SubItems(k))->NamedItem(QStringLiteral("W6"))->SetAsFloat(W6);
    };
    struct Case {
        double W6;
        bool automation;
        const char *raised;
        int messages;
    };
    for (const Case &c : {Case{10, false, "(nothing raised)", 0}, Case{0, false, "Пакет не может устанавливаться на порог", 0},
                          Case{0, true, "(nothing raised)", 1}}) {
        SCOPED_TRACE(c.raised);
        State.ResetAt(CalcResetPoint::Messages);
        State.GlassList.Reset();
        frameSeat(c.W6);
        // The flag is global and outlives the loop; the destructor switches it off again.
        Flags().AutomationMode = c.automation;
        EXPECT_TRUE(Refusal([this] { Run(); }).contains(QString::fromUtf8(c.raised)));
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_TRUE(Pane().R4);
    }
}

TEST_F(GlassStageTest, BadInputRaisesWithItsText)
{
    struct Case {
        const char *what;
        const char *model;
        // Called after Start, so it changes the image just raised; the lambdas capture this and
        // read FImage only when they run.
        std::function<void()> setUp;
        const char *text;
    };
    const Case cases[] = {
        {"bar without a name", "bars_window",
         [this] {
             // More than one record may carry the bar's name, so each match is blanked and not
             // just the first.
             TXMLItem *records = FImage->PParams();
             for (int i = 0; i < records->SubItemCount(); ++i)
                 if (records->SubItems(i)->NamedItem(QStringLiteral("Name"))->Text() == QStringLiteral("Шпросс26"))
                     records->SubItems(i)->NamedItem(QStringLiteral("Name"))->SetText(QString());
         },
         "В конструкции присутствуют фиктивные шпроссы"},
        {"template without formula", "base_window",
         [this] {
             Fixture.Document(QStringLiteral("TableCacheDoc")).Root()->NamedItem(QStringLiteral("PTemplates"))
                 ->NamedItem(QStringLiteral("1"))->SetAsBoolean(true);
         },
         "Ошибка получения параметров шаблона стеклопакетов"},
        {"unit without rows", "base_window",
         [this] { Fixture.Panel().State().PaneTypeName = QStringLiteral("NOUNIT"); },
         "Невозможно рассчитать стеклопакет: NOUNIT !"},
        // A catalogue without glass units leaves the panel's unit unchosen.
        {"no unit chosen", "base_window", [this] { Fixture.Panel().State().PaneTypeName.clear(); },
         "Невозможно рассчитать стеклопакет: стеклопакет не выбран. Выберите его на панели расчета; стеклопакеты "
         "задаются в конфигураторе каталога (Служебные - Конфигуратор - Стеклопакеты) !"},
        {"managed sizes without a given size", "base_window",
         [this] {
             // This change stays in the fixture's table after the loop, which is why the virtual
             // case below sets the field back to 0.
             DataSet &types = Fixture.Environment().constrtypes();
             types.Edit();
             types.FieldByName(QStringLiteral("ChangePaneSizes"))->SetAsInteger(1);
             types.Post();
         },
         "Управляемый режим расчета размеров пакета подразумевает указания размеров для всех проемов"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.model);
        c.setUp();
        const QString refusal = Refusal([this] { Run(); });
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.text))) << refusal.toStdString();
    }

    // A virtual construction never refuses missing rows.
    State.VirtualConstruction = true;
    Fixture.Panel().State().PaneTypeName = QStringLiteral("NOUNIT");
    Start("base_window");
    DataSet &types = Fixture.Environment().constrtypes();
    types.Edit();
    types.FieldByName(QStringLiteral("ChangePaneSizes"))->SetAsInteger(0);
    types.Post();
    // The same NOUNIT is refused in the table above, so the virtual flag alone makes the
    // difference.
    EXPECT_EQ(Refusal([this] { Run(); }), QStringLiteral("(nothing raised)"));
    State.VirtualConstruction = false;
}

// The copies bring the total to MaxPane + 1, one more than the table holds. The error comes after
// the first MaxPane panes have been counted, so PaneCount stops at the limit.
TEST_F(GlassStageTest, PaneAboveTheTableRaisesAfterTheOthers)
{
    Start("base_window");
    TXMLItem *glass = Glass();
    const TXMLItem *pane = glass->SubItems(0);
    for (int k = 1; k <= CalcState::MaxPane; ++k)
        glass->New(pane->Name())->CopyFrom(pane);
    EXPECT_THROW(Run(), ERangeError);
    EXPECT_EQ(State.PaneCount, CalcState::MaxPane);
}

// The item's bead name is matched without regard to case: "b20s" gives B20S silently, while B20F
// ends with B20S and a message. Panel selection and article filter must read the same after the
// call as before it.
TEST_F(GlassStageTest, BeadOfAFixedUnit)
{
    Start("base_window");
    AddPaneType(2, "6-12-6", 24, 2);
    FixturePanel &panel = Fixture.Panel();
    // Appended at the end, so 4-16-4 keeps index 0, the index expected back after the call.
    panel.SetItems(PanelSelector::PaneType, panel.Items(PanelSelector::PaneType) << QStringLiteral("6-12-6"));
    // Kind 3 is not in this set, so the sash bead can be found only if the call admits it for a
    // time.
    State.ArticleKindFilter = {0, 1};
    // The opening lies in a sash: sash beads (kind 3) are admitted.
    struct Case {
        const char *zdesc;
        const char *article;
        int messages;
    };
    for (const Case &c : {Case{"b20s", "B20S", 0}, Case{"B20F", "B20S", 1}}) {
        SCOPED_TRACE(c.zdesc);
        State.ResetAt(CalcResetPoint::Messages);
        DataSet &items = Fixture.Environment().curkompl();
        // Removes the previous case's record, so a single fixed unit exists for pane 1.
        items.EmptyDataSet();
        FixUnit("6-12-6", c.zdesc);
        // The start value matches no expected article, so an untouched result would show.
        QString article = QStringLiteral("default"), object = QStringLiteral("default");
        AssignPaneBeads(1, article, object);
        EXPECT_EQ(article, QString::fromUtf8(c.article));
        EXPECT_EQ(object, QString::fromUtf8(c.article));
        EXPECT_EQ(Messages(), c.messages);
        // The panel and the article filter are back, the change handler never ran.
        FixturePanel &panel = Fixture.Panel();
        EXPECT_EQ(panel.State().PaneTypeIndex, 0);
        EXPECT_EQ(panel.State().PaneTypeName, QStringLiteral("4-16-4"));
        EXPECT_TRUE(panel.PaneTypeChangeAttached);
        EXPECT_EQ(panel.FilterPCount, 0);
        EXPECT_EQ(State.ArticleKindFilter, (QSet<int>{0, 1}));
    }

    // Fictitious beads, or an opening without a fixed unit, keep the bead.
    QString article = QStringLiteral("default"), object;
    // Pane 2 has no fixed record; pane 1 has one, but FBox3 is set for its call. Both times
    // article must keep its start value.
    AssignPaneBeads(2, article, object);
    Fixture.Panel().State().FBox3 = true;
    AssignPaneBeads(1, article, object);
    EXPECT_EQ(article, QStringLiteral("default"));
    Fixture.Panel().State().FBox3 = false;

    // A fixed unit the panel does not offer is refused, the handler attached again.
    Fixture.Environment().curkompl().EmptyDataSet();
    FixUnit("8-8-8", "B20S");
    const QString refusal = Refusal([&] { AssignPaneBeads(1, article, object); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("Зафиксированный стеклопакет отсуствует в данной системе")) &&
                refusal.endsWith(QStringLiteral(": 8-8-8 !")))
        << refusal.toStdString();
    EXPECT_TRUE(Fixture.Panel().PaneTypeChangeAttached);
}

} // namespace
