/*
 * Runs the commands that build a new window model, from the main size dialog or from a template
 * grid, against a real TZkImage and checks the frame, imposts, sash codes and final level they
 * leave. The fixture answers the dialog from a script and passes a recording host, which notes
 * each level change and alignment request and then raises the image's level, so the later levels
 * are really built. Tests that run several cases reuse one image, so a case also has to replace
 * the model of the case before it. The recorded lists have to be cleared between such cases
 * wherever their whole content is compared. The last test adds a fake view and a scripted size
 * prompt to follow the questions asked after a template is built.
 */
#include "editor/core/new_model.h"

#include "editor/core/editor_prompts.h"
#include "editor/core/main_size_dialog.h"
#include "editor/core/model_templates.h"
#include "editor/draw/zk_draw_view.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"
#include "property_test_support.h"
#include "scripted_main_size_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// X and Y are a point of the frame and R the radius stored with that point, signed, 0 for a
// straight side. The template cases reuse R for the sash code expected at the point.
struct V {
    double X, Y, R;
};

// A seed line as the generator writes it.
struct Seed {
    int XN, YN, XK, YK;
    // Lets EXPECT_EQ compare whole vectors of seeds, so the order of the lines counts as well as
    // their coordinates.
    bool operator==(const Seed &) const = default;
};

std::vector<Seed> Seeds(const TXMLItem *Lines)
{
    std::vector<Seed> seeds;
    for (int i = 0; i < Lines->Count(); ++i) {
        const TXMLItem *l = Lines->SubItems(i);
        seeds.push_back({Int(l, mn::XN), Int(l, mn::YN), Int(l, mn::XK), Int(l, mn::YK)});
    }
    return seeds;
}

// Records what the commands ask of the forms around the editor; a level tab
// raises the model as the control form does.
class RecordingHost final : public NewModelHost {
public:
    explicit RecordingHost(TZkImage &Image)
        : FImage(Image)
    {
    }

    void ShowLevel(int Level) override
    {
        // The seeds as written, before the level build extends them.
        if (Level == 2)
            ImpostSeeds = Seeds(Item(FImage.LevelItem(1), mn::Lines));
        // Showing level 9 is the moment to read level 3: its lines are written by then, and
        // SetLevel below has not yet run for 9. Like ImpostSeeds, the list is overwritten by the
        // next build, not appended to.
        if (Level == 9)
            SashImpostSeeds = Seeds(Item(FImage.LevelItem(3), mn::Lines));
        Levels.push_back(Level);
        FImage.SetLevel(Level);
    }
    void LineAlign(int Kind) override
    {
        // The level and the selection are copied at the time of the call, because later steps
        // change both. An entry such as {23, 0, 5, 0} therefore proves that the right line was
        // selected on the right level before the alignment was asked for.
        Aligns.push_back({Kind, FImage.Level(), FImage.SelectType(), FImage.SelectIndex()});
    }
    // Recorded as kind 0, which is how the balcony cases tell the door's impost, {0, 3, 5, 0},
    // from the alignments on level 0.
    void AlignStvImpostUP() override { LineAlign(0); }

    struct Align {
        int Kind, Level, SelectType, SelectIndex;
        bool operator==(const Align &) const = default;
    };
    std::vector<int> Levels;
    std::vector<Align> Aligns;
    std::vector<Seed> ImpostSeeds;
    std::vector<Seed> SashImpostSeeds;

private:
    TZkImage &FImage;
};

class NewModelTest : public ::testing::Test {
protected:
    NewModelTest()
    {
        // The commands need a profile model in the image before they run. The dialog and the hook
        // set next are reached through free functions, not through the fixture's members.
        BuildProfileModel(image);
        SetMainSizeDialog(&dialog);
        InitNewCalcHook() = [this](bool Act) { newCalcs.push_back(Act); };
    }
    ~NewModelTest() override
    {
        // The dialog and the hook both refer to this fixture, so they are withdrawn before its
        // members are destroyed; otherwise a later test could reach a dead object.
        SetMainSizeDialog(nullptr);
        InitNewCalcHook() = nullptr;
    }

