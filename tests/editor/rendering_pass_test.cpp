// The rendering pass on the calculation fixture's models and on small models
// of its own: the fit worked out by hand, the pixels of a painted window, and
// what each level shows.

#include "drawing_test_support.h"

#include "common/test_support.h"
#include "foundation/process_flags.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QBuffer>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <set>

namespace {

const ModelName FontSizes("FontSizes");
const ModelName BColor("BColor");
const ModelName DX("DX");

// qRgb sets the alpha byte to 255, so these compare equal to pixels read from the picture.
// Recorded canvas operations carry plain RGB and are compared with 0xC0C0C0 instead.
constexpr QRgb SkyBlue = qRgb(0xA6, 0xCA, 0xF0);
constexpr QRgb Grey = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb Hatch = qRgb(0x80, 0x80, 0x80);
constexpr QRgb Black = qRgb(0, 0, 0);

// Appends a contour of straight edges to a list.
void AddContur(TXMLItem *Conturs, std::initializer_list<QPointF> Points)
{
    TXMLItem *contur = Conturs->New(QStringLiteral("Item"));
    for (const QPointF &p : Points) {
        TXMLItem *vertex = contur->New(QStringLiteral("Item"));
        SetNum(vertex, mn::X, p.x());
        SetNum(vertex, mn::Y, p.y());
        SetNum(vertex, mn::R, 0);
    }
}

// Keeps one model with two targets: Paint gives pixels, Record gives the list of drawing
// operations. View is declared before Image because members are destroyed in reverse order, so the
// view outlives the model that was given its address.
class RenderingPassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loading the font from the fixtures makes text sizes, and the margins that depend on
        // them, independent of the fonts installed on the machine. addApplicationFont returns -1
        // on failure, hence the check against 0.
        const int font = QFontDatabase::addApplicationFont(FixturePath(QStringLiteral("editor/DejaVuSansMono.ttf")));
        ASSERT_GE(font, 0);
        QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).value(0)));
    }
    void Raise(const QString &Name)
    {
        Image = RaiseFixtureModel(Name);
        Image->SetView(&View);
    }
    // A model of two frames side by side, 0..500 and 600..1000 wide, 800 high,
    // raised to level 1.
    void TwoFrames()
    {
        Image = std::make_unique<TZkImage>();
        Image->SetView(&View);
        TXMLItem *frames = Item(Image->LevelItem(0), mn::Conturs);
        AddContur(frames, {{0, 800}, {500, 800}, {500, 0}, {0, 0}});
        AddContur(frames, {{600, 800}, {1000, 800}, {1000, 0}, {600, 0}});
        // SetLevel builds the level from the frames, so both must be there before it is called.
        // Show only switches the level.
        Image->SetLevel(1);
    }
    void Show(int Level, int Fonts = 0)
    {
        // The font size is written on each call: a test that leaves Fonts out gets 0 even after an
        // earlier call with 10.
        Image->SwitchLevelOnly(Level);
        SetInt(Image->DConfig(), FontSizes, Fonts);
    }
    // Paints the current level into Picture and ends painting.
    const QImage &Paint()
    {
        // White is none of the colours the tests expect, so a spot that the pass leaves out cannot
        // be taken for the result of an earlier paint. The returned reference is to the member,
        // which the next call overwrites; copy it to keep it.
        Picture.fill(Qt::white);
        View.SetCanvas(&Picture);
        Image->UpdateDrawing(true);
        View.SetCanvas(nullptr);
        return Picture;
    }
    // Paints the current level on a recording canvas of the same size.
    void Record()
    {
        // Operations of an earlier pass must go, since tests count from the end of the list or
        // look for the absence of a stroke. The canvas is taken off again afterwards so that a
        // later Paint draws into the picture.
        Canvas.Ops.clear();
        Canvas.Area = QSizeF(Picture.size());
        View.Surface().SetZkCanvas(&Canvas);
        Image->UpdateDrawing(true);
        View.Surface().SetZkCanvas(nullptr);
    }
    std::vector<QString> Texts() const
    {
        // Keeps the order of the recorded operations, which the test of the sash order relies on.
        std::vector<QString> texts;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Text))
            texts.push_back(op.S);
        return texts;
    }
    bool HasText(const QString &S) const
    {
        const std::vector<QString> texts = Texts();
        return std::find(texts.begin(), texts.end(), S) != texts.end();
    }
    QPoint Pixel(double X, double Y) const
    {
        // Scale and offsets are those of the last pass, so paint before asking. Y is subtracted
        // because the model's Y grows upwards and the picture's downwards. With the fitted figures
        // of the first test, (0, 700) gives 250.36 and 643 - 293, which is pixel (250, 350).
        return QPoint(int(std::nearbyint(Image->DeltaX + X * Image->CurrMST)),
                      int(std::nearbyint(Image->DeltaY - Y * Image->CurrMST)));
    }
    // The colours of the painted picture in a box around a model point.
    std::set<QRgb> ColoursAround(double X, double Y, int Half = 6) const
    {
        // With Half 6 the box is 13 x 13 pixels. Comparing the whole set proves both that each
        // expected colour occurs and that no other does. The box must lie inside the picture, as
        // the pixel reads are not clipped.
        std::set<QRgb> colours;
        const QPoint at = Pixel(X, Y);
        for (int x = at.x() - Half; x <= at.x() + Half; ++x) {
            for (int y = at.y() - Half; y <= at.y() + Half; ++y)
                colours.insert(Picture.pixel(x, y) | 0xFF000000);
        }
        return colours;
    }

    PaintingView View;
    RecordingCanvas Canvas;
    std::unique_ptr<TZkImage> Image;
    QImage Picture{1003, 700, QImage::Format_RGB32};
};

