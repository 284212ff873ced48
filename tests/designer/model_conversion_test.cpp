// The conversions between the graphic editor's model and the classic line
// model, checked against the models worked out by hand.

#include "classic_tools_fixture.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "designer/designer_seams.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>

namespace {

using Points = std::vector<LinePoint>;

// The points sorted by X, then Y, for comparisons that do not care where an
// outline starts.
Points Sorted(Points List)
{
    std::sort(List.begin(), List.end(), [](LinePoint A, LinePoint B) { return A.X != B.X ? A.X < B.X : A.Y < B.Y; });
    return List;
}

// A region's vertices without the closing repeat.
Points RegionPoints(const TLineModel &Model, int Region)
{
    Points points;
    const RegionVertices &vertices = Model.Regions(Region);
    // The last vertex repeats the first and is skipped. Adding 1 to j rather than taking 1 from
    // the unsigned size keeps an empty region from wrapping round to a huge count.
    for (std::size_t j = 0; j + 1 < vertices.size(); ++j)
        points.push_back({vertices[j].X, vertices[j].Y});
    return Sorted(points);
}

Points ContourPoints(const TXMLItem *Contour)
{
    Points points;
    for (int j = 0; j < Contour->Count(); ++j)
        points.push_back({Num(Contour->SubItems(j), mn::X), Num(Contour->SubItems(j), mn::Y)});
    return Sorted(points);
}

Points Rectangle(double X1, double Y1, double X2, double Y2)
{
    return Sorted({{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}});
}

// Both lists must be in the same order: results come through Sorted, and literal expectations are
// written already sorted. The size check returns from this helper alone, keeping the loop within
// both lists while the calling test goes on.
void ExpectPoints(const Points &Actual, const Points &Expected)
{
    ASSERT_EQ(Actual.size(), Expected.size());
    for (std::size_t i = 0; i < Actual.size(); ++i) {
        EXPECT_NEAR(Actual[i].X, Expected[i].X, 1e-6) << i;
        EXPECT_NEAR(Actual[i].Y, Expected[i].Y, 1e-6) << i;
    }
}

// The ends of a line, the first end the one with the smaller X, then Y.
Points Ends(LinePoint A, LinePoint B)
{
    return Sorted({A, B});
}

// Level and Levels go through Face.Model at each call, so after a test has put a fresh image there
// they read the new one. Pointers got from them before the exchange belong to the former image.
class ConversionTest : public ClassicToolsTest {
protected:
    TXMLItem *Level(int N) { return Face.Model->LevelItem(N); }
    TXMLItem *Levels(int N, const ModelName &Name) { return FindItem(Level(N), Name); }

    // The impost window with its sash turned to tilt-turn left (9) and a
    // horizontal glazing bar at Y 700 across the fixed field on the left.
    void ImpostWindowWithBar()
    {
        UseModel(QStringLiteral("impost_window"));
        SetInt(Item(Level(2), mn::SashCodes), ModelName("S1"), 9);
        TXMLItem *bar = Item(Level(6), mn::Lines)->New();
        // The seed runs from X 100 to 500 and so touches neither the frame nor the impost; the
        // converted bar is expected to span the full field, 0 to 600.
        SetNum(bar, mn::XN, 100);
        SetNum(bar, mn::YN, 700);
        SetNum(bar, mn::XK, 500);
        SetNum(bar, mn::YK, 700);
        SetInt(bar, mn::ConfigID, 50);
        SetTxt(Face.Model->GetConfigRecord(bar), mn::NAME, QStringLiteral("Шпросс26"));
        Face.Model->SetLevel(9);
    }
};

} // namespace

