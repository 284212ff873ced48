/*
 * Paints one level of a model on another canvas by borrowing the live view and image. The drawing
 * configuration is copied aside under the image's root, overwritten with the picture's values and
 * used for an ordinary paint, after which a scope guard puts everything back. Since painting also
 * writes the transform into the image, a view with its own canvas has to be painted a second time.
 */
#include "editor/draw/model_picture.h"

#include "editor/draw/zk_colors.h"
#include "editor/draw/zk_draw_view.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <QScopeGuard>

namespace {

const ModelName DConfigCopy("DConfigCopy");
const ModelName MarginX("MarginX");
const ModelName MarginY("MarginY");
const ModelName SizeDist("SizeDist");
const ModelName FontSizes("FontSizes");
const ModelName BColor("BColor");
const ModelName FColor("FColor");
const ModelName PColor("PColor");
const ModelName HideLineNames("HideLineNames");
const ModelName HideSizes("HideSizes");
const ModelName Draw3SizesOn9("Draw3SizesOn9");
const ModelName DivSizes("DivSizes");
const ModelName ShowGlobalSizes6("ShowGlobalSizes6");

constexpr QRgb Grey = 0xFF808080;
constexpr QRgb SkyBlue = 0xFFA6CAF0;

// The colour is unsigned before it is widened, so an opaque one is stored as a positive number.
void SetColor(TXMLItem *Config, const ModelName &Name, QRgb C)
{
    Item(Config, Name)->SetAsInt64(qint64(C));
}

void WritePictureValues(TXMLItem *Config, const ModelPicture &Picture)
{
    SetInt(Config, MarginX, Picture.MarginX);
    SetInt(Config, MarginY, Picture.MarginY);
    SetInt(Config, SizeDist, Picture.SizeDist);
    SetInt(Config, FontSizes, Picture.FontSizes);
    SetColor(Config, BColor, ZkWhite);
    // Zero keeps the profile colour the configuration already has.
    if (Picture.FColor != 0)
        SetColor(Config, FColor, ColorToAlphaColor(quint32(Picture.FColor)));
    SetColor(Config, PColor, Grey);
    SetColor(Config, mn::PFColor, SkyBlue);
    // The configuration counts contours from 1 and uses 0 for no choice: the default -1 becomes 0,
    // and contour 2 becomes 3.
    SetInt(Config, mn::DrawConturIndex, Picture.DrawContur + 1);
    SetBool(Config, HideLineNames, Picture.HideLineNames);
    SetBool(Config, HideSizes, Picture.HideSizes);
    SetBool(Config, Draw3SizesOn9, Picture.Draw3SizesOn9);
    SetBool(Config, DivSizes, Picture.DivSizes);
    SetBool(Config, ShowGlobalSizes6, false);
}

} // namespace

void DrawModelPicture(ZkDrawView &View, TZkImage &Image, QPaintDevice &Canvas,
                      const ModelPicture &Picture)
{
    const int level = Picture.DLevel;
    if (level < 0 || (level > 6 && level != 9))
        throw ERangeError(QStringLiteral("{Нет такого уровня модели: %d}"), {QString::number(level)});
    if (Picture.FColor < 0)
        throw ERangeError(QStringLiteral("{Цвет профиля вне диапазона: %d}"),
                          {QString::number(Picture.FColor)});

    ZkSurface &surface = View.Surface();
    // The canvas and the level are noted before anything changes, because the guard below reads
    // them when it restores.
    const ZkSurface::CanvasChoice own = surface.Choice();
    const int ownLevel = Image.Level();
    TXMLItem *config = Image.DConfig();
    TXMLItem *copy = Item(Image.Root(), DConfigCopy);
    {
        // Runs when the block ends, by an exception too. CopyChildren takes its target first, so
        // here the saved values go back into the configuration.
        const auto restore = qScopeGuard([&] {
            CopyChildren(config, copy);
            surface.Restore(own);
            Image.SwitchLevelOnly(ownLevel);
        });
        CopyChildren(copy, config);
        surface.SetCanvas(&Canvas);
        Image.SwitchLevelOnly(level);
        WritePictureValues(config, Picture);
        // Canvas, level and values are all in place by now, so the updated drawing belongs to the
        // picture and not to the editor.
        Image.UpdateDrawing(false);
        View.Paint(Image);
    }
    // The guard has already run, so this tests the view's own canvas and paints with the editor's
    // own values.
    if (surface.Current()) {
        Image.UpdateDrawing(false);
        View.Paint(Image);
    }
}