// Font size 0 leaves rows of 5 pixels: every margin is 50 + 5 + 2 = 57, the
// area inside them 889 x 586.
TEST_F(RenderingPassTest, FitAndPlacementAsWorkedOutByHand)
{
    struct Case {
        const char *What;
        double Zoom;
        int DX;
        double Scale, DeltaX, DeltaY;
    };
    // The smaller ratio decides: 586 / 1400 is about 0.419, while the width alone would allow 889
    // / 1200, about 0.741. DeltaY is the lower margin line, 700 - 57 = 643. At zoom 2 the height
    // exceeds the area by 586 pixels, and half of that moves DeltaY down to 936.
    const double s = 586.0 / 1400;
    const Case cases[] = {
        // The height rules: 1400 mm on 586 pixels, centred across.
        {"fitted", 1, 0, s, (889 - 1200 * s) / 2 + 57, 643},
        // 1004.6 x 1172 pixels overflow the area; DX 0 keeps them centred.
        {"zoom 2", 2, 0, 2 * s, (889 - 1200 * 2 * s) / 2 + 57, 643 + (1400 * 2 * s - 586) / 2},
        // A pan that leaves a gap on the left puts the left edge on its margin line.
        {"zoom 2, DX 500", 2, 500, 2 * s, 57, 643 + (1400 * 2 * s - 586) / 2},
        // A fitted drawing is centred whatever the pan.
        {"fitted, DX 500", 1, 500, s, (889 - 1200 * s) / 2 + 57, 643},
    };
    Raise(QStringLiteral("base_window"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Show(9);
        // Zoom and pan are both set in each round, so no case inherits them from the one before.
        Image->SetUMst(c.Zoom);
        SetInt(Image->DConfig(), DX, c.DX);
        Paint();
        EXPECT_NEAR(Image->CurrMST, c.Scale, 1e-9);
        EXPECT_NEAR(Image->DeltaX, c.DeltaX, 1e-6);
        EXPECT_NEAR(Image->DeltaY, c.DeltaY, 1e-6);
    }
}

// The fit works on these extents (see above); the chains' rows set the margins.
TEST_F(RenderingPassTest, ExtentsSpanTheFramesOrTheChosenContour)
{
    TwoFrames();
    struct Case {
        int Level;
        int Only;
        double XMin, XMax;
    };
    // DrawConturIndex counts from 1, and 0 means the whole drawing: on level 1, index 2 narrows
    // the extent to the second frame, 600 to 1000.
    const Case cases[] = {{0, 0, 0, 1000}, {1, 0, 0, 1000}, {1, 2, 600, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.Level << ", contour " << c.Only);
        Show(c.Level);
        SetInt(Image->DConfig(), mn::DrawConturIndex, c.Only);
        Paint();
        EXPECT_DOUBLE_EQ(Image->XMin, c.XMin);
        EXPECT_DOUBLE_EQ(Image->XMax, c.XMax);
        EXPECT_DOUBLE_EQ(Image->YMax, 800);
    }
    const TXMLItem *params = FindItem(Image->LevelItem(0), mn::Params);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(Num(params, mn::XMAX), 1000);
}

TEST_F(RenderingPassTest, BaseWindowShowsBackgroundGlassAndBlackOutline)
{
    Raise(QStringLiteral("base_window"));
    Show(9);
    Paint();
    // The first and the last pixel of the 1003 x 700 picture lie in the margins and must show the
    // background.
    EXPECT_EQ(Picture.pixel(0, 0), Grey);
    EXPECT_EQ(Picture.pixel(1002, 699), Grey);
    EXPECT_EQ(ColoursAround(400, 1000), std::set<QRgb>{SkyBlue});
    // X 0 and X 1200 are the outer edges of the frame, where the outline runs. The point (400,
    // 1000) above lies well inside the glass.
    EXPECT_EQ(Picture.pixel(Pixel(0, 700)), Black);
    EXPECT_EQ(Picture.pixel(Pixel(1200, 300)), Black);
}

TEST_F(RenderingPassTest, GlassFillFollowsItsConfigurationAndThePaneFillSwitch)
{
    struct Case {
        const char *PName;
        const char *PType;
        bool SwitchOn;
        std::set<QRgb> Colours;
    };
    // Where PType is set it decides: 0 leaves the background, 1 gives blue, 2 hatching. Without it
    // the name decides: an empty one gives blue, "4-16-4 p" hatching, "4н" nothing. The switch
    // takes away the blue of the first case but leaves the hatching of type 2.
    const Case cases[] = {
        {"", "", false, {SkyBlue}},
        {"", "", true, {Grey}},
        {"4-16-4 p", "", false, {Hatch, Grey}},
        {"sandwich", "2", true, {Hatch, Grey}},
        {"4н", "1", false, {SkyBlue}},
        {"4н", "", false, {Grey}},
        {"", "0", false, {Grey}},
    };
    Raise(QStringLiteral("base_window"));
    // The flag belongs to the process, not to the model, so it is reset on every way out of the
    // test; otherwise later tests would paint without glass.
    const auto off = qScopeGuard([] { Flags().DisablePanesFill = false; });
    for (const int level : {5, 9}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << level << " '" << c.PName << "' type '"
                                            << c.PType << "' switch " << c.SwitchOn);
            TXMLItem *fill = Image->Root()->NamedItem(QStringLiteral("PConfig"))->NamedItem(QStringLiteral("P1"));
            // One of the names holds a Cyrillic letter, so this text is decoded as UTF-8, while
            // the types are plain digits.
            fill->NamedItem(QStringLiteral("PName"))->SetText(QString::fromUtf8(c.PName));
            fill->NamedItem(QStringLiteral("PType"))->SetText(QString::fromLatin1(c.PType));
            Flags().DisablePanesFill = c.SwitchOn;
            Show(level);
            Paint();
            EXPECT_EQ(ColoursAround(400, 1000), c.Colours);
        }
    }
}

