// Pictures of a model on a caller's canvas: what they show, and that the
// editor keeps its level, drawing configuration, canvas and own drawing.

#include "calc_fixture.h"
#include "drawing_test_support.h"

#include "calc/stages/calc_drawings.h"
#include "calc/state/calc_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include "common/test_support.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

const ModelName FColor("FColor");

// qRgb sets the alpha byte to 0xFF, so these constants match a pixel only when it is read back as
// opaque.
constexpr QRgb SkyBlue = qRgb(0xA6, 0xCA, 0xF0);
constexpr QRgb White = qRgb(255, 255, 255);

// The painting view, told to fail in the middle of drawing a bar.
class FailingView final : public PaintingView {
public:
    void DrawBar(TZkImage &Image, const TXMLItem &Bar, int PW) override
    {
        // Thrown from inside the drawing pass, before this bar is drawn, so GetModelDraw is left
        // halfway and has to restore the editor's state while the exception passes through.
        if (Fail)
            throw EMathError(QStringLiteral("bar failed"));
        PaintingView::DrawBar(Image, Bar, PW);
    }
    bool Fail = false;
};

class ModelPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loaded once for the suite and made the application font, so text on the pictures does
        // not depend on the fonts of the machine. addApplicationFont returns -1 on failure, which
        // the check below catches before the family list is read.
        const int font = QFontDatabase::addApplicationFont(FixturePath(QStringLiteral("editor/DejaVuSansMono.ttf")));
        ASSERT_GE(font, 0);
        QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).value(0)));
    }
    void SetUp() override
    {
        Image = RaiseFixtureModel(QStringLiteral("base_window"));
        Image->SetView(&View);
        Picture.fill(Qt::white);
    }
    // The picture as the calculation panel takes it: level 9, margins 25,
    // no names or chains.
    void Take(int FColorValue = 0, int DrawContur = -1, int Level = 9)
    {
        // The defaults of Take keep the model's own colour (0) and fit all openings (-1).
        View.GetModelDraw(*Image, Picture, Level, 25, 25, 0, 0, FColorValue, DrawContur, false, false,
                          false, false);
    }
    // The whole configuration as one string, so a comparison also notices a field that was added
    // or removed.
    QString DConfigText() const { return XMLElementText(*Image->DConfig(), 0); }
    // Turns model millimetres into a pixel with the transform now held in Image; Y is subtracted
    // because it grows upwards in the model and downwards on the picture. The result fits Picture
    // only while that transform is still the one the picture was drawn with.
    QRgb At(double X, double Y) const
    {
        return Picture.pixel(int(std::nearbyint(Image->DeltaX + X * Image->CurrMST)),
                             int(std::nearbyint(Image->DeltaY - Y * Image->CurrMST)));
    }

    // Declared before Image and therefore destroyed after it, so the image never outlives the view
    // it was given.
    FailingView View;
    std::unique_ptr<TZkImage> Image;
    QImage Picture{400, 420, QImage::Format_RGB32};
};

TEST_F(ModelPictureTest, PictureOfTheResultLeavesTheEditorAsItWas)
{
    // The editor's canvas differs from the 400 x 420 picture in size and shape, and level 2 from
    // the level 9 that Take asks for, so a fit or level left over from the picture would show.
    QImage own(500, 300, QImage::Format_RGB32);
    View.SetCanvas(&own);
    Image->SwitchLevelOnly(2);
    Image->UpdateDrawing(true);
    const double scale = Image->CurrMST, dx = Image->DeltaX, dy = Image->DeltaY;
    const QString sizes = XMLElementText(*Item(Image->LevelItem(2), ModelName("Sizes")), 0);
    const QString config = DConfigText();

    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "painting fails" : "painted");
        View.Fail = fail;
        if (fail)
            EXPECT_THROW(Take(), EMathError);
        else
            Take();
        EXPECT_EQ(Image->Level(), 2);
        EXPECT_EQ(DConfigText(), config);
        EXPECT_EQ(View.Canvas(), &own);
    }
    // The editor painted itself again: its own fit and its own size records.
    View.Fail = false;
    // The fit and the size records are compared after a successful picture; for the failed one
    // only level, configuration and canvas are checked.
    Take();
    EXPECT_DOUBLE_EQ(Image->CurrMST, scale);
    EXPECT_DOUBLE_EQ(Image->DeltaX, dx);
    EXPECT_DOUBLE_EQ(Image->DeltaY, dy);
    EXPECT_EQ(XMLElementText(*Item(Image->LevelItem(2), ModelName("Sizes")), 0), sizes);
    // The canvas is a local image that dies before the fixture's view does, so the view has to let
    // go of it here.
    View.SetCanvas(nullptr);
}

