// The report drawings of a calculated product: which pictures are drawn with
// which options, where they are stored, and what happens when they fail.

#include "common/null_image_view.h"
#include "calc_fixture.h"

#include "calc/stages/calc_drawings.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Both switches live in the image's drawing config. A drawing may set them for its own duration
// only, so the view reads them while it draws and the tests read them again afterwards.
const ModelName ShowSashSizes3("ShowSashSizes3");
const ModelName Draw6SizesOn9("Draw6SizesOn9");

// What the view was asked to draw.
struct ModelDrawCall {
    // GetModelDraw fills the fields by position, so their order must match the braces there; two
    // swapped bools would still compile.
    int Level;
    int FontSizes;
    int DrawContur;
    bool HideLineNames;
    bool HideSizes;
    bool Draw3SizesOn9;
    bool DivSizes;
    // Texts of the two switches at the moment of the call. Empty stands for a missing item as well
    // as for an item with no text.
    QString ShowSashSizes3;
    QString Draw6SizesOn9;
};

// Filled by position from the arguments of DrawSize; the tests compare only L.
struct SizeCall {
    double X1, Y1, X2, Y2, L;
};

// An editor half that paints a black frame on the canvas it is handed and
// records the calls; it may be told to fail while drawing.
class RecordingView : public NullImageView {
public:

    QPaintDevice *Canvas() const override { return FCanvas; }
    void SetCanvas(QPaintDevice *Canvas) override { FCanvas = Canvas; }
    // Stands in for the real drawing: it records the request, then throws or paints, and leaves
    // fixed numbers on the image.
    void GetModelDraw(TZkImage &Image, QPaintDevice &Canvas, int DLevel, int, int, int FontSizes, int, int,
                      int DrawContur, bool HideLineNames, bool HideSizes, bool Draw3SizesOn9, bool DivSizes) override
    {
        // The config has to be read during the call, because a temporary switch is gone again once
        // the drawing returns.
        const TXMLItem *config = Image.DConfig();
        const auto switchText = [&](const ModelName &Name) {
            const TXMLItem *item = FindItem(config, Name);
            return item ? item->Text() : QString();
        };
        Draws.push_back({DLevel, FontSizes, DrawContur, HideLineNames, HideSizes, Draw3SizesOn9, DivSizes,
                         switchText(ShowSashSizes3), switchText(Draw6SizesOn9)});
        // Thrown after the call is recorded, so a test can still inspect Draws.back() for a
        // drawing that failed.
        if (Fail)
            throw EMathError(QStringLiteral("drawing failed"));
        QPainter painter(&Canvas);
        painter.setPen(Qt::black);
        // The outline of drawRect reaches one pixel beyond the given width and height. With the 1
        // taken off, a 400 x 420 canvas gets its right edge at 399 and its bottom edge at 419.
        painter.drawRect(0, 0, Canvas.width() - 1, Canvas.height() - 1);
        // These three are the same whatever the canvas or the model, so positions derived from
        // them do not vary with the picture size.
        Image.CurrMST = 0.1;
        Image.DeltaX = 20;
        Image.DeltaY = 400;
    }
    void DrawSize(TZkImage &, double X1, double Y1, double X2, double Y2, double L, double, const QString &, bool,
                  int) override
    {
        Sizes.push_back({X1, Y1, X2, Y2, L});
    }
    void DrawCenteredText(TZkImage &, double, double, double, double, double, const QString &S, bool) override
    {
        Texts << S;
    }
    void DrawPolyRect(TZkImage &, const TXMLItem &, QRgb, Qt::BrushStyle) override
    {
        ++Polygons;
        // Counts the polygons that arrive while no canvas is set. It stays 0 only if the caller
        // sets the canvas before the first polygon and clears it after the last.
        PolygonsOffCanvas += FCanvas ? 0 : 1;
    }