TEST_F(RenderingPassTest, PanesNamedAsPanelsAreHatchedOnTheGlassLevel)
{
    Raise(QStringLiteral("base_window"));
    TXMLItem *fill = Image->Root()->NamedItem(QStringLiteral("PConfig"))->NamedItem(QStringLiteral("P1"));
    struct Case {
        const char *Name;
        std::set<QRgb> Colours;
    };
    // Level 6 goes by Name here, where the test above sets PName and PType. Hatching is expected
    // as two colours because the background shows between its strokes.
    const Case cases[] = {{"panel p", {Hatch, Grey}}, {"4-16-4", {Grey}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fill->NamedItem(QStringLiteral("Name"))->SetText(QString::fromLatin1(c.Name));
        Show(6);
        Paint();
        EXPECT_EQ(ColoursAround(400, 1000), c.Colours);
    }
}

TEST_F(RenderingPassTest, OnlyOpeningSashesGetTheirSymbol)
{
    Raise(QStringLiteral("base_window"));
    // Codes are stored under "S" and the sash's index from 0. Code 9 is the opening sash of this
    // test and 16 the one without a symbol.
    TXMLItem *code = Item(Image->LevelItem(2), mn::SashCodes)->NamedItem(QStringLiteral("S0"));
    for (const int sashCode : {9, 16}) {
        for (const int level : {2, 9}) {
            SCOPED_TRACE(testing::Message() << "code " << sashCode << " on level " << level);
            code->SetAsInteger(sashCode);
            Show(level);
            Record();
            // The symbol's first stroke clears a band in the background colour.
            bool symbol = false;
            for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line))
                symbol = symbol || (op.PenWidth == 3 && op.PenColor == 0xC0C0C0);
            EXPECT_EQ(symbol, sashCode == 9);
        }
    }
}