    const TXMLItem *Frame() { return Item(image.LevelItem(0), mn::Conturs)->SubItems(0); }
    const TXMLItem *Lines(int Level) { return Item(image.LevelItem(Level), mn::Lines); }
    int SashCode(int Contur)
    {
        // The codes sit in one item under a key made from the contour's index. Without that item
        // no sash has a code, which reads as 0.
        const TXMLItem *codes = FindItem(image.LevelItem(2), mn::SashCodes);
        return codes ? Int(codes, ModelName(SKey(Contur))) : 0;
    }

    // Points are compared by index, so the starting corner and the direction round the frame
    // matter too. A wrong count ends this helper, not the calling test, which goes on with its
    // other checks.
    void ExpectFrame(const std::vector<V> &Expected)
    {
        const ConturPoints points = ReadContur(Frame());
        ASSERT_EQ(points.size(), Expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(points[i].X, Expected[i].X, 0.01);
            EXPECT_NEAR(points[i].Y, Expected[i].Y, 0.01);
            EXPECT_NEAR(points[i].R, Expected[i].R, 0.01);
        }
    }

    TZkImage image;
    ScriptedMainSizeDialog dialog;
    // Members are built in the order declared: host refers to image, and commands to both, so
    // image has to stay above them.
    RecordingHost host{image};
    NewModel commands{image, host};
    std::vector<bool> newCalcs;
};

struct ShapeCase {
    const char *Name;
    int Tag;
    std::map<QString, int> Spins;
    std::map<QString, bool> Checks;
    std::vector<V> Frame;
    // Alignments expected for the shape. In these cases an alignment goes with an impost on level
    // 1, so the size of this list is also the expected number of lines there.
    std::vector<RecordingHost::Align> Aligns;
};

TEST_F(NewModelTest, DialogShapesBecomeTheFrame)
{
    // Arch radii follow from half the width h and the rise s, the height less the side height: R =
    // (h² + s²) / 2s. Width 1200, height 1500 and side 1200 give h = 600, s = 300 and R = 450000 /
    // 600 = 750. A rise above h is cut to a half circle: with height 1800 and side 900 the rise
    // 900 becomes 600, so the sides go up to 1200 and R is 600. With side height 0 the frame is
    // two points, and no impost appears although its box is checked.
    const std::vector<ShapeCase> cases = {
        {"rectangle", 0, {{"RSpinEdit2", 1200}, {"RSpinEdit1", 1400}}, {},
         {{0, 0, 0}, {0, 1400, 0}, {1200, 1400, 0}, {1200, 0, 0}}, {}},
        {"circle", 6, {{"KSpinEdit1", 500}}, {}, {{0, 500, 500}, {1000, 500, 500}}, {}},
        {"polygon with an intermediate point",
         2,
         {{"MSpinEdit1", 0}, {"MSpinEdit2", 1000}, {"MSpinEdit3", 0}, {"MSpinEdit4", 0},
          {"MSpinEdit5", 800}, {"MSpinEdit6", 0}, {"MSpinEdit7", 800}, {"MSpinEdit8", 900},
          {"MSpinEdit9", 1}, {"MSpinEdit10", 0}, {"MSpinEdit11", 0}, {"MSpinEdit12", -3000},
          {"MSpinEdit13", 700}, {"_1SP1", 400}, {"_2SP1", 1200}, {"_3SP1", 650}},
         {},
         {{0, 0, 0}, {0, 1000, 700}, {400, 1200, 650}, {800, 900, 0}, {800, 0, -3000}},
         {}},
        {"arch higher than a half circle, with its impost",
         4,
         {{"ASpinEdit2", 1200}, {"ASpinEdit1", 1800}, {"ASpinEdit3", 900}},
         {{"ACheckBox1", true}},
         {{1200, 0, 0}, {0, 0, 0}, {0, 1200, 600}, {1200, 1200, 0}},
         {{11, 1, 5, 0}}},
        {"arch without the impost", 4,
         {{"ASpinEdit2", 1200}, {"ASpinEdit1", 1500}, {"ASpinEdit3", 1200}}, {},
         {{1200, 0, 0}, {0, 0, 0}, {0, 1200, 750}, {1200, 1200, 0}}, {}},
        {"arch on its chord", 4, {{"ASpinEdit2", 1200}, {"ASpinEdit1", 300}, {"ASpinEdit3", 0}},
         {{"ACheckBox1", true}}, {{1200, 0, 0}, {0, 0, 750}}, {}},
        {"wide arch", 4, {{"ASpinEdit2", 50000}, {"ASpinEdit1", 30000}, {"ASpinEdit3", 5000}}, {},
         {{50000, 0, 0}, {0, 0, 0}, {0, 5000, 25000}, {50000, 5000, 0}}, {}},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        dialog.Tag = c.Tag;
        dialog.Spins = c.Spins;
        dialog.Checks = c.Checks;
        // Host and image serve all the shapes, so what the previous one recorded is dropped before
        // the command runs.
        host.Aligns.clear();
        host.Levels.clear();
        newCalcs.clear();
        commands.NewModelAExecute();
        ExpectFrame(c.Frame);
        EXPECT_EQ(newCalcs, std::vector<bool>{true});
        // The build has to start again from level 0 and stop at level 1, whatever level the
        // previous shape left.
        EXPECT_EQ(host.Levels.front(), 0);
        EXPECT_EQ(host.Levels.back(), 1);
        EXPECT_EQ(host.Aligns, c.Aligns);
        EXPECT_EQ(Lines(1)->Count(), int(c.Aligns.size()));
    }
}