    // One entry for each GetModelDraw call, in call order; the tests pick entries by index.
    std::vector<ModelDrawCall> Draws;
    std::vector<SizeCall> Sizes;
    QStringList Texts;
    int Polygons = 0;
    int PolygonsOffCanvas = 0;
    bool Fail = false;

private:
    // Not owned. Null until SetCanvas is called, and expected to be null again after a drawing.
    QPaintDevice *FCanvas = nullptr;
};

TXMLItem *AddRect(TXMLItem *List, double X1, double Y1, double X2, double Y2)
{
    TXMLItem *contur = List->New();
    // The corners run round the rectangle from (X1, Y2) over (X2, Y2) and (X2, Y1) to (X1, Y1). R
    // is 0 on each, so the edges are straight.
    for (const auto &[x, y] : {std::pair{X1, Y2}, std::pair{X2, Y2}, std::pair{X2, Y1}, std::pair{X1, Y1}}) {
        TXMLItem *vertex = contur->New();
        SetNum(vertex, mn::X, x);
        SetNum(vertex, mn::Y, y);
        SetNum(vertex, mn::R, 0);
    }
    return contur;
}

// Returns the list of points rather than the piece, so a caller can go on to put a radius on a
// single point.
TXMLItem *AddPoints(TXMLItem *Piece, std::initializer_list<std::pair<double, double>> Points)
{
    TXMLItem *points = Item(Piece, mn::Points);
    for (const auto &[x, y] : Points) {
        TXMLItem *point = points->New();
        SetNum(point, mn::X, x);
        SetNum(point, mn::Y, y);
    }
    return points;
}

QImage Decoded(const QByteArray &Bytes)
{
    // Bytes that are not a bitmap, empty ones included, give a null image, so a missing picture
    // shows up as a wrong size.
    return QImage::fromData(Bytes, "BMP");
}

// A product 1000 wide and 2000 high: one frame, three sashes one above the
// other with the codes 1, 16 and 3 (each with one part in level 3) and a
// pane in each.
class CalcDrawingsTest : public ::testing::Test {
protected:
    CalcDrawingsTest()
    {
        // State refers to what Calc() returns, which is not owned by the fixture, so leftovers are
        // cleared before anything is bound.
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        Image.SetView(&View);
        TXMLItem *params = Item(Image.LevelItem(0), ModelName("PARAMS"));
        SetNum(params, mn::XMIN, 0);
        SetNum(params, mn::XMAX, 1000);
        SetNum(params, mn::YMIN, 0);
        SetNum(params, mn::YMAX, 2000);
        AddRect(List(1, mn::Conturs), 0, 0, 1000, 2000);
        // Only code 1 gets a sash picture; 16 and 3 are there to show that other codes are passed
        // over.
        const int codes[] = {1, 16, 3};
        for (int s = 0; s < 3; ++s) {
            // The sashes are 600 high with gaps of 50: 0 to 600, 650 to 1250 and 1300 to 1900.
            // Each pane lies 50 inside its sash, the second one from (50, 700) to (950, 1200).
            AddRect(List(2, mn::Conturs), 0, s * 650, 1000, s * 650 + 600);
            // The keys count from 0 while the selectors of Draw count from 1, so sash 2 has the
            // code under key 1, which is 16.
            SetInt(List(2, mn::SashCodes), ModelName(SKey(s)), codes[s]);
            AddRect(List(3, mn::Conturs), 0, s * 650, 1000, s * 650 + 600);
            AddRect(List(6, mn::Conturs), 50, s * 650 + 50, 950, s * 650 + 550);
        }
    }
    ~CalcDrawingsTest() override
    {
        // This body runs before the members are destroyed, so the state lets go of the environment
        // while Fixture still exists.
        State.BindEnvironment(nullptr);
        State.Reset();
    }