TEST_F(RenderingPassTest, GlassPicturesAreCutToTheOpeningAndBadOnesSkipped)
{
    // Red is used nowhere else in the drawing, so a red pixel can only come from the picture.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const auto encoded = [&red](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, format);
        return bytes;
    };
    const QByteArray png = encoded("PNG");
    // a damaged file whose reader would make up 4095 x 8000 pixels
    const QByteArray damaged = JpegClaiming(encoded("JPG"), 4095, 8000, true);
    struct Case {
        QString Hex;
        const char *W;
        QRgb Expected;
    };
    // Blue is the glass under the picture: a width of zero or less, text that is not hex, no data
    // and a damaged file must each leave the glass fill visible and the pass running.
    const Case cases[] = {
        {QString::fromLatin1(png.toHex()), "100000", qRgb(255, 0, 0)},
        {QString::fromLatin1(png.toHex()), "0", SkyBlue},
        {QString::fromLatin1(png.toHex()), "-5", SkyBlue},
        {QStringLiteral("0102ZZ"), "100000", SkyBlue},
        {QString(), "100000", SkyBlue},
        {QString::fromLatin1(damaged.toHex()), "100000", SkyBlue},
    };
    Raise(QStringLiteral("base_window"));
    for (const Case &c : cases) {
        // Eight hex digits are enough to tell the cases apart; a whole picture would flood the
        // failure message.
        SCOPED_TRACE(testing::Message() << c.Hex.left(8).toStdString() << " W " << c.W);
        TXMLItem *fill = Image->Root()->NamedItem(QStringLiteral("PConfig"))->NamedItem(QStringLiteral("P1"));
        TXMLItem *picture = fill->NamedItem(QStringLiteral("Draw"))->NamedItem(QStringLiteral("Item"));
        picture->NamedItem(QStringLiteral("IMG"))->SetText(c.Hex);
        picture->NamedItem(QStringLiteral("W"))->SetText(QString::fromLatin1(c.W));
        picture->NamedItem(QStringLiteral("H"))->SetText(QStringLiteral("100000"));
        Show(5);
        Paint();
        EXPECT_EQ(Picture.pixel(Pixel(400, 1000)), c.Expected);
    }
}