// Goes both ways with one model: the classic result is checked in full, then converted into an
// empty image and checked again. Fixed glass is 16 in the classic model and 0 in the graphic one,
// while the sash code 9 is the same in both.
TEST_F(ConversionTest, ImpostWindowGoesToTheClassicModelAndBackWhole)
{
    ImpostWindowWithBar();
    Window->ConvertToOldDesigner();

    // Classic: millimetres with Y down, the frame 1200 x 1400.
    const TLineModel &model = Model();
    EXPECT_EQ(Window->ModelTip(), 0);
    EXPECT_EQ(Window->ModelName(), QString());
    EXPECT_FALSE(Face.Graphic);
    EXPECT_DOUBLE_EQ(model.DrawScale(), 1.0);
    // Frames take the regions from CConturR up to 0, so 0 means one frame and -1 would mean two.
    ASSERT_EQ(model.CConturR(), 0);
    ExpectPoints(RegionPoints(model, 0), Rectangle(0, 0, 1200, 1400));
    ASSERT_EQ(model.LineCount(), 1);
    ExpectPoints(Ends(model.Lines(1).End1(), model.Lines(1).End2()), {{600, 0}, {600, 1400}});
    EXPECT_FALSE(model.Lines(1).nastvor);
    EXPECT_FALSE(model.Lines(1).shtulp);
    ASSERT_EQ(model.CContur(), 2);
    // The order in which the two openings are numbered is left open. Sorted points begin with the
    // smallest X, so the region that begins at 0 is the left one, and 3 - left gives the other
    // number, 2 for 1 and 1 for 2.
    const int left = RegionPoints(model, 1).front().X == 0 ? 1 : 2;
    const int right = 3 - left;
    ExpectPoints(RegionPoints(model, left), Rectangle(0, 0, 600, 1400));
    ExpectPoints(RegionPoints(model, right), Rectangle(600, 0, 1200, 1400));
    EXPECT_EQ(model.SashCodeByNOS(left), 16);
    EXPECT_EQ(model.SashCodeByNOS(right), 9);
    ASSERT_EQ(model.LinedCount(), 1);
    const GlazingBarLine &bar = model.LINED(1);
    // Across the field from the frame to the impost, at 1400 - 700.
    ExpectPoints(Ends(bar.End1(), bar.End2()), {{0, 700}, {600, 700}});
    EXPECT_EQ(bar.NAME, QStringLiteral("Шпросс26"));
    EXPECT_TRUE(ModelFile().Marks(left).DEV);
    EXPECT_FALSE(ModelFile().Marks(right).DEV);
    EXPECT_EQ(Window->SpinValue(QStringLiteral("RSpinEdit1")), 1400);
    EXPECT_EQ(Window->SpinValue(QStringLiteral("RSpinEdit2")), 1200);

    // And back into a fresh graphic model.
    Face.Model = std::make_unique<TZkImage>();
    // ProductImage is a plain pointer taken from Face.Model, so it must be set again whenever the
    // image is replaced, or it would point to the one just let go.
    Calc().ProductImage = Face.Model.get();
    ClassicSeams().ConvertToNewDesigner(*Window, false);
    EXPECT_EQ(Window->ModelTip(), DesignerWindow::GraphicEditor);
    EXPECT_TRUE(Face.Graphic);
    const TXMLItem *frames = Levels(0, mn::Conturs);
    ASSERT_EQ(frames->Count(), 1);
    EXPECT_EQ(frames->SubItems(0)->Name(), QStringLiteral("0"));
    ExpectPoints(ContourPoints(frames->SubItems(0)), Rectangle(0, 0, 1200, 1400));
    const TXMLItem *imposts = Levels(1, mn::Lines);
    ASSERT_EQ(imposts->Count(), 1);
    const TXMLItem *impost = imposts->SubItems(0);
    ExpectPoints(Ends({Num(impost, mn::XN), Num(impost, mn::YN)}, {Num(impost, mn::XK), Num(impost, mn::YK)}),
                 {{600, 0}, {600, 1400}});
    EXPECT_TRUE(Bool(impost, ModelName("IfSetShtulpAuto")));
    const TXMLItem *sashes = Levels(2, mn::Conturs);
    ASSERT_EQ(sashes->Count(), 2);
    for (int k = 0; k < 2; ++k) {
        const bool isRight = ContourPoints(sashes->SubItems(k)).front().X >= 600;
        EXPECT_EQ(Int(Levels(2, mn::SashCodes), ModelName(SKey(k))), isRight ? 9 : 0) << k;
    }
    const TXMLItem *bars = Levels(6, mn::Lines);
    ASSERT_EQ(bars->Count(), 1);
    const TXMLItem *line = bars->SubItems(0);
    ExpectPoints(Ends({Num(line, mn::XN), Num(line, mn::YN)}, {Num(line, mn::XK), Num(line, mn::YK)}),
                 {{0, 700}, {600, 700}});
    EXPECT_EQ(Txt(Face.Model->GetConfigRecord(line), ModelName("Name")), QStringLiteral("Шпросс26"));
    EXPECT_EQ(Face.Model->Level(), 9);
}