TEST_F(NewModelTest, ArchImpostIsSeededAtHalfTheSideHeight)
{
    dialog.Tag = 4;
    // The rise is 1500 - 1000 = 500, below the half width of 600, so the side height stays 1000
    // and the impost is expected at 500.
    dialog.Spins = {{"ASpinEdit2", 1200}, {"ASpinEdit1", 1500}, {"ASpinEdit3", 1000}};
    dialog.Checks = {{"ACheckBox1", true}};
    commands.NewModelAExecute();
    ASSERT_EQ(Lines(1)->Count(), 1);
    const TXMLItem *impost = Lines(1)->SubItems(0);
    EXPECT_EQ(Num(impost, mn::Y1), 500);
    EXPECT_EQ(Num(impost, mn::Y2), 500);
    EXPECT_EQ(Num(impost, mn::X2), 1200);
    EXPECT_EQ(Int(image.GetConfigRecord(impost), ModelName("DP")), 1);
}

TEST_F(NewModelTest, CancelOrBadArchLeavesTheModel)
{
    // The saved bytes are compared, so even a small change left behind by a refused or cancelled
    // command would show.
    const QByteArray before = image.Data()->SaveToBytes();
    // In turn: a side as high as the arch, which leaves no rise; no width; no height; and a side
    // higher than the whole arch. Each has to throw before the model, the hook or the host is
    // touched, as the checks at the end cover these runs too.
    const std::vector<std::map<QString, int>> arches = {
        {{"ASpinEdit2", 1200}, {"ASpinEdit1", 900}, {"ASpinEdit3", 900}},
        {{"ASpinEdit2", 0}, {"ASpinEdit1", 900}, {"ASpinEdit3", 300}},
        {{"ASpinEdit2", 1200}, {"ASpinEdit1", 0}, {"ASpinEdit3", 0}},
        {{"ASpinEdit2", 1200}, {"ASpinEdit1", 900}, {"ASpinEdit3", 1000}},
    };
    dialog.Tag = 4;
    for (const auto &spins : arches) {
        dialog.Spins = spins;
        EXPECT_THROW(commands.NewModelAExecute(), Exception);
    }
    dialog.Tag = 0;
    dialog.Spins = {{"RSpinEdit2", 1200}, {"RSpinEdit1", 1400}};
    // The sizes are good this time, so declining the dialog is the sole reason for nothing to be
    // built. This path returns without throwing.
    dialog.Accept = false;
    commands.NewModelAExecute();
    EXPECT_EQ(image.Data()->SaveToBytes(), before);
    EXPECT_TRUE(newCalcs.empty());
    EXPECT_TRUE(host.Levels.empty());
}

struct BalconyCase {
    const char *Name;
    const char *Radio;
    std::vector<V> Frame;
    // X of the vertical line expected in the middle of each window, in the order the lines are
    // written.
    std::vector<double> LineX;
    std::vector<RecordingHost::Align> Aligns;
    // Index of the door's contour on level 2, counted from the left: 1 when a window stands before
    // the door, otherwise 0. DoorCode is the sash code expected there.
    int DoorContur;
    int DoorCode;
};