TEST_F(ModelPictureTest, PictureIsFittedOnWhiteWithTheProfileColourAsked)
{
    Item(Image->DConfig(), FColor)->SetAsInt64(0xFF00FF00);
    struct Case {
        int FColor;
        QRgb Bar;
    };
    // 0 keeps the model's colour; a classic colour has red in its low byte.
    const Case cases[] = {{0, qRgb(0, 255, 0)}, {0x0000FF, qRgb(255, 0, 0)}, {0xFF0000, qRgb(0, 0, 255)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.FColor);
        // The ground starts black, so the white corner below proves that taking the picture paints
        // its own background.
        Picture.fill(Qt::black);
        Take(c.FColor);
        EXPECT_EQ(Picture.pixel(0, 0), White);
        EXPECT_EQ(At(400, 1000), SkyBlue);
        // The point lies 4 mm inside the frame's right side at X 1200, on the bar, while (400,
        // 1000) above lies on the glass.
        EXPECT_EQ(At(1200 - 4, 700), c.Bar);
    }
    // The colour asked for is valid for one picture only: after the last case asked for blue, the
    // model still has its own green.
    EXPECT_EQ(Num(Image->DConfig(), FColor), double(0xFF00FF00));
}

TEST_F(ModelPictureTest, DrawConturChoosesTheOneOpeningFitted)
{
    // An empty model replaces the fixture window. It gets two openings 400 wide with a gap of 200
    // between them, X 0 to 400 and 600 to 1000, so each choice of opening gives different limits.
    Image = std::make_unique<TZkImage>();
    Image->SetView(&View);
    TXMLItem *frames = Item(Image->LevelItem(0), mn::Conturs);
    for (const double left : {0.0, 600.0}) {
        TXMLItem *contur = frames->New(QStringLiteral("Item"));
        for (const QPointF &p : {QPointF(left, 800), QPointF(left + 400, 800), QPointF(left + 400, 0),
                                 QPointF(left, 0)}) {
            TXMLItem *vertex = contur->New(QStringLiteral("Item"));
            SetNum(vertex, mn::X, p.x());
            SetNum(vertex, mn::Y, p.y());
        }
    }
    Image->SetLevel(1);
    struct Case {
        int DrawContur;
        double XMin, XMax;
    };
    // With -1 the fit spans both openings, 0 to 1000; an index takes only the limits of that
    // opening, for example 600 to 1000 for index 1.
    const Case cases[] = {{-1, 0, 1000}, {0, 0, 400}, {1, 600, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.DrawContur);
        Take(0, c.DrawContur, 1);
        EXPECT_DOUBLE_EQ(Image->XMin, c.XMin);
        EXPECT_DOUBLE_EQ(Image->XMax, c.XMax);
    }
}

TEST_F(ModelPictureTest, BadArgumentsAreRefusedBeforeAnythingChanges)
{
    const QString config = DConfigText();
    struct Case {
        int FColor;
        int Level;
    };
    // Negative colours are refused (0x80000000 is negative as an int), and so are levels 7, -1 and
    // 10; each case breaks just one of the two arguments.
    const Case cases[] = {{-1, 9}, {int(0x80000000), 9}, {0, 7}, {0, -1}, {0, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.FColor << " on level " << c.Level);
        EXPECT_THROW(Take(c.FColor, -1, c.Level), ERangeError);
        EXPECT_EQ(Image->Level(), 9);
        EXPECT_EQ(DConfigText(), config);
        // A refusal must come before any saved copy of the configuration is put under the root,
        // and before the canvas, white since SetUp, is touched.
        EXPECT_EQ(FindItem(Image->Root(), ModelName("DConfigCopy")), nullptr);
        EXPECT_EQ(Picture.pixel(200, 200), White);
    }
}

// The calculation's report picture of the base window, drawn by this view.
TEST(ModelPictureReportTest, ProductPictureOfTheBaseWindowShowsItsGlass)
{
    CalcFixture fixture;
    CalcState &state = Calc();
    state.Reset();
    state.BindEnvironment(&fixture.Environment());
    // Declared after the fixture, so it runs before the fixture is destroyed, also when the ASSERT
    // below returns early. Otherwise Calc() would stay bound to an environment that no longer
    // exists.
    const auto unbind = qScopeGuard([&state] {
        state.BindEnvironment(nullptr);
        state.Reset();
    });
    std::unique_ptr<TZkImage> image = fixture.RaiseModel(QStringLiteral("base_window"));
    PaintingView view;
    image->SetView(&view);
    DrawConstrForReport(*image, *image->Data(), 1, 0, 0, 0);
    const QImage product = QImage::fromData(
        fixture.Set(QStringLiteral("LogoCD")).FieldByName(QStringLiteral("i2"))->AsBytes(), "BMP");
    // Data that cannot be decoded gives a null image of size 0 x 0, so this stops the test before
    // the pixel loop.
    ASSERT_EQ(product.size(), QSize(400, 420));
    bool glass = false;
    for (int y = 0; y < product.height() && !glass; ++y) {
        // Alpha is forced to opaque, so that only the colour decides; the scan ends at the first
        // glass pixel.
        for (int x = 0; x < product.width() && !glass; ++x)
            glass = (product.pixel(x, y) | 0xFF000000) == SkyBlue;
    }
    EXPECT_TRUE(glass);
}

} // namespace