// An empty image is not refused: the conversion is expected to put a frame of 1 by 1 with one
// fixed pane in place of the missing outline, stored as four lines and four points, one for each
// side and corner.
TEST_F(ConversionTest, AModelWithoutFrameOpeningsBecomesTheUnitSquare)
{
    Face.Model = std::make_unique<TZkImage>();
    Calc().ProductImage = Face.Model.get();
    Window->ConvertToOldDesigner();
    ASSERT_EQ(Model().CConturR(), 0);
    ExpectPoints(RegionPoints(Model(), 0), Rectangle(0, 0, 1, 1));
    // Its one opening, fixed glass.
    ASSERT_EQ(Model().CContur(), 1);
    ExpectPoints(RegionPoints(Model(), 1), Rectangle(0, 0, 1, 1));
    EXPECT_EQ(Model().SashCodeByNOS(1), 16);
    EXPECT_EQ(Tables.Lines.RecordCount(), 4);
    EXPECT_EQ(Tables.Points.RecordCount(), 4);
}

namespace {

// Classic models drawn by hand: frames as regions CConturR..0, no design lines.
class ToGraphicTest : public ConversionTest {
protected:
    // Scale 1 keeps the drawn coordinates and the expected millimetres the same numbers. Mode 0
    // takes the window out of the graphic editor before the conversion is to bring it back.
    ToGraphicTest()
    {
        Model().SetDrawScale(1);
        Window->SetModelTip(0);
    }
    // CConturR is lowered but not raised here: after frame -1, adding frame 0 leaves it at -1. A
    // test that counts on the number of frames must therefore start it from 0.
    void Frame(int Region, double X1, double Y1, double X2, double Y2)
    {
        SetOpening(Region, X1, Y1, X2, Y2, 0);
        if (Region < Model().CConturR())
            Model().SetCConturR(Region);
        Model().SetYG(1400);
    }
    void Convert(bool ConvertADS = false) { ClassicSeams().ConvertToNewDesigner(*Window, ConvertADS); }
};

} // namespace

TEST_F(ToGraphicTest, TwoFramesBecomeContoursNamedByTheirRegions)
{
    Model().SetCConturR(0);
    Frame(-1, 0, 0, 500, 1400);
    Frame(0, 600, 0, 1200, 1400);
    Model().SetCContur(0);
    Convert();
    const TXMLItem *frames = Levels(0, mn::Conturs);
    ASSERT_EQ(frames->Count(), 2);
    EXPECT_EQ(frames->SubItems(0)->Name(), QStringLiteral("-1"));
    EXPECT_EQ(frames->SubItems(1)->Name(), QStringLiteral("0"));
    ExpectPoints(ContourPoints(frames->SubItems(0)), Rectangle(0, 0, 500, 1400));
    ExpectPoints(ContourPoints(frames->SubItems(1)), Rectangle(600, 0, 1200, 1400));
}