TEST_F(NewModelTest, BalconyBlockDividesItsWindowsAndOpensTheDoor)
{
    // The door is 700 wide and 2100 high, and a window hangs from the common top edge. The left
    // one, 1400 high, has its bottom at 2100 - 1400 = 700, the right one, 1600 high, at 500. Two
    // windows give a width of 1200 + 700 + 1200 = 3100, with dividing lines at 1200 / 2 = 600 and
    // 1900 + 600 = 2500.
    const std::vector<BalconyCase> cases = {
        {"left window", "RadioButton1",
         {{0, 2100, 0}, {1900, 2100, 0}, {1900, 0, 0}, {1200, 0, 0}, {1200, 700, 0}, {0, 700, 0}},
         {600},
         {{23, 0, 5, 0}, {0, 3, 5, 0}},
         1, 10},
        {"right window", "RadioButton2",
         {{0, 2100, 0}, {1900, 2100, 0}, {1900, 500, 0}, {700, 500, 0}, {700, 0, 0}, {0, 0, 0}},
         {1300},
         {{21, 0, 5, 0}, {0, 3, 5, 0}},
         0, 9},
        {"two windows", "RadioButton3",
         {{0, 2100, 0}, {3100, 2100, 0}, {3100, 500, 0}, {1900, 500, 0}, {1900, 0, 0},
          {1200, 0, 0}, {1200, 700, 0}, {0, 700, 0}},
         {600, 2500},
         {{23, 0, 5, 0}, {21, 0, 5, 1}, {0, 3, 5, 0}},
         1, 10},
    };
    dialog.Tag = 3;
    for (const BalconyCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // All six sizes are set in every case, so those of a window that the chosen radio button
        // leaves out must not affect the frame.
        dialog.Spins = {{"BSpinEdit1", 1400}, {"BSpinEdit2", 1200}, {"BSpinEdit3", 1600},
                        {"BSpinEdit4", 1200}, {"BSpinEdit5", 2100}, {"BSpinEdit6", 700}};
        dialog.Checks = {{QString::fromLatin1(c.Radio), true}};
        host.Aligns.clear();
        host.Levels.clear();
        commands.NewModelAExecute();
        ExpectFrame(c.Frame);
        // Has to stop the test on a mismatch, since the loop below indexes LineX by the line's
        // number.
        ASSERT_EQ(Lines(0)->Count(), int(c.LineX.size()));
        for (int i = 0; i < Lines(0)->Count(); ++i) {
            EXPECT_EQ(Num(Lines(0)->SubItems(i), mn::X1), c.LineX[std::size_t(i)]);
            EXPECT_EQ(Txt(image.GetConfigRecord(Lines(0)->SubItems(i)), ModelName("DName")),
                      QStringLiteral("p_h"));
        }
        EXPECT_EQ(host.Aligns, c.Aligns);
        EXPECT_EQ(SashCode(c.DoorContur), c.DoorCode);
        ASSERT_EQ(Lines(3)->Count(), 1);
        // The door's own impost lies at half its height, 2100 / 2 = 1050, on level 3 and not among
        // the frame's lines on level 0.
        EXPECT_EQ(Num(Lines(3)->SubItems(0), mn::Y1), 1050);
        EXPECT_EQ(host.Levels.back(), 9);
        EXPECT_EQ(image.Level(), 9);
    }
}

struct TemplateCase {
    const char *Name;
    // Cell codes by row, the top row first, while Y grows upwards: in the case of rows 1 and 3,
    // "01" is found at Y 1850 and "02" at 750.
    std::vector<std::vector<const char *>> Rows;
    bool Vertical;
    int W, H;
    std::vector<Seed> ImpostSeeds;
    std::vector<Seed> SashImpostSeeds;
    // A point of each sash and the code it gets (0: none).
    std::vector<V> SashPoints;
};

// Cells that Rows does not name keep the grid's own default, so an empty row stays a gap in the
// grid.
ModelTemplateGrid GridOf(const std::vector<std::vector<const char *>> &Rows, bool Vertical)
{
    ModelTemplateGrid grid;
    grid.VerticalThrough = Vertical;
    for (std::size_t r = 0; r < Rows.size(); ++r)
        for (std::size_t c = 0; c < Rows[r].size(); ++c)
            grid.Cells[r][c] = QString::fromLatin1(Rows[r][c]);
    return grid;
}

