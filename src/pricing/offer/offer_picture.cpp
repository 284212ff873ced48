/*
 * Draws the offer's picture into a white image and hands it to the pricing panel. The panel's
 * method gathers the settings from the global configuration and its own state, and the drawing
 * function then works on the shared designer. Since the designer serves other drawings too, scope
 * guards change its scale, margins and font and put fixed normal values back on every way out,
 * exceptions included. A graphic model is drawn first and the classic drawing goes over it in the
 * same image.
 */
#include "pricing/offer/offer_picture.h"

#include "calc/model_file/model_designer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "pricing/pricing_panel.h"

#include <QtMath>

namespace {

// The classic drawing of the picture is smaller than the designer's own.
constexpr double PictureScale = 0.8;
constexpr int PictureMargin = 20;
constexpr double NormalScale = 2.0;
constexpr int NormalMargin = 35;
// The drawing's base square, and the room for the sizes at the right.
constexpr int BaseSide = 160;
constexpr int SizeRoom = 25;
constexpr int SizeDistance = 9;
constexpr int ResultLevel = 9;
constexpr int GraphicEditor = 7;

// A number under the path of children, 0 when one of them is missing.
int ConfigInteger(const TXMLItem &Root, std::initializer_list<const char *> Path)
{
    // The walk starts at the root itself, so an empty path would read the root's own number.
    const TXMLItem *item = &Root;
    for (const char *name : Path) {
        item = FindItem(item, QString::fromLatin1(name));
        if (!item)
            return 0;
    }
    return item->AsInteger();
}

// The designer's classic drawing at the picture's scale and margins while it
// lives, at its normal ones afterwards.
class PictureScaleGuard {
public:
    explicit PictureScaleGuard(ModelDesigner &Designer)
        : FDesigner(Designer)
    {
        FDesigner.SetDrawingScale(PictureScale);
        FDesigner.SetDrawingMargins(PictureMargin, PictureMargin);
    }
    ~PictureScaleGuard()
    {
        // The normal values are constants and not what the designer had before, so a guard nested
        // in another would end the outer one's effect early.
        FDesigner.SetDrawingScale(NormalScale);
        FDesigner.SetDrawingMargins(NormalMargin, NormalMargin);
    }
    PictureScaleGuard(const PictureScaleGuard &) = delete;
    PictureScaleGuard &operator=(const PictureScaleGuard &) = delete;

private:
    ModelDesigner &FDesigner;
};

// The enlarged font off while it lives.
class PlainFontGuard {
public:
    explicit PlainFontGuard(ModelDesigner &Designer)
        : FDesigner(Designer)
    {
        FDesigner.SetEnlargedFont(false);
    }
    // Switches the font on whatever it was before, so enlarged is taken as the normal state.
    ~PlainFontGuard() { FDesigner.SetEnlargedFont(true); }
    PlainFontGuard(const PlainFontGuard &) = delete;
    PlainFontGuard &operator=(const PlainFontGuard &) = delete;

private:
    ModelDesigner &FDesigner;
};

// The model's inner sizes left out of its drawings while it lives.
class SkipInnerSizesGuard {
public:
    // Keeps a pointer to the switch item inside the model's tree; the model and that item must
    // outlive the guard.
    explicit SkipInnerSizesGuard(TZkImage &Model)
        : FSwitch(Model.Root()->NamedItem(QStringLiteral("Config"))->NamedItem(QStringLiteral("SkipDrawInnerSizes")))
    {
        FSwitch->SetAsBoolean(true);
    }
    ~SkipInnerSizesGuard() { FSwitch->SetAsBoolean(false); }
    SkipInnerSizesGuard(const SkipInnerSizesGuard &) = delete;
    SkipInnerSizesGuard &operator=(const SkipInnerSizesGuard &) = delete;

private:
    TXMLItem *FSwitch;
};

void DrawGraphicModel(TZkImage &Model, QImage &Picture, const OfferPictureSettings &Settings)
{
    ZkImageView *view = Model.View();
    // A model without a view adds nothing here, and the classic drawing still follows.
    if (!view)
        return;
    SkipInnerSizesGuard skip(Model);
    view->GetModelDraw(Model, Picture, ResultLevel, 0, 0, Settings.ModelFontSize, SizeDistance, Settings.Color, -1,
                       false, Settings.HideSizes, false, false);
}

} // namespace

OfferPictureSettings OfferPictureSettings::FromConfig(const TXMLItem &GlobalConfig, int Color, bool HideSizes)
{
    OfferPictureSettings settings;
    // A size missing from the configuration comes through as 0.
    settings.ModelFontSize = ConfigInteger(GlobalConfig, {"DrawConfig", "OfferFontSize"});
    settings.FontSize = ConfigInteger(GlobalConfig, {"DrawConfig", "Offer", "FontSize"});
    settings.Color = Color;
    settings.HideSizes = HideSizes;
    return settings;
}

QImage DrawOfferPicture(ModelDesigner &Designer, const OfferPictureSettings &Settings)
{
    // Declared before the font guard, so it is undone after it; both outlive the drawing calls
    // below.
    PictureScaleGuard scale(Designer);
    // Width 0.8 * 160 + 2 * 20 + 25 = 193, height 128 + 40 = 168. Only the width gets the room for
    // sizes, and that room is not scaled.
    QImage picture(qRound(PictureScale * BaseSide + 2 * PictureMargin + SizeRoom),
                   qRound(PictureScale * BaseSide + 2 * PictureMargin), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill must come before any drawing.
    picture.fill(Qt::white);
    PlainFontGuard font(Designer);
    if (Designer.ModelTip() == GraphicEditor) {
        if (TZkImage *model = Designer.DesignerModel())
            DrawGraphicModel(*model, picture, Settings);
    }
    // Runs for the graphic model as well, on top of what is already in the picture.
    Designer.DrawConstruction(picture, picture.width(), picture.height(), Settings.FontSize);
    return picture;
}

void PricingPanel::KomPredPicture(bool HideSizes)
{
    const OfferPictureSettings settings =
        OfferPictureSettings::FromConfig(*FCalc.Environment().GlobalConfigDoc().Root(), FState.DrawingColor, HideSizes);
    // The picture is stored before the callback runs, so a listener that reads the offer finds the
    // new one. If the drawing throws, the earlier picture stays and no one is told.
    Offer.Picture = DrawOfferPicture(FCalc.Designer(), settings);
    if (OfferPictureDrawn)
        OfferPictureDrawn(Offer.Picture);
}