TEST_F(ToGraphicTest, TheLaterOfTwoSashOpeningsInOneSashContourGivesItsType)
{
    Frame(0, 0, 0, 1200, 1400);
    // No line divides the frame, so both openings fall into the one sash contour S0. Opening 2
    // comes later, so its code 2 replaces the 1.
    SetOpening(1, 0, 0, 600, 1400, 1);
    SetOpening(2, 600, 0, 1200, 1400, 2);
    Convert();
    ASSERT_EQ(Levels(2, mn::Conturs)->Count(), 1);
    EXPECT_EQ(Int(Levels(2, mn::SashCodes), ModelName("S0")), 2);

    // A fixed opening leaves the code 0.
    SetOpening(1, 0, 0, 1200, 1400, 16);
    Model().SetCContur(1);
    Convert();
    EXPECT_EQ(Int(Levels(2, mn::SashCodes), ModelName("S0")), 0);
}

TEST_F(ToGraphicTest, AShtulpIsLeftUnlessItsCarrierHasTheHigherNumber)
{
    Frame(0, 0, 0, 1200, 1400);
    Model().SetCContur(0);
    AddLineRecord({600, 0}, {600, 1400});
    // The type is 2 when noug is greater than noug1, as in 2 against 1; 1 against 2 and the tie 1
    // against 1 both give 1.
    for (const auto &[noug, noug1, type] : {std::tuple{2, 1, 2}, std::tuple{1, 2, 1}, std::tuple{1, 1, 1}}) {
        LineRecord &line = Model().Lines(1);
        line.shtulp = true;
        line.noug = noug;
        line.noug1 = noug1;
        Convert();
        const TXMLItem *impost = Levels(1, mn::Lines)->SubItems(0);
        EXPECT_EQ(Int(impost, mn::LType), type) << noug << "|" << noug1;
    }
}

TEST_F(ToGraphicTest, AFailedConversionLeavesTheConstructionClassic)
{
    Frame(0, 0, 0, 1200, 1400);
    Model().SetCContur(0);
    // Differs from the mode 0 set by the fixture, so the check below can tell an untouched mode
    // from one that was reset.
    Window->SetModelTip(2);
    Face.Graphic = false;
    // Without the main data module's additions the last step fails.
    Calc().BindEnvironment(nullptr);
    // With true the additions are converted as well, which needs the environment just unbound. The
    // mode may change only once that step has succeeded.
    EXPECT_THROW(Convert(true), EDatabaseError);
    EXPECT_EQ(Window->ModelTip(), 2);
    EXPECT_FALSE(Face.Graphic);
}