TEST_F(RenderingPassTest, ModelsWithoutExtentOrOpeningsShowOnlyTheBackground)
{
    Image = std::make_unique<TZkImage>();
    Image->SetView(&View);
    Show(0);
    SetInt(Image->DConfig(), mn::MarkID, 0);
    Paint();
    // ASSERT ends the test at the first wrong pixel; with EXPECT a wrong background could report
    // up to 702,100 failures.
    for (int y = 0; y < Picture.height(); ++y) {
        for (int x = 0; x < Picture.width(); ++x)
            ASSERT_EQ(Picture.pixel(x, y), Grey) << x << ", " << y;
    }

    // A frame whose levels were never built: level 1 is crossed out inside the margins.
    AddContur(Item(Image->LevelItem(0), mn::Conturs), {{0, 800}, {500, 800}, {500, 0}, {0, 0}});
    // Show switches to level 1 without building it, unlike SetLevel, which is what leaves it with
    // no openings to draw.
    Show(1);
    Record();
    // The background again, then the two diagonals of one box as the last strokes.
    ASSERT_GE(Canvas.Ops.size(), 3u);
    // Counted from the end, because the number of operations before these three is not fixed. The
    // size check above keeps the index from wrapping below zero.
    const CanvasOp &fill = Canvas.Ops[Canvas.Ops.size() - 3];
    const CanvasOp &first = Canvas.Ops[Canvas.Ops.size() - 2];
    const CanvasOp &second = Canvas.Ops.back();
    EXPECT_EQ(fill.What, CanvasOp::Polygon);
    EXPECT_EQ(fill.FillColor, 0xC0C0C0u);
    ASSERT_EQ(first.What, CanvasOp::Line);
    ASSERT_EQ(second.What, CanvasOp::Line);
    // A stroke may start at any corner; normalized() turns the negative width or height that would
    // result into a positive one.
    const QRectF box = QRectF(first.Points[0], first.Points[1]).normalized();
    EXPECT_GT(box.width(), 500);
    EXPECT_GT(box.height(), 300);
    // The second stroke must join the other two corners of the same box: after a first one from
    // (10, 20) to (30, 40) it runs from (10, 40) to (30, 20).
    EXPECT_EQ(second.Points[0], QPointF(first.Points[0].x(), first.Points[1].y()));
    EXPECT_EQ(second.Points[1], QPointF(first.Points[1].x(), first.Points[0].y()));
}

TEST_F(RenderingPassTest, SelectionAngleIsShownAgainstTheAxis)
{
    Image = std::make_unique<TZkImage>();
    Image->SetView(&View);
    // Edge 1 rises by 500 over 866.0254, which is 30 degrees, and edge 2 falls by the same amount.
    // The closing edge runs along the bottom.
    AddContur(Item(Image->LevelItem(0), mn::Conturs),
              {{0, 0}, {0, 500}, {866.0254, 1000}, {1732.0508, 500}, {1732.0508, 0}});
    TXMLItem *line = Item(Image->LevelItem(0), mn::Lines)->New(QStringLiteral("Item"));
    SetNum(line, mn::X1, 1500);
    SetNum(line, mn::Y1, 100);
    SetNum(line, mn::X2, 1500 - 866.0254);
    SetNum(line, mn::Y2, 600);
    struct Case {
        int Type;
        int Index;
        const char *Shown;
    };
    // Type 2 selects an edge and type 5 a line. The falling edge is shown as 30, without a sign,
    // but the line runs left and up, by -866.0254 and 500, and shows its full direction of 150.
    const Case cases[] = {
        {2, 1, "30.0 \u00B0"},
        {2, 2, "30.0 \u00B0"},
        {5, 0, "150.0 \u00B0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shown);
        Image->SetSelectType(c.Type);
        Image->SetSelectContur(0);
        Image->SetSelectIndex(c.Index);
        Show(0, 10);
        Record();
        EXPECT_TRUE(HasText(QString::fromUtf8(c.Shown)));
    }
}

TEST_F(RenderingPassTest, MarkersAndGuideLinesStayOffTheResultLevel)
{
    Raise(QStringLiteral("base_window"));
    // With nothing selected there might be no marker to look for, so a selection is made first and
    // kept through all three levels.
    Image->SetSelectType(1);
    Image->SetSelectContur(0);
    Image->SetSelectIndex(0);
    for (const int level : {1, 2, 9}) {
        SCOPED_TRACE(level);
        Show(level);
        Record();
        bool guide = false;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line))
            guide = guide || op.PenStyle == Qt::DashDotLine;
        // Both checks work in two directions: dash-dot guide lines and ellipse markers must appear
        // on levels 1 and 2 and be absent on level 9.
        EXPECT_EQ(guide, level != 9);
        EXPECT_EQ(Canvas.OfKind(CanvasOp::Ellipse).empty(), level == 9);
    }
}