TEST_F(NewModelTest, TemplatesBuildTheirFrameImpostsAndSashes)
{
    // Cells are 700 wide; a single row is 1500 high and a second adds 700 on top, hence 2200 with
    // the division at 1500. The through line comes first: horizontally it runs the full width at
    // 1500, vertically it stands at X 700. Other seeds are stubs of 2 or 3 units around the middle
    // of the place they divide, such as 1849 to 1852 for the upper row, whose middle is 1500 + 350
    // = 1850. An impost inside a cell is seeded at 500, among the level 1 lines for "316" but
    // among the sash lines of level 3 for "302".
    const std::vector<TemplateCase> cases = {
        {"one fixed cell", {{"16"}}, false, 700, 1500, {}, {}, {{350, 750, 0}}},
        {"fixed and tilt-turn right", {{"16", "10"}}, false, 1400, 1500,
         {{700, 749, 700, 752}}, {}, {{350, 750, 0}, {1050, 750, 10}}},
        {"rows 1 and 3", {{"01"}, {}, {"02"}}, false, 700, 2200, {{0, 1500, 700, 1500}}, {},
         {{350, 1850, 1}, {350, 750, 2}}},
        {"horizontal through, rows of 2 and 1", {{"09", "10"}, {"16"}}, false, 1400, 2200,
         {{0, 1500, 1400, 1500}, {700, 1849, 700, 1852}}, {},
         {{350, 1850, 9}, {1050, 1850, 10}, {700, 750, 0}}},
        {"vertical through, two rows of two", {{"16", "16"}, {"16", "08"}}, true, 1400, 2200,
         {{700, 1099, 700, 1101}, {1049, 1500, 1051, 1500}, {349, 1500, 351, 1500}}, {},
         {{1050, 750, 8}, {350, 750, 0}, {350, 1850, 0}}},
        {"fixed cell with an impost", {{"316"}}, false, 700, 1500, {{349, 500, 351, 500}}, {},
         {{350, 250, 0}, {350, 1000, 0}}},
        {"sash with an impost", {{"16", "302"}}, false, 1400, 1500, {{700, 749, 700, 752}},
         {{1049, 500, 1051, 500}}, {{1050, 500, 2}}},
    };
    for (const TemplateCase &c : cases) {
        SCOPED_TRACE(c.Name);
        newCalcs.clear();
        commands.GenerateSnadartModelAExecute(GridOf(c.Rows, c.Vertical));
        EXPECT_EQ(newCalcs, std::vector<bool>{true});
        ExpectFrame({{0, 0, 0}, {0, double(c.H), 0}, {double(c.W), double(c.H), 0}, {double(c.W), 0, 0}});
        EXPECT_EQ(host.ImpostSeeds, c.ImpostSeeds);
        EXPECT_EQ(host.SashImpostSeeds, c.SashImpostSeeds);
        const TXMLItem *sashes = Item(image.LevelItem(2), mn::Conturs);
        for (const V &p : c.SashPoints) {
            SCOPED_TRACE(testing::Message() << p.X << ", " << p.Y);
            // Sashes are looked up by a point inside them, so the cases do not depend on the order
            // in which the build numbers the contours.
            const int contur = FindConturAtPoint(sashes, p.X, p.Y);
            ASSERT_GE(contur, 0);
            EXPECT_EQ(SashCode(contur), int(p.R));
        }
        EXPECT_EQ(image.Level(), 9);
    }
}

TEST_F(NewModelTest, ForeignTemplateBuildsNothing)
{
    const QByteArray before = image.Data()->SaveToBytes();
    // An empty grid, an unknown code beside a good one, a code that is no number, and a bad cell
    // below a good one. One bad cell refuses the whole template, so the good "16" must not be
    // built either.
    for (const auto &rows : std::vector<std::vector<std::vector<const char *>>>{
             {}, {{"16", "99"}}, {{"x"}}, {{"16"}, {"3"}}}) {
        commands.GenerateSnadartModelAExecute(GridOf(rows, false));
        EXPECT_EQ(image.Data()->SaveToBytes(), before);
    }
    EXPECT_TRUE(newCalcs.empty());
    EXPECT_TRUE(host.Levels.empty());
}