// Classic Y runs down and graphic Y up, so the bottom edge at Y 1400 is looked for at 1400 - 1400
// = 0, while X stays as it is.
TEST_F(ToGraphicTest, EdgeProfilesGoToTheFrameEdgesTheyLieOn)
{
    Frame(0, 0, 0, 1200, 1400);
    Model().SetCContur(0);
    SegmentProfileRecord special;
    special.Set = true;
    special.X1 = 1200; // the bottom edge, either way round
    special.Y1 = 1400;
    special.X2 = 0;
    special.Y2 = 1400;
    special.OLDW = 30;
    special.Slots[0].ARTICUL = QStringLiteral("SP30");
    SegmentProfileRecord extender = special;
    extender.X1 = extender.X2 = 0; // the left edge
    extender.Y1 = 0;
    extender.OLDW = 20;
    extender.Slots[0].ARTICUL = QStringLiteral("EXT20");
    SegmentProfileRecord unset = special;
    // Lies on the same bottom edge with another width; if Set were ignored, 99 could take the
    // place of the 30 expected below.
    unset.Set = false;
    unset.OLDW = 99;
    ModelFile().SProfile = {special, unset};
    ModelFile().AProfile = {extender};
    Convert();

    // The graphic edge from each vertex to the next, by its ends.
    const TXMLItem *contour = Levels(1, mn::Conturs)->SubItems(0);
    int bottom = -1;
    int left = -1;
    for (int b = 0; b < contour->Count(); ++b) {
        const TXMLItem *from = contour->SubItems(b);
        // The remainder closes the outline: with four vertices, edge 3 runs from vertex 3 to
        // vertex (3 + 1) % 4 = 0.
        const TXMLItem *to = contour->SubItems((b + 1) % contour->Count());
        if (Num(from, mn::Y) == 0 && Num(to, mn::Y) == 0)
            bottom = b;
        if (Num(from, mn::X) == 0 && Num(to, mn::X) == 0)
            left = b;
    }
    ASSERT_GE(bottom, 0);
    ASSERT_GE(left, 0);
    const TXMLItem *bottomRecord = Face.Model->GetConfigRecord(contour->SubItems(bottom));
    EXPECT_EQ(Num(bottomRecord, ModelName("SL")), 30);
    const TXMLItem *slot = FindItem(bottomRecord, ModelName("S1"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Text(), QStringLiteral("SP30"));
    EXPECT_EQ(Int(slot, ModelName("SAuto")), 1);
    const TXMLItem *leftRecord = Face.Model->GetConfigRecord(contour->SubItems(left));
    EXPECT_EQ(Num(leftRecord, ModelName("SL")), 20);
    // Extenders go to slot S4 and the profiles of SProfile to S1, so the left edge, which has just
    // an extender, must have no S1.
    EXPECT_EQ(FindItem(leftRecord, ModelName("S4"))->Text(), QStringLiteral("EXT20"));
    EXPECT_EQ(FindItem(leftRecord, ModelName("S1")), nullptr);
}

TEST_F(ConversionTest, FrameShapesGiveTheDesignerMode)
{
    UseModel(QStringLiteral("base_window"));
    Window->ConvertToOldDesigner();
    EXPECT_EQ(Window->ModelTip(), 0);
    EXPECT_EQ(Window->ModelName(), QString());

    UseModel(QStringLiteral("trapezoid_window"));
    Window->SetModelName(QStringLiteral("CUSTOM"));
    Window->ConvertToOldDesigner();
    EXPECT_EQ(Window->ModelTip(), 2);
    EXPECT_EQ(Window->ModelName(), QString());

    // Two frames side by side.
    UseModel(QStringLiteral("base_window"));
    TXMLItem *second = Levels(0, mn::Conturs)->New();
    for (const LinePoint &p : Points{{1300, 1400}, {2000, 1400}, {2000, 0}, {1300, 0}}) {
        TXMLItem *vertex = second->New();
        SetNum(vertex, mn::X, p.X);
        SetNum(vertex, mn::Y, p.Y);
        SetNum(vertex, mn::R, 0);
    }
    Face.Model->SetLevel(9);
    Window->ConvertToOldDesigner();
    EXPECT_EQ(Model().CConturR(), -1);
    EXPECT_EQ(Window->ModelTip(), 0);
    // The trapezoid's conversion had left the name empty, so with two frames it is set anew and
    // not left over from above.
    EXPECT_EQ(Window->ModelName(), QStringLiteral("CUSTOM"));
}

TEST_F(ConversionTest, FrameConnectorsAreOnlyAWarning)
{
    UseModel(QStringLiteral("base_window"));
    TXMLItem *connector = Item(Level(0), mn::Lines)->New();
    SetNum(connector, mn::XN, 1200);
    SetNum(connector, mn::YN, 0);
    SetNum(connector, mn::XK, 1200);
    SetNum(connector, mn::YK, 1400);
    Window->ConvertToOldDesigner();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("Соединители рамы"))) << Shown[0].toStdString();
    EXPECT_FALSE(Face.Graphic);
    EXPECT_EQ(Model().CContur(), 1);
}