    TXMLItem *List(int Level, const ModelName &Name) { return Item(Image.LevelItem(Level), Name); }
    TXMLItem *GlobalConfig() { return Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root(); }
    void AddDrawing(double Size, double Margin)
    {
        TXMLItem *drawing = Item(GlobalConfig(), ModelName("AdDrawing"))->New();
        SetNum(drawing, ModelName("Size"), Size);
        SetNum(drawing, ModelName("Margin"), Margin);
        // Differs from the 8 used for the product drawing, so a test can tell which font size
        // reached the view.
        SetNum(drawing, ModelName("Font"), 9);
    }
    // A selector left at 0 names no single item: Draw(5) still draws the sash with code 1, while
    // Draw(4, 0, 0, 2) draws pane 2 alone.
    void Draw(int Mode, int Sel1 = 0, int Sel2 = 0, int Sel3 = 0)
    {
        DrawConstrForReport(Image, *Image.Data(), Mode, Sel1, Sel2, Sel3);
    }
    DataSet &Set(const char *Name) { return Fixture.Set(QString::fromLatin1(Name)); }
    // Lists the NOP values in row order. The cursor is left at the end of the set, so position it
    // again before reading fields.
    std::vector<int> PaneNumbers()
    {
        std::vector<int> numbers;
        DataSet &set = Set("panes_images");
        for (set.First(); !set.Eof(); set.Next())
            numbers.push_back(set.FieldByName(QStringLiteral("NOP"))->AsInteger());
        return numbers;
    }
    // The picture of the first panes_images row of that NOP.
    QImage PanePicture(int NOP)
    {
        DataSet &set = Set("panes_images");
        for (set.First(); !set.Eof(); set.Next())
            if (set.FieldByName(QStringLiteral("NOP"))->AsInteger() == NOP)
                return Decoded(set.FieldByName(QStringLiteral("IMG"))->AsBytes());
        // No row has this NOP; the null image then fails a comparison of sizes.
        return QImage();
    }
    // The pane and sash entries hold no picture once it is stored.
    bool PictureEntriesFreed()
    {
        const auto freed = [](const auto &Entries) {
            // An empty table passes too, since all_of is true for an empty range.
            return std::all_of(Entries.begin(), Entries.end(), [](const QImage &Entry) { return Entry.isNull(); });
        };
        return freed(State.Environment().PaneImages) && freed(State.Environment().SashImages);
    }
    QImage LogoPicture(const char *Field)
    {
        return Decoded(Set("LogoCD").FieldByName(QString::fromLatin1(Field))->AsBytes());
    }
    QString Switch(const ModelName &Name)
    {
        const TXMLItem *item = FindItem(Image.DConfig(), Name);
        // Tells a missing item from an empty one, which the texts recorded by the view do not.
        return item ? item->Text() : QStringLiteral("<none>");
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
    TZkImage Image;
    RecordingView View;
};

TEST_F(CalcDrawingsTest, AllModesStoreEveryPictureUnderItsNumber)
{
    // Must come before the drawing call, which takes the additional drawings from the global
    // config.
    AddDrawing(300, 10);
    DrawConstrAllModes(Image, *Image.Data());

    // The product, the additional drawing, all panes and each pane, the one
    // sash with an opening code (16 and 3 get none), the frame.
    EXPECT_EQ(PaneNumbers(), (std::vector<int>{-1, -11, 0, 1, 2, 3, 1001, 2001}));
    DataSet &panes = Set("panes_images");
    panes.First();
    EXPECT_EQ(panes.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(panes.FieldByName(QStringLiteral("OID"))->AsInteger(), 1);
    EXPECT_EQ(panes.FieldByName(QStringLiteral("CID"))->AsInteger(), 1);
    // Eight rows with the last ID 8: the IDs number the rows from 1.
    panes.Last();
    EXPECT_EQ(panes.FieldByName(QStringLiteral("ID"))->AsInteger(), 8);

    // The product as painted, a bitmap of 400 x 420 with the view's frame.
    const QImage product = LogoPicture("i2");
    // Stops the test on a wrong size, because the pixel reads below need an image that large.
    ASSERT_EQ(product.size(), QSize(400, 420));
    EXPECT_EQ(QColor(product.pixel(0, 0)), QColor(Qt::black));
    // The view paints only an outline, so white in the middle shows that the canvas was filled
    // before the view got it.
    EXPECT_EQ(QColor(product.pixel(200, 200)), QColor(Qt::white));
    EXPECT_EQ(LogoPicture("constructions_img_big"), product);
    // 1000 x 2000 with Size 300, Margin 10: Round(20 + 280 * 1000 / 2000) wide.
    EXPECT_EQ(LogoPicture("constructions_addrawing1").size(), QSize(160, 300));
    EXPECT_EQ(PanePicture(0).size(), QSize(450, 450));
    EXPECT_EQ(PanePicture(1001).size(), QSize(450, 450));
    EXPECT_TRUE(PictureEntriesFreed());

    // One draw for each stored row. The entries checked below follow the row order: 0 is the
    // product, 1 the additional drawing, 6 the sash and 7 the frame.
    ASSERT_EQ(View.Draws.size(), 8u);
    const ModelDrawCall &first = View.Draws[0];
    EXPECT_EQ(first.Level, 9);
    EXPECT_EQ(first.FontSizes, 8); // setting 205
    EXPECT_EQ(first.DrawContur, -1);
    EXPECT_TRUE(first.DivSizes);
    EXPECT_FALSE(first.HideLineNames);
    EXPECT_EQ(View.Draws[1].FontSizes, 9); // the drawing's Font
    const ModelDrawCall &sash = View.Draws[6];
    EXPECT_EQ(sash.Level, 3);
    EXPECT_EQ(sash.DrawContur, 0);
    EXPECT_EQ(sash.ShowSashSizes3, QStringLiteral("1"));
    // The switch was on during the sash drawing; as it did not exist before, it has to be removed,
    // not left empty.
    EXPECT_EQ(Switch(ShowSashSizes3), QStringLiteral("<none>"));
    EXPECT_EQ(View.Draws[7].DrawContur, 0);
}

TEST_F(CalcDrawingsTest, SelectorsPickOneItem)
{
    Draw(4, 0, 0, 2);
    EXPECT_EQ(PaneNumbers(), std::vector<int>{2});
    // A single call shows that the other panes are not drawn at all, rather than drawn and
    // dropped.
    ASSERT_EQ(View.Draws.size(), 1u);
    EXPECT_EQ(View.Draws[0].Level, 6);
    EXPECT_EQ(View.Draws[0].DrawContur, 1);
    EXPECT_TRUE(View.Draws[0].HideLineNames);
    EXPECT_FALSE(View.Draws[0].DivSizes);
    EXPECT_EQ(PanePicture(2).size(), QSize(450, 450));
    EXPECT_TRUE(PictureEntriesFreed());

    // Sel2 picks a sash whose code has no picture: nothing.
    Draw(5, 0, 2, 0);
    // The row of the first call is still there and nothing was added to it.
    EXPECT_EQ(PaneNumbers(), std::vector<int>{2});

    // Mode 7 is the thumbnail, in constructions_img_big only.
    Draw(7);
    EXPECT_EQ(LogoPicture("constructions_img_big").size(), QSize(192, 192));
    EXPECT_TRUE(Set("LogoCD").FieldByName(QStringLiteral("i2"))->AsBytes().isEmpty());
    EXPECT_TRUE(View.Draws.back().HideSizes);
}

TEST_F(CalcDrawingsTest, ArchedPiecesGetARowEachStraightOnesNone)
{
    TXMLItem *frames = List(1, ModelName("ResultR1"));
    TXMLItem *side = frames->New();
    AddPoints(side, {{0, 0}, {0, 1500}});
    TXMLItem *arch = frames->New();
    // The outer edge of the arch carries its radius.
    SetNum(AddPoints(arch, {{0, 1500}, {1000, 1500}})->SubItems(0), mn::R, 600.4);
    SetNum(arch, mn::R, 600.4);
    SetTxt(arch, ModelName("Name"), QStringLiteral("1A"));
    SetNum(arch, ModelName("LenL"), 1200);
    SetInt(arch, mn::NOR, 2);
    // With MergedB set, NOR 2 appears as 3 in the stored row; the impost below has no MergedB and
    // keeps its 1.
    SetInt(arch, ModelName("MergedB"), 1);
    AddPoints(frames->New(), {{1000, 1500}, {1000, 0}});
    TXMLItem *imposts = List(3, ModelName("ResultL3"));
    // Two imposts that differ only in the radius: 0 is straight and gets no row, -800 is arched
    // and gets one.
    for (double r : {0.0, -800.0}) {
        TXMLItem *line = imposts->New();
        SetNum(line, mn::X1, 0);
        SetNum(line, mn::Y1, 500);
        SetNum(line, mn::X2, 1000);
        SetNum(line, mn::Y2, 500);
        SetNum(line, mn::R, r);
        SetInt(line, mn::NOR, 1);
        SetInt(line, ModelName("NOS"), 3);
        SetNum(line, ModelName("LenL"), 1100);
        AddPoints(line, {{0, 500}, {1000, 500}, {1000, 450}, {0, 450}});
    }

    // A straight piece yields a null image. The count of two rows below also shows that this
    // direct call appended none.
    EXPECT_TRUE(DrawProfilePiece(Image, 0, 1, *frames, *frames->SubItems(0), 0).isNull());
    Draw(2);

    DataSet &rows = Set("constructions_arc");
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("1A"));
    EXPECT_DOUBLE_EQ(rows.FieldByName(QStringLiteral("R"))->AsFloat(), 600.4);
    // The angle of the arc over a chord of 1000 with radius 600.4: 2 * asin(500 / 600.4) is about
    // 112.8 degrees.
    EXPECT_NEAR(rows.FieldByName(QStringLiteral("ARC"))->AsFloat(), 112.8, 0.1);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("L"))->AsFloat(), 1200 - 400); // setting 4
    EXPECT_EQ(rows.FieldByName(QStringLiteral("LR"))->AsFloat(), 1200);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("NOR"))->AsInteger(), 3);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("NOS"))->AsInteger(), 0);
    EXPECT_EQ(Decoded(rows.FieldByName(QStringLiteral("IMG"))->AsBytes()).size(), QSize(400, 420));
    rows.Next();
    // The sign of the radius is dropped: -800 is stored as 800.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("R"))->AsFloat(), 800);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("NOR"))->AsInteger(), 1);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("NOS"))->AsInteger(), 3);

    // The caption rounds the radius to a whole number, 600.4 to 600, while the row above keeps the
    // fraction.
    EXPECT_EQ(View.Texts, (QStringList{QStringLiteral(" R 600 "), QStringLiteral(" R 800 ")}));
    // The arch with its bent neighbour, then the impost piece; the canvas
    // was the picture's while drawing and is none again.
    EXPECT_EQ(View.Polygons, 3);
    EXPECT_EQ(View.PolygonsOffCanvas, 0);
    EXPECT_EQ(View.Canvas(), nullptr);
    // The arch's box: 1000 across the top, one height on the left (to the
    // crown, about 1768) and the two steps on the right (the neighbour's foot,
    // the springing line, the crown).
    ASSERT_GE(View.Sizes.size(), 4u);
    // The arch rises 600.4 - sqrt(600.4 * 600.4 - 500 * 500), about 268, above its springing line
    // at 1500, which puts the crown at 1768. The dimensions arrive rounded, so exact comparison
    // works.
    EXPECT_EQ(View.Sizes[0].L, 1000);
    EXPECT_EQ(View.Sizes[1].L, 1768);
    EXPECT_EQ(View.Sizes[2].L, 1500);
    EXPECT_EQ(View.Sizes[3].L, 268);
}

