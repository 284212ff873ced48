#pragma once

#include <QImage>

class ModelDesigner;
class TXMLItem;

// How the offer's picture is drawn.
struct OfferPictureSettings {
    int ModelFontSize = 0; // the graphic model's texts: DrawConfig/OfferFontSize
    int FontSize = 0;      // the classic drawing's texts: DrawConfig/Offer/FontSize
    int Color = 0;         // profile fill of the graphic model
    bool HideSizes = false;

    // The font sizes of the global configuration's root; colour and sizes
    // as given.
    static OfferPictureSettings FromConfig(const TXMLItem &GlobalConfig, int Color, bool HideSizes);
};

// The construction as the offer's picture: 193 × 168 pixels, 32-bit, white,
// a graphic model (ModelTip 7) drawn at level 9 through its view without its
// inner sizes, then the classic drawing for every model type. The designer's
// drawing scale and margins, its enlarged font and the model's
// SkipDrawInnerSizes are back to their normal values however the drawing
// ends; a failure of the drawing passes on.
QImage DrawOfferPicture(ModelDesigner &Designer, const OfferPictureSettings &Settings);