namespace {

// A classic model that a refused conversion must leave alone.
class RefusedConversionTest : public ConversionTest {
protected:
    // The scale 2.5 differs from the 1 a finished conversion leaves, so a classic model that was
    // rebuilt or only partly restored shows up. The line count is 0 although a line record is
    // stored, so the count and the table are checked separately.
    RefusedConversionTest()
    {
        Tables.AddLine({1, 2}, {3, 4});
        Model().SetDrawScale(2.5);
        SetOpening(1, 0, 0, 10, 10, 2);
        Model().SetLineCount(0);
    }
    // The message of the refusal; the classic model must be as it was.
    QString Refusal()
    {
        // Stays empty when nothing is thrown, so the caller's comparison with the expected text
        // fails in that case too.
        QString message;
        try {
            Window->ConvertToOldDesigner();
        } catch (const Exception &error) {
            message = error.RawMessage();
        }
        EXPECT_EQ(Window->ModelTip(), DesignerWindow::GraphicEditor);
        EXPECT_TRUE(Face.Graphic);
        EXPECT_DOUBLE_EQ(Model().DrawScale(), 2.5);
        EXPECT_EQ(Model().CContur(), 1);
        EXPECT_EQ(Model().SashCodeByNOS(1), 2);
        EXPECT_EQ(Model().LineCount(), 0);
        EXPECT_EQ(Tables.Lines.RecordCount(), 1);
        EXPECT_EQ(Tables.Points.RecordCount(), 2);
        EXPECT_EQ(Window->ImpostRadius, 0);
        return message;
    }
};

const QString InEditor = QStringLiteral(" {Данную модель необходимо строить полностью в НГР}!");

} // namespace

TEST_F(RefusedConversionTest, AnImpostOnOneProfilePieceIsRefused)
{
    UseModel(QStringLiteral("impost_window"));
    // The change is made inside the conversion, after tab 9, so that it lands on the model already
    // worked out. Equal V1 and V2 put both ends of the impost on one profile piece.
    Face.AfterTab = [this](int Level) {
        if (Level == 9) {
            TXMLItem *impost = Levels(1, mn::Lines)->SubItems(0);
            SetInt(impost, mn::V1, Int(impost, mn::V2));
        }
    };
    EXPECT_EQ(Refusal(), QStringLiteral("{Старый построитель не позволяет считать арочные импоста, опирающиеся краями "
                                        "на одну и туже заготовку}.")
                             + InEditor);
}

TEST_F(RefusedConversionTest, ASashInASashIsRefused)
{
    UseModel(QStringLiteral("base_window"));
    // The parameter is called Tab because Level would hide the fixture's method of that name,
    // which the body needs.
    Face.AfterTab = [this](int Tab) {
        if (Tab != 9)
            return;
        TXMLItem *contour = Item(Level(4), mn::Conturs)->New();
        for (const LinePoint &p : Points{{100, 100}, {100, 500}, {500, 500}}) {
            TXMLItem *vertex = contour->New();
            SetNum(vertex, mn::X, p.X);
            SetNum(vertex, mn::Y, p.Y);
        }
        SetInt(Item(Level(4), mn::SashCodes), ModelName("S0"), 10);
    };
    EXPECT_EQ(Refusal(), QStringLiteral("{Старый построитель не позволяет считать створку в створке}.") + InEditor);
}

TEST_F(RefusedConversionTest, AnArchedGlazingBarIsRefused)
{
    ImpostWindowWithBar();
    Face.AfterTab = [this](int Level) {
        if (Level == 9)
            SetNum(Levels(6, mn::Lines)->SubItems(0), mn::R, 800);
    };
    EXPECT_EQ(Refusal(), QStringLiteral("{Старый построитель не позволяет считать арочные шпроссы}.") + InEditor);
}

TEST_F(RefusedConversionTest, AFailingImpostCommandPutsTheClassicModelBack)
{
    UseModel(QStringLiteral("impost_window"));
    // This failure comes from a command in the course of the conversion, not from a check of the
    // model's shape, so the classic model may already be changed and has to be restored.
    Candidate->FailToolMode = true;
    EXPECT_EQ(Refusal(), QStringLiteral("tool unknown"));
}

