// The offer's picture: its size and background, what it draws for a graphic
// and a classic model, and the designer's drawing settings put back on every
// path.

#include "common/null_image_view.h"
#include "pricing_test_support.h"

#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/errors.h"
#include "pricing/offer/offer_picture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// An editor half that records its model drawings with the model's
// SkipDrawInnerSizes at that moment; it may be told to fail.
class PictureView : public NullImageView {
public:
    PictureView() { TextHeightValue = 0; }
    void GetModelDraw(TZkImage &Image, QPaintDevice &, int DLevel, int MarginX, int MarginY, int FontSizes,
                      int SizeDist, int FColor, int DrawContur, bool HideLineNames, bool HideSizes,
                      bool Draw3SizesOn9, bool DivSizes) override
    {
        // Packs every argument into one line of text, so a single comparison checks them all. The
        // skip value is read from the model during the call, which shows the setting in force
        // while the drawing runs rather than after it.
        Draws << QStringLiteral("level %1 margins %2 %3 font %4 dist %5 colour %6 contour %7 flags %8%9%10%11 skip %12")
                     .arg(DLevel)
                     .arg(MarginX)
                     .arg(MarginY)
                     .arg(FontSizes)
                     .arg(SizeDist)
                     .arg(FColor)
                     .arg(DrawContur)
                     .arg(int(HideLineNames))
                     .arg(int(HideSizes))
                     .arg(int(Draw3SizesOn9))
                     .arg(int(DivSizes))
                     .arg(SkipInnerSizes(Image));
        // Thrown after the record is made, so a failed drawing still appears in Draws.
        if (Fail)
            throw EMathError(QStringLiteral("drawing failed"));
    }

    // Goes through IndexOfName for the last step because NamedItem creates what it does not find.
    // A missing setting thus reads as an empty text, which differs from a stored "0".
    static QString SkipInnerSizes(TZkImage &Image)
    {
        const TXMLItem *config = Image.Root()->NamedItem(QStringLiteral("Config"));
        const int at = config->IndexOfName(QStringLiteral("SkipDrawInnerSizes"));
        return at < 0 ? QString() : config->SubItems(at)->Text();
    }

    QStringList Draws;
    bool Fail = false;
};

// Joins a recording view, a model and a fixture designer. The starting scale 2, margins 35 and
// enlarged font all differ from what the picture uses (0.8, 20, no enlarged font), so a setting
// that is not put back shows up as a failed comparison.
class OfferPictureTest : public ::testing::Test {
protected:
    OfferPictureTest()
    {
        Model.SetView(&View);
        Designer.Model = &Model;
        Designer.DrawingScale = 2.0;
        Designer.DrawingMargins = QSize(35, 35);
        Designer.EnlargedFont = true;
    }

    // The designer's drawing settings are back to their normal values.
    void ExpectRestored()
    {
        EXPECT_DOUBLE_EQ(Designer.DrawingScale, 2.0);
        EXPECT_EQ(Designer.DrawingMargins, QSize(35, 35));
        EXPECT_TRUE(Designer.EnlargedFont);
        // Expects a stored "0": an absent setting would read as empty and fail here.
        EXPECT_EQ(PictureView::SkipInnerSizes(Model), QStringLiteral("0"));
    }

    FixtureDesigner Designer;
    TZkImage Model;
    PictureView View;
    // The three numbers differ so that each can be followed: 8 arrives as the font of the model
    // drawing, 10 as the last argument of DrawConstruction and 255 as the colour of the model
    // drawing.
    OfferPictureSettings Settings{8, 10, 255, true};
};

TEST_F(OfferPictureTest, GraphicModelIsDrawnAtLevelNineThenTheClassicDrawing)
{
    // Runs in the middle of DrawOfferPicture, the one moment when the temporary settings can be
    // seen. SkipDrawInnerSizes is already "0" again here, so it is put back between the two
    // drawings and not only at the end.
    Designer.OnDrawConstruction = [this](QPaintDevice &Canvas) {
        EXPECT_DOUBLE_EQ(Designer.DrawingScale, 0.8);
        EXPECT_EQ(Designer.DrawingMargins, QSize(20, 20));
        EXPECT_FALSE(Designer.EnlargedFont);
        EXPECT_EQ(PictureView::SkipInnerSizes(Model), QStringLiteral("0"));
        // One black pixel in the corner proves that the canvas handed to the classic drawing is
        // the image that is returned.
        QPainter(&Canvas).fillRect(0, 0, 1, 1, Qt::black);
    };
    const QImage picture = DrawOfferPicture(Designer, Settings);

    EXPECT_EQ(picture.size(), QSize(193, 168));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    // The last pixel of a 193 by 168 image; nothing is drawn there, so it shows the white
    // background.
    EXPECT_EQ(picture.pixel(192, 167), qRgb(255, 255, 255));
    // The list has exactly one entry, and "skip 1" shows that the inner sizes were switched off
    // just for this drawing.
    EXPECT_EQ(View.Draws, QStringList{QStringLiteral("level 9 margins 0 0 font 8 dist 9 colour 255 contour -1 "
                                                     "flags 0100 skip 1")});
    // Filtered, because Calls also holds the calls that change and restore the settings.
    EXPECT_EQ(Designer.Calls.filter(QStringLiteral("DrawConstruction")),
              QStringList{QStringLiteral("DrawConstruction(193,168,10)")});
    ExpectRestored();
}