TEST_F(RenderingPassTest, SashesArePaintedInTheOrderTheirCodesWereSet)
{
    Raise(QStringLiteral("base_window"));
    TXMLItem *level2 = Image->LevelItem(2);
    TXMLItem *sashes = Item(level2, mn::Conturs);
    // The copy lies exactly over the first sash, so position cannot tell them apart; only the
    // labels, numbered from 1, show which was painted first.
    AppendCopy(sashes, sashes->SubItems(0));
    TXMLItem *codes = Item(level2, mn::SashCodes);
    codes->NamedItem(QStringLiteral("S1"))->SetAsInteger(16);
    struct Case {
        double First, Second;
        std::vector<QString> Order;
    };
    const Case cases[] = {
        {5, 3, {QStringLiteral(" 2 "), QStringLiteral(" 1 ")}},
        {3, 5, {QStringLiteral(" 1 "), QStringLiteral(" 2 ")}},
    };
    for (const Case &c : cases) {
        // The smaller Time is painted first, and so lies underneath: with 5 for S0 and 3 for S1
        // the label of sash 2 comes before that of sash 1.
        SetNum(codes->NamedItem(QStringLiteral("S0")), mn::Time, c.First);
        SetNum(codes->NamedItem(QStringLiteral("S1")), mn::Time, c.Second);
        Show(2);
        Record();
        std::vector<QString> labels;
        for (const QString &s : Texts()) {
            // Other texts of the pass are left out, so only the order of the two sash labels
            // counts.
            if (s == QLatin1String(" 1 ") || s == QLatin1String(" 2 "))
                labels.push_back(s);
        }
        EXPECT_EQ(labels, c.Order);
    }
}

TEST_F(RenderingPassTest, FontSizeZeroHidesLineNames)
{
    Raise(QStringLiteral("impost_window"));
    TXMLItem *record = Image->GetConfigRecord(Item(Image->LevelItem(1), mn::Lines)->SubItems(0));
    SetInt(record, mn::DP, 0);
    // The name is read from the line's own configuration record, so the test does not depend on
    // what the fixture calls it. An empty name would make the search below meaningless.
    const QString name = Txt(record, mn::NAME);
    ASSERT_FALSE(name.isEmpty());
    for (const int fonts : {0, 10}) {
        SCOPED_TRACE(fonts);
        Show(1, fonts);
        Record();
        EXPECT_EQ(HasText(name), fonts != 0);
    }
}

TEST_F(RenderingPassTest, TwoPassesGiveTheSamePictureAndSizes)
{
    Raise(QStringLiteral("impost_window"));
    for (const int level : {1, 9}) {
        SCOPED_TRACE(level);
        Show(level, 10);
        // A copy, not a reference: QImage shares its data until one side changes, so the next
        // Paint fills a separate buffer and this picture stays as it was.
        const QImage first = Paint();
        // Looks the sizes up afresh at each call and compares them as XML text, which would reveal
        // a second pass that adds its sizes again instead of replacing them.
        const auto sizes = [&] { return XMLElementText(*Item(Image->LevelItem(level), ModelName("Sizes")), 0); };
        const QString kept = sizes();
        Paint();
        EXPECT_EQ(first, Picture);
        EXPECT_EQ(sizes(), kept);
    }
}

TEST_F(RenderingPassTest, CursorShowsTheEditingMode)
{
    Raise(QStringLiteral("base_window"));
    // A plain QObject is enough: setting a property it does not declare stores a dynamic one,
    // which property("cursor") reads back.
    QObject host;
    Image->Image = &host;
    Show(1);
    struct Case {
        bool SetupLine, MoveVertex;
        Qt::CursorShape Shape;
    };
    const Case cases[] = {
        {true, false, Qt::PointingHandCursor},
        {false, true, Qt::SizeAllCursor},
        {false, false, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shape);
        // Set again in each round, because turning the line mode on clears the selection to 0,
        // while the cases with it off expect to find 1 afterwards.
        Image->SetSelectType(1);
        Image->SetMoveVertex(c.MoveVertex);
        // The canvas must be in place before the mode is set, since that call does the painting
        // here and Paint is not used.
        View.SetCanvas(&Picture);
        // Setting the line mode repaints; the selection goes with it.
        Image->SetFSetupFLine(c.SetupLine);
        View.SetCanvas(nullptr);
        EXPECT_EQ(host.property("cursor").value<QCursor>().shape(), c.Shape);
        EXPECT_EQ(Image->SelectType(), c.SetupLine ? 0 : 1);
    }
}

} // namespace