TEST_F(ConversionTest, ASashImpostIsPlacedFromItsPiecesOrElseFromItsOwnEnds)
{
    // The second pass empties DLines once tab 9 is reached, which leaves the seed's own ends as
    // the source of the position. Both passes must come to X 600.
    for (const bool withPieces : {true, false}) {
        UseModel(QStringLiteral("base_window"));
        TXMLItem *seed = Item(Level(3), mn::Lines)->New();
        SetNum(seed, mn::XN, 600);
        SetNum(seed, mn::YN, 300);
        SetNum(seed, mn::XK, 600);
        SetNum(seed, mn::YK, 1100);
        Face.Model->SetLevel(9);
        Face.AfterTab = [this, withPieces](int Level) {
            if (Level == 9 && !withPieces)
                EmptyItem(Item(this->Level(3), mn::DLines));
        };
        Window->ConvertToOldDesigner();
        ASSERT_EQ(Model().LineCount(), 1) << withPieces;
        const LineRecord &impost = Model().Lines(1);
        EXPECT_TRUE(impost.nastvor);
        EXPECT_DOUBLE_EQ(impost.X1, 600);
        EXPECT_DOUBLE_EQ(impost.X2, 600);
        // The sash's glass is in the two regions the impost makes inside it.
        ASSERT_EQ(Model().CContur(), 1);
        EXPECT_FALSE(Model().PaneActive(1));
        // Region 1, the sash opening, holds no glass itself. The regions from CContur + 1 to
        // CConturS are the parts inside it, here 2 and 3.
        EXPECT_EQ(Model().CConturS(), 3);
        EXPECT_EQ(Model().SashCodeByNOS(2), 16);
        EXPECT_TRUE(Model().PaneActive(3));
    }
}

TEST_F(ConversionTest, AdditionsFollowTheirOpeningIntoTheGraphicModel)
{
    ImpostWindowWithBar();
    Window->ConvertToOldDesigner();
    const int right = RegionPoints(Model(), 1).front().X == 0 ? 2 : 1;
    // The three records differ in TIP alone: 4 is expected to follow the glass of level 6, 3 the
    // sash of level 2, and 1 to keep the classic number and get no quantity.
    DataSet &additions = Calc().Environment().curkompl();
    for (const int tip : {4, 3, 1}) {
        additions.Append();
        additions.FieldByName(QStringLiteral("TIP"))->SetAsInteger(tip);
        additions.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(right);
        additions.Post();
    }
    Face.Model = std::make_unique<TZkImage>();
    Calc().ProductImage = Face.Model.get();
    Window->Label1DblClick(false);

    // The contour of each level right of the impost's axis.
    const auto rightContour = [this](int Level) {
        const TXMLItem *contours = Levels(Level, mn::Conturs);
        // Counts from 1, as PAR1 does, so 0 is free to mean that no contour was found.
        int found = 0;
        for (int k = 0; k < contours->Count(); ++k) {
            if (ContourPoints(contours->SubItems(k)).front().X >= 600)
                found = k + 1;
        }
        return found;
    };
    const int glass = rightContour(6);
    const int sash = rightContour(2);
    ASSERT_GT(glass, 0);
    ASSERT_GT(sash, 0);
    // Appending left the cursor at the end. Each call of expect moves one record on, so the three
    // calls must follow the order 4, 3, 1 of the appends.
    additions.First();
    const auto expect = [&additions](int Par1, const QString &Quantity) {
        EXPECT_EQ(int(additions.FieldByName(QStringLiteral("PAR1"))->AsFloat()), Par1);
        EXPECT_EQ(additions.FieldByName(QStringLiteral("UQTY"))->AsString(), Quantity);
        additions.Next();
    };
    expect(glass, QString::number(glass));
    expect(sash, QString::number(sash));
    expect(right, QString());
    additions.EmptyDataSet();
}