// The result level's overall sizes as the rendering pass lists them, from the
// frame's extent: both chains (P 1 and 0) of widths and heights, mixed with
// a radius label.
class SizeLabelView final : public ZkDrawView {
public:
    void Paint(TZkImage &Image) override
    {
        // Labels belong to the result level, so repaints during the lower levels add nothing.
        if (Image.Level() != 9)
            return;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        GetConturBounds(ReadContur(Item(Image.LevelItem(0), mn::Conturs)->SubItems(0)), minX, minY,
                        maxX, maxY, false);
        // The order is mixed on purpose: the command has to sort out chain 1 before chain 0 and
        // width (T 1) before height (T 2) itself, and pass over the radius label, T 10.
        const struct {
            int T, P;
        } labels[] = {{2, 0}, {1, 1}, {10, 1}, {1, 0}, {2, 1}};
        for (const auto &label : labels) {
            TXMLItem *rec = Item(Image.LevelItem(9), QStringLiteral("Sizes"))->New();
            const double L = label.T == 1 ? maxX : maxY;
            SetInt(rec, mn::T, label.T);
            SetInt(rec, ModelName("P"), label.P);
            SetNum(rec, label.T == 1 ? mn::XK : mn::YK, L);
            SetNum(rec, ModelName("L"), L);
            // Comes back as the upper limit of the question: a width of 1400 is asked with a
            // maximum of 2800.
            SetNum(rec, ModelName("ML"), 2 * L);
        }
    }
    void MakeAlign(TZkImage & /*Image*/) override {}
    void EditLineProperties(TZkImage & /*Image*/, bool /*ShowF*/) override {}
    void EditBarProperties(TZkImage & /*Image*/) override {}
};

// Answers the size dialog from a list, an answer of 0 cancelling; While runs
// as the dialog is open.
class ScriptedSizes final : public QuerySizePrompt {
public:
    bool Ask(SizeQuery &Query) override
    {
        // Noted before While runs, so the entry shows the question as it was put, whatever a
        // redraw then does to the labels.
        Asked.push_back({Query.Current, Query.Max});
        if (While)
            While();
        // An exhausted list also answers 0, so an unexpected extra question is cancelled and shows
        // up in Asked instead of hanging the test.
        const int answer = Answers.empty() ? 0 : Answers.front();
        if (!Answers.empty())
            Answers.erase(Answers.begin());
        Query.Result = answer;
        return answer != 0;
    }
    std::vector<int> Answers;
    std::vector<std::pair<int, int>> Asked;
    std::function<void()> While;
};

// With and without the designer redrawing while a question is open (it
// settles its size as the first dialog shows).
TEST_F(NewModelTest, TemplateLeadsThroughTheOverallSizes)
{
    SizeLabelView view;
    image.SetView(&view);
    // Both rounds start from the same template, 1400 by 1500, and must ask the same questions. In
    // the second the labels are painted anew during each question, so the command cannot rely on
    // records it read before asking.
    for (const bool redraw : {false, true}) {
        SCOPED_TRACE(redraw ? "redrawn while asked" : "not redrawn");
        ScriptedSizes sizes;
        // Width 1600, height 1700, width cancelled, height 1800. Later questions show the sizes
        // already changed, 1600 and 1700, and the frame ends at 1600 by 1800.
        sizes.Answers = {1600, 1700, 0, 1800};
        if (redraw)
            sizes.While = [this] { image.UpdateDrawing(true); };
        SetQuerySizePrompt(&sizes);
        commands.GenerateSnadartModelAExecute(GridOf({{"16", "16"}}, false));
        SetQuerySizePrompt(nullptr);
        // Widths and heights of the first chain, then of the second; the
        // cancelled width stays.
        const std::vector<std::pair<int, int>> asked = {{1400, 2800}, {1500, 3000}, {1600, 3200},
                                                        {1700, 3400}};
        EXPECT_EQ(sizes.Asked, asked);
        ExpectFrame({{0, 0, 0}, {0, 1800, 0}, {1600, 1800, 0}, {1600, 0, 0}});
    }
    // The view is local to this test while the image belongs to the fixture and outlives it, so it
    // is detached here.
    image.SetView(nullptr);
}

} // namespace