TEST_F(OfferPictureTest, ClassicModelGetsOnlyTheClassicDrawing)
{
    // Tip 0 selects the classic path, where the view must receive no drawing at all.
    Designer.Tip = 0;
    const QImage picture = DrawOfferPicture(Designer, Settings);

    EXPECT_EQ(picture.size(), QSize(193, 168));
    EXPECT_EQ(picture.pixel(96, 84), qRgb(255, 255, 255));
    EXPECT_TRUE(View.Draws.isEmpty());
    // The full list is compared, so the order counts as well: three settings changed, one drawing,
    // then font, scale and margins put back.
    EXPECT_EQ(Designer.Calls,
              (QStringList{QStringLiteral("SetDrawingScale(0.8)"), QStringLiteral("SetDrawingMargins(20,20)"),
                           QStringLiteral("SetEnlargedFont(0)"), QStringLiteral("DrawConstruction(193,168,10)"),
                           QStringLiteral("SetEnlargedFont(1)"), QStringLiteral("SetDrawingScale(2)"),
                           QStringLiteral("SetDrawingMargins(35,35)")}));
}

TEST_F(OfferPictureTest, FailedDrawingsPutTheSettingsBack)
{
    const struct {
        const char *Failing;
        bool ModelFails;
    } cases[] = {{"the graphic model", true}, {"the classic drawing", false}};
    // Both rounds use the same designer and model, so the second one also depends on the first
    // having restored them.
    for (const auto &c : cases) {
        View.Fail = c.ModelFails;
        // With ModelFails false the view succeeds and this hook throws instead, which moves the
        // failure to the second drawing.
        Designer.OnDrawConstruction = [&](QPaintDevice &) {
            if (!c.ModelFails)
                throw EMathError(QStringLiteral("drawing failed"));
        };
        EXPECT_THROW(DrawOfferPicture(Designer, Settings), EMathError) << c.Failing;
        ExpectRestored();
    }
}

TEST(OfferPictureSettingsTest, FontSizesComeFromTheDrawingConfiguration)
{
    TXMLItem config;
    TXMLItem *draw = config.NamedItem(QStringLiteral("DrawConfig"));
    // The two sizes lie at different depths, OfferFontSize directly under DrawConfig and FontSize
    // under its Offer item. The values 8 and 11 differ so that a mix-up would be noticed.
    draw->NamedItem(QStringLiteral("OfferFontSize"))->SetAsInteger(8);
    draw->NamedItem(QStringLiteral("Offer"))->NamedItem(QStringLiteral("FontSize"))->SetAsInteger(11);
    const OfferPictureSettings settings = OfferPictureSettings::FromConfig(config, 7, false);
    EXPECT_EQ(settings.ModelFontSize, 8);
    EXPECT_EQ(settings.FontSize, 11);
    EXPECT_EQ(settings.Color, 7);
    // A configuration without these items gives size 0 instead of an error.
    EXPECT_EQ(OfferPictureSettings::FromConfig(TXMLItem(), 0, false).FontSize, 0);
}

TEST_F(PanelTest, OfferPictureReachesItsWindow)
{
    QImage shown;
    // The image is copied out because the reference is only promised for the length of the
    // callback.
    Panel.OfferPictureDrawn = [&](const QImage &Picture) { shown = Picture; };
    Designer.Tip = 0;
    Panel.KomPredPicture(false);
    EXPECT_EQ(Panel.Offer.Picture.size(), QSize(193, 168));
    EXPECT_EQ(shown.size(), QSize(193, 168));
    EXPECT_DOUBLE_EQ(Designer.DrawingScale, 2.0);
}

} // namespace