TEST_F(CalcDrawingsTest, ThePictureOfAnArchedPieceAloneAppendsNoRow)
{
    TXMLItem *frames = List(1, ModelName("ResultR1"));
    AddPoints(frames->New(), {{0, 0}, {0, 1500}});
    TXMLItem *arch = frames->New();
    SetNum(AddPoints(arch, {{0, 1500}, {1000, 1500}})->SubItems(0), mn::R, 600.4);
    // No name, length or number is set here: the picture alone does not need them.
    SetNum(arch, mn::R, 600.4);
    AddPoints(frames->New(), {{1000, 1500}, {1000, 0}});

    EXPECT_TRUE(DrawProfilePiecePicture(Image, 0, *frames, *frames->SubItems(0)).isNull());
    // The index and the piece must agree: the arch is entry 1 of frames, between its two straight
    // neighbours.
    const QImage picture = DrawProfilePiecePicture(Image, 1, *frames, *arch);
    EXPECT_EQ(picture.size(), QSize(400, 420));
    EXPECT_EQ(View.Texts, (QStringList{QStringLiteral(" R 600 ")}));
    EXPECT_EQ(Set("constructions_arc").RecordCount(), 0);
}

TEST_F(CalcDrawingsTest, PicturesBeyondTheirTableOrTooLargeRaiseARangeError)
{
    // Mode selects panes or sashes, Level is where their contours lie, and Table is the name
    // expected in the error.
    struct Case {
        int Mode;
        int Level;
        const char *Table;
    };
    for (const Case &c : {Case{4, 6, "PaneImages"}, Case{5, 2, "SashImages"}}) {
        SCOPED_TRACE(c.Table);
        TXMLItem *conturs = List(c.Level, mn::Conturs);
        // The fixture already has three contours on the level, so this adds 998.
        while (conturs->Count() < 1001)
            AddRect(conturs, 0, 0, 1000, 600);
        // Both sashes at the limit need a code that gets a picture; otherwise the sash mode would
        // pass over contour 1001 without an error.
        for (int s = 999; s <= 1000; ++s)
            SetInt(List(2, mn::SashCodes), ModelName(SKey(s)), 1);
        // Contour 1000 has the last entry, 1001; contour 1001 has none.
        EXPECT_NO_THROW(Draw(c.Mode, 0, 1000, 1000));
        // Caught by hand rather than with EXPECT_THROW, because the arguments of the error are
        // checked as well.
        try {
            Draw(c.Mode, 0, 1001, 1001);
            ADD_FAILURE() << "no range error";
        } catch (const ERangeError &e) {
            EXPECT_EQ(e.Arguments(), (QStringList{QStringLiteral("1001"), QString::fromLatin1(c.Table)}));
        }
    }

    AddDrawing(1e12, 10);
    EXPECT_THROW(Draw(3), ERangeError);
    // The failed drawing must not leave the set in the middle of an edit.
    EXPECT_EQ(Set("LogoCD").State(), DataSetState::Browse);
}

TEST_F(CalcDrawingsTest, TemporarySwitchesComeBackWhenTheDrawingFails)
{
    // Given a value beforehand, so this case checks that the old text returns; ShowSashSizes3
    // below starts out missing and must be missing again.
    SetTxt(Image.DConfig(), Draw6SizesOn9, QStringLiteral("0"));
    View.Fail = true;
    EXPECT_THROW(Draw(8), EMathError);
    EXPECT_EQ(View.Draws.back().Draw6SizesOn9, QStringLiteral("1"));
    EXPECT_EQ(Switch(Draw6SizesOn9), QStringLiteral("0"));

    EXPECT_THROW(Draw(5), EMathError);
    EXPECT_EQ(View.Draws.back().ShowSashSizes3, QStringLiteral("1"));
    EXPECT_EQ(Switch(ShowSashSizes3), QStringLiteral("<none>"));
    // The drawing failed before its picture was stored, so no row may be left behind.
    EXPECT_TRUE(PaneNumbers().empty());
}

} // namespace
