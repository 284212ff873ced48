/*
 * Paints the image's current level on the view's surface in one pass. Run rebuilds the size
 * chains, takes the margins from their rows, and stores the scale and offsets in the image, where
 * the later steps read them. The layers follow from the background through bars, glass and sashes
 * to markers, names, sizes and guide lines, so a later one covers an earlier one. Level 9 combines
 * the layers of several levels. The steps share the surface's pen, fill and font, so their order
 * and the resets between them matter.
 */
#include "editor/draw/rendering_pass.h"

#include "editor/draw/size_chains.h"
#include "editor/draw/size_drawing.h"
#include "editor/draw/zk_colors.h"
#include "editor/draw/zk_draw_view.h"
#include "foundation/process_flags.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/number_text.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/short_picture.h"

#include <QCursor>
#include <QImage>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

namespace dn {
const ModelName GBlack("GBlack");
const ModelName BColor("BColor");
const ModelName FColor("FColor");
const ModelName PColor("PColor");
const ModelName FontSizes("FontSizes");
const ModelName FontSizesO("FontSizesO");
const ModelName MarginX("MarginX");
const ModelName MarginY("MarginY");
const ModelName MaxLevel("MaxLevel");
const ModelName DX("DX");
const ModelName DY("DY");
const ModelName HideLineNames("HideLineNames");
const ModelName HideLineNames6("HideLineNames6");
const ModelName HideSizes("HideSizes");
const ModelName ShowSashSizes3("ShowSashSizes3");
const ModelName Draw6SizesOn9("Draw6SizesOn9");
const ModelName Draw("Draw");
const ModelName FSizes("FSizes");
const ModelName FConturs("FConturs");
const ModelName RLines("RLines");
const ModelName CacheDraw("CacheDraw");
const ModelName RConturLines("RConturLines");
const ModelName NOP("NOP");
const ModelName Overlay("Overlay_5_2");
const ModelName Shtulp("Shtulp");
const ModelName PType("PType");
const ModelName PName("PName");
const ModelName Name("Name");
const ModelName IMG("IMG");
const ModelName W("W");
const ModelName H("H");
const ModelName OName("OName");
const ModelName ONAME("ONAME");
const QString Contur = QStringLiteral("Contur");
} // namespace dn

constexpr QRgb Magenta = 0xFFFF00FF;
// The fit's divisor never drops below this: at most 1e7 pixels a millimetre.
constexpr double MinScaleDivisor = 1e-7;
// Dash-dot, the guide lines' pen style.
constexpr int DashDot = 3;

// A missing colour reads as 0, which is fully transparent black. The cast keeps the low 32 bits,
// so a colour stored as a negative number comes out right too.
QRgb ColorOf(const TXMLItem *Config, const ModelName &Name)
{
    const TXMLItem *item = FindItem(Config, Name);
    return item ? QRgb(quint32(item->AsInt64())) : 0;
}

// Reads of the pass never create elements: a missing item reads as an empty one.
const TXMLItem *NoItem()
{
    // One shared empty element lets lookups be chained without null checks; it is handed out as
    // const so that no caller fills it for the others.
    static const TXMLItem none;
    return &none;
}

// Accepts a null parent as well, so a whole chain of missing elements ends in an empty one.
const TXMLItem *ChildOf(const TXMLItem *Item, const QString &Name)
{
    const TXMLItem *child = Item ? FindItem(Item, Name) : nullptr;
    return child ? child : NoItem();
}

const TXMLItem *Find(const TXMLItem *Item, const ModelName &Name)
{
    const TXMLItem *child = Item ? FindItem(Item, Name) : nullptr;
    return child ? child : NoItem();
}

QString PKey(int Index)
{
    return QStringLiteral("P") + QString::number(Index);
}

QString NKey(int Index)
{
    return QStringLiteral("N") + QString::number(Index);
}

// Free pixels on each side of the drawing.
struct Margins {
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
};

// Lives for one Run. The level number and the element pointers are taken once in the constructor,
// so the image must not change its level or replace those elements during the pass.
class RenderingPass {
public:
    RenderingPass(ZkDrawView &View, TZkImage &Image)
        : FView(View)
        , FSurface(View.Surface())
        , FImage(Image)
        , FConfig(Image.DConfig())
        , FLevelNo(Image.Level())
        , FLevel(Image.LevelItem(FLevelNo))
        , FMaxLevel(Int(FConfig, dn::MaxLevel))
        , FDrawContur(Image.GetDrawContur())
        , FOnly(Int(FConfig, mn::DrawConturIndex))
    {
    }

    void Run();

private:
    TXMLItem *Level(int N) const { return FImage.LevelItem(N); }
    const TXMLItem *ConturList(int N) const { return Find(Level(N), mn::Conturs); }
    bool Inside(const TXMLItem *Contur) const { return FImage.ConturInDrawContur(Contur); }
    // Without a chosen contour each line counts as shown; otherwise the line's middle decides, so
    // a line that crosses the contour's border goes by that one point.
    bool LineShown(const TXMLItem *Line) const
    {
        return !FDrawContur || LineMidInContur(Line, FDrawContur);
    }
    // The NOP flags of level 5 are keyed by the opening's index from 0, unlike the fills in
    // PConfig.
    bool NopSet(int M) const { return Bool(Find(Level(5), dn::NOP), ModelName(NKey(M))); }
    // Fills are keyed from 1: opening 0 reads P1.
    const TXMLItem *PConfigOf(int M) const
    {
        return ChildOf(Find(FImage.Root(), mn::PConfig), PKey(M + 1));
    }
    // The model's y grows upwards and the screen's downwards, hence the minus. The scaled value is
    // rounded before the offset is added: with DeltaX 10 and a scale of 0.5, X 101 gives 50.5,
    // rounded to 50, and so pixel 60.
    QPointF Pixel(double X, double Y) const
    {
        return {FImage.DeltaX + std::nearbyint(X * FImage.CurrMST),
                FImage.DeltaY - std::nearbyint(Y * FImage.CurrMST)};
    }

    ZkExtents Extents() const { return {FImage.XMin, FImage.YMin, FImage.XMax, FImage.YMax}; }
    void SetCursor() const;
    int RowHeight() const;
    Margins MarginsOf(int Row) const;
    bool Fit(const Margins &M);
    void Place(const Margins &M);

    void PaintBackground();
    void PaintFrameBars();
    void PaintOpenings();
    void PaintImpostBars(int L, const TXMLItem *Sash);
    void PaintGlass();
    void PaintPictures(const TXMLItem *Contur, const TXMLItem *Fill);
    void PaintGlazingBars();
    void PaintOpeningNumbers();
    void PaintBeads(int Sash);
    void PaintLevel6();
    void PaintSashes(int L);
    void PaintSashNames();
    void PaintOwnLines();
    void PaintVertices();
    void PaintRadii();
    void PaintRadiiOfConturs(int L);
    void PaintRadiiOfLines(int L);
    void PaintNames();
    void PaintNameAlong(double X1, double Y1, double X2, double Y2, const QString &Text, int FS,
                        bool Keep);
    void PaintAdditionalNames();
    void PaintSelectionAngle();
    void PaintGlassSizes();
    void PaintGuideLines();
    void PaintCrossedOut();

    ZkDrawView &FView;
    ZkSurface &FSurface;
    TZkImage &FImage;
    TXMLItem *FConfig;
    int FLevelNo;
    TXMLItem *FLevel;
    // Layers of deeper levels wait until this passes a bound; the glass of level 5, for example,
    // needs a value above 4.
    int FMaxLevel;
    const TXMLItem *FDrawContur;
    // The number of the chosen contour counted from 1, or 0 when none is chosen.
    int FOnly;
    int FFontSize = 0;
    // The canvas size in pixels. Run sets it before the first Fit.
    QSizeF FArea;
    // The margins of the final fit, kept for PaintCrossedOut.
    Margins FMargins;
};

void RenderingPass::SetCursor() const
{
    if (!FImage.Image)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (FImage.SetupLine())
        shape = Qt::PointingHandCursor;
    // Tested second, so moving a vertex wins over setting up a line when both are on.
    if (FImage.MoveVertex())
        shape = Qt::SizeAllCursor;
    FImage.Image->setProperty("cursor", QVariant::fromValue(QCursor(shape)));
}

// The height in pixels of one row of sizes. The font size must be on the surface before this call,
// because the text is measured there.
int RenderingPass::RowHeight() const
{
    if (FFontSize == 0)
        return 5;
    // The sample has a descender and a capital, and 2 pixels separate the rows.
    return int(std::nearbyint(FSurface.TextHeight(QStringLiteral("gW")) + 2));
}

// A side holds its fixed margin, its rows of sizes and half a row more. With a margin of 10, 2
// rows and a row height of 15 that is 10 + 30 + 7 = 47, as the half is an integer division. A side
// without sizes still gets one row.
Margins RenderingPass::MarginsOf(int Row) const
{
    const TXMLItem *rows = Find(Find(FLevel, dn::Draw), dn::FSizes);
    const auto side = [&](int Margin, const char *Name) {
        const int count = std::max(1, ChildOf(rows, QString::fromLatin1(Name))->Count());
        return double(Margin + count * Row + Row / 2);
    };
    const int mx = Int(FConfig, dn::MarginX);
    const int my = Int(FConfig, dn::MarginY);
    // The rows are numbered left, top, right, bottom, while the structure runs left, right, top,
    // bottom; hence R3 before R2.
    return {side(mx, "R1"), side(mx, "R3"), side(my, "R2"), side(my, "R4")};
}

// Sets the largest scale at which the extents fit between the margins. Extents of 2000 by 1000 on
// a free area of 500 by 500 give the ratios 4 and 2; the larger one wins, so the scale is 0.25.
// When the margins leave no room the scale stays as it was and the result is false.
bool RenderingPass::Fit(const Margins &M)
{
    const double w = FArea.width() - M.Left - M.Right;
    const double h = FArea.height() - M.Top - M.Bottom;
    if (w <= 0 || h <= 0)
        return false;
    const double k = std::max((FImage.XMax - FImage.XMin) / w, (FImage.YMax - FImage.YMin) / h);
    FImage.CurrMST = 1 / std::max(k, MinScaleDivisor);
    return true;
}

// Finds the offsets for the scale already set. The drawing is centred between the margins, and the
// shift from the configuration counts only in a direction where the drawing is too large for the
// free area.
void RenderingPass::Place(const Margins &M)
{
    const double s = FImage.CurrMST;
    const double W = FArea.width();
    const double H = FArea.height();
    const double xMin = FImage.XMin, xMax = FImage.XMax, yMin = FImage.YMin, yMax = FImage.YMax;
    const double centreX = (W - M.Left - M.Right - (xMax - xMin) * s) / 2 + M.Left - xMin * s;
    const double centreY = (H - M.Bottom) - (H - M.Top - M.Bottom - (yMax - yMin) * s) / 2 + yMin * s;
    double &dx = FImage.DeltaX;
    double &dy = FImage.DeltaY;
    dx = centreX;
    dy = centreY;

    // The one pixel of tolerance keeps rounding from counting as an overflow, since a drawing
    // fitted exactly touches both margins.
    if (xMin * s + dx < M.Left - 1 || xMax * s + dx > W - M.Right + 1) {
        dx = centreX + Int(FConfig, dn::DX);
        const double left = xMin * s + dx;
        const double right = xMax * s + dx;
        // A shift may not open a gap on one side while the drawing runs over the other. With the
        // free area from 100 to 500 and a drawing 600 wide, centring puts it at 0 to 600; a shift
        // of 150 would give 150 to 750, so the left edge is pulled back to 100.
        if (left > M.Left && right >= W - M.Right)
            dx = M.Left - xMin * s;
        if (left <= M.Left && right < W - M.Right)
            dx = W - M.Right - xMax * s;
    }
    // The same rule vertically. The screen's y grows downwards, so yMin gives the lower edge and
    // yMax the upper one.
    if (dy - yMin * s > H - M.Bottom + 1 || dy - yMax * s < M.Top - 1) {
        dy = centreY + Int(FConfig, dn::DY);
        const double top = dy - yMax * s;
        const double bottom = dy - yMin * s;
        if (bottom < H - M.Bottom && top <= M.Top)
            dy = yMin * s + H - M.Bottom;
        if (bottom >= H - M.Bottom && top > M.Top)
            dy = yMax * s + M.Top;
    }
}

// Does nothing without a canvas or when a scene cannot be opened. The steps before the background
// settle the scale and offsets, on which everything painted afterwards depends.
void RenderingPass::Run()
{
    ZkCanvas *canvas = FSurface.Current();
    if (!canvas)
        return;
    if (!canvas->IsVCL() && !canvas->BeginScene())
        return;
    // Closes the scene however the pass ends, by an exception too, so the device does not stay
    // occupied.
    const auto endScene = qScopeGuard([canvas] {
        if (!canvas->IsVCL())
            canvas->EndScene();
    });
    // The drawing black is shared by the drawing code, so it is set before the first step that
    // asks for it.
    SetDrawingBlack(ColorOf(FConfig, dn::GBlack));
    SetCursor();

    FFontSize = Int(FConfig, dn::FontSizes);
    // Has to come before RowHeight, which measures with the surface's font.
    FSurface.SetFontSize(FFontSize);
    const int row = RowHeight();
    // The draw lines and size chains are rebuilt at a scale of 1, as the real scale is not known
    // yet: it depends on margins that count the rows of these chains.
    FImage.CurrMST = 1;
    FImage.UpdateDrawLines();
    BuildSizeChains(FImage, Extents());
    FArea = canvas->AreaSize();

    // When the rows of sizes leave no room for the drawing they are dropped. The margins are then
    // counted again, with one row a side, and a second fit is tried.
    if (!Fit(MarginsOf(row)))
        EmptyItem(Item(Item(FLevel, dn::Draw), dn::FSizes));
    FImage.CurrMST *= FImage.UMst();
    FMargins = MarginsOf(row);
    Fit(FMargins);
    // A successful Fit assigns the scale anew, so the user factor has to be applied after it, and
    // before Place, which needs the final scale.
    FImage.CurrMST *= FImage.UMst();
    Place(FMargins);

    PaintBackground();
    // Without an extent every point lies on one spot at the largest scale:
    // nothing but the background is drawn.
    const bool extent = FImage.XMax > FImage.XMin || FImage.YMax > FImage.YMin;
    if (extent && std::isfinite(FImage.CurrMST)) {
        if (FLevelNo == 0) {
            const TXMLItem *frames = ConturList(0);
            for (int m = 0; m < frames->Count(); ++m)
                FImage.DrawContur(true, m, frames->SubItems(m), nullptr, QStringLiteral("W0"),
                                  QString(), nullptr, nullptr, 1);
        }
        PaintFrameBars();
        PaintOpenings();
        // The null sash asks for the bars of the whole level. The bars of level 3 are painted sash
        // by sash in PaintSashes.
        if (FMaxLevel > 1 && (FLevelNo == 2 || FLevelNo == 9))
            PaintImpostBars(1, nullptr);
        PaintGlass();
        PaintGlazingBars();
        PaintOpeningNumbers();
        if (FMaxLevel > 4 && (FLevelNo == 5 || FLevelNo == 9))
            PaintBeads(-1);
        if (FMaxLevel > 5 && FLevelNo == 6)
            PaintLevel6();
        // Level 3 shows the sashes of level 2 as well, since its own bars lie inside them.
        if (FMaxLevel > 1 && (FLevelNo == 2 || FLevelNo == 3 || FLevelNo == 9))
            PaintSashes(2);
        if (FMaxLevel > 3 && (FLevelNo == 4 || FLevelNo == 9))
            PaintSashes(4);
        PaintSashNames();
        PaintOwnLines();
        // The layers above leave their own colours behind, and the vertex markers take the pen as
        // they find it.
        FSurface.SetPenColor(DrawingBlack());
        FSurface.SetFillColor(ZkWhite);
        if (FLevelNo != 9)
            PaintVertices();
        PaintRadii();
        PaintNames();
        // The extents and the row height are the ones the chains and margins were worked out with,
        // so the sizes land in the space kept for them.
        if (FFontSize != 0 && (FLevelNo <= 6 || FLevelNo == 9) && !Bool(FConfig, dn::HideSizes))
            DrawSizeChains(FSurface, FImage, Extents(), row);
        PaintAdditionalNames();
        PaintSelectionAngle();
        PaintGlassSizes();
        if (FLevelNo != 9)
            PaintGuideLines();
    }
    // Stands outside the test of the extent, so a model with nothing to draw can still be crossed
    // out.
    PaintCrossedOut();
    // Reached when the pass has run through to its end; an exception on the way leaves the earlier
    // CacheDraw in place.
    Item(FLevel, dn::CacheDraw)->SetText(Txt(FLevel, mn::Cache));
}

// Covers the canvas with the configured colour. The scene kind is cleared and its pen and fill
// stay untouched; the classic kind gets a filled rectangle and is left with a white fill and a
// black pen.
void RenderingPass::PaintBackground()
{
    ZkCanvas *canvas = FSurface.Current();
    const QRgb background = ColorOf(FConfig, dn::BColor);
    if (!canvas->IsVCL()) {
        canvas->Clear(background);
        return;
    }
    // The pen takes the background colour too, or the rectangle would show a border.
    FSurface.SetPenColor(background);
    FSurface.SetFillColor(background);
    FSurface.SetFillStyle(ZkBrush::bsSolid);
    const double w = FArea.width(), h = FArea.height();
    FSurface.DrawPolygon({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
    FSurface.SetFillColor(ZkWhite);
    FSurface.SetPenColor(DrawingBlack());
}

// Paints the frame's bars on levels 1 to 4 and 9, except on level 3 when ShowSashSizes3 is set.
void RenderingPass::PaintFrameBars()
{
    const bool onLevel = (FLevelNo >= 1 && FLevelNo <= 4) || FLevelNo == 9;
    if (!onLevel || (FLevelNo == 3 && Bool(FConfig, dn::ShowSashSizes3)))
        return;
    const TXMLItem *bars = Find(Level(0), dn::RConturLines);
    const TXMLItem *lines = Find(Level(0), mn::Lines);
    const QRgb fill = ColorOf(FConfig, dn::FColor);
    for (int i = 0; i < bars->Count(); ++i) {
        const TXMLItem *bar = bars->SubItems(i);
        // A bar's value is the index of its frame line, through which its profile is found. An
        // index outside the list counts as a profile that is not skipped.
        const int index = bar->AsInteger();
        const bool skip = index >= 0 && index < lines->Count()
                          && Bool(FImage.GetConfigRecord(lines->SubItems(index)), mn::Skip);
        FSurface.DrawPolyRect(FImage, *bar, skip ? ZkRed : fill, ZkBrush::bsCross);
    }
}

// Draws the openings of level 1 under the same level conditions as the frame bars. Each is
// outlined, and on level 1 it is also labelled.
void RenderingPass::PaintOpenings()
{
    const bool onLevel = (FLevelNo >= 1 && FLevelNo <= 4) || FLevelNo == 9;
    if (FMaxLevel <= 0 || !onLevel || (FLevelNo == 3 && Bool(FConfig, dn::ShowSashSizes3)))
        return;
    const TXMLItem *openings = ConturList(1);
    const TXMLItem *types = Find(Level(1), mn::ConstrTypes);
    QString sn = QStringLiteral("W");
    if (FLevelNo == 1)
        sn = QStringLiteral("W1");
    else if (FLevelNo == 9)
        sn = QStringLiteral("WR");
    for (int m = 0; m < openings->Count(); ++m) {
        const TXMLItem *opening = openings->SubItems(m);
        if (!Inside(opening))
            continue;
        if (FLevelNo == 1 || FLevelNo == 9) {
            const int n = opening->Count();
            for (int v = 0; v < n; ++v) {
                const TXMLItem *record = FImage.GetConfigRecord(opening->SubItems(v));
                bool additional = false;
                // One filled entry among S1 to S8 is enough, and the search stops at it.
                for (int k = 1; k <= 8 && !additional; ++k)
                    additional = !Txt(record, ModelName(QStringLiteral("S") + QString::number(k))).isEmpty();
                if (!additional)
                    continue;
                const TXMLItem *a = opening->SubItems(v);
                const TXMLItem *b = opening->SubItems((v + 1) % n);
                FSurface.SetPenColor(DrawingBlack());
                // The thick line goes down before the outline, which is then drawn over it.
                FSurface.DrawLine(FImage, Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), 5);
            }
        }
        FImage.DrawContur(true, m, opening, nullptr, sn, QString(), nullptr, nullptr, 1);
        if (FLevelNo == 1) {
            // Openings are numbered from 1, so the second one with a type named A is labelled "2
            // A".
            QString label = QString::number(m + 1);
            const QString type = Txt(ChildOf(types, SKey(m)), dn::Name);
            if (!type.isEmpty())
                label += QLatin1Char(' ') + type;
            FSurface.WriteTextOnPolyRect(FImage, *opening, label, ZkWhite);
        }
    }
}

// Paints the bars between the openings of level L. Given a sash, it keeps to the bars inside that
// sash, so PaintSashes can draw them right after the sash they belong to.
void RenderingPass::PaintImpostBars(int L, const TXMLItem *Sash)
{
    const TXMLItem *bars = Find(Level(L), mn::IConturLinesDraw);
    const TXMLItem *lines = Find(Level(L), mn::Lines);
    const int mark = Int(FConfig, mn::MarkID);
    const QRgb fill = ColorOf(FConfig, dn::FColor);
    for (int h = 0; h < bars->Count(); ++h) {
        const TXMLItem *bar = bars->SubItems(h);
        if (!Inside(bar))
            continue;
        if (Sash) {
            double x = 0, y = 0;
            // A corner of the bar may lie on the sash's edge, so a point inside the bar decides.
            GetConturInnerPoint(bar, 5, false, x, y);
            if (!PointInContur(Sash, x, y))
                continue;
        }
        // Bars and lines are matched by position. A bar beyond the end of the lines is drawn in
        // the plain profile colour.
        const TXMLItem *line = h < lines->Count() ? lines->SubItems(h) : nullptr;
        QRgb color = fill;
        ZkBrush brush = ZkBrush::bsSolid;
        if (line) {
            const int id = Int(line, mn::ConfigID);
            if (id > 0 && id == mark)
                color = DrawingBlack();
            // Tested after the mark, so a skipped profile shows red and hatched even when it is
            // marked.
            if (Bool(FImage.GetConfigRecord(line), mn::Skip)) {
                color = ZkRed;
                brush = ZkBrush::bsDiagCross;
            }
        }
        FSurface.DrawPolyRect(FImage, *bar, color, brush);
    }
}

// Fills the openings of level 5 with glass or hatching. An opening flagged in NOP stays empty on
// level 9, but is filled on level 5, where PaintOpeningNumbers gives it a red label.
void RenderingPass::PaintGlass()
{
    if (FMaxLevel <= 4 || (FLevelNo != 5 && FLevelNo != 9))
        return;
    const TXMLItem *openings = ConturList(5);
    for (int m = 0; m < openings->Count(); ++m) {
        const TXMLItem *opening = openings->SubItems(m);
        if (!Inside(opening) || (FLevelNo == 9 && NopSet(m)))
            continue;
        const TXMLItem *fill = PConfigOf(m);
        const QString type = Txt(fill, dn::PType);
        const int typeNo = Int(fill, dn::PType);
        const QString name = Txt(fill, dn::PName);
        // A panel is hatched; a named unglazed fill stays empty.
        const bool panel = (typeNo >= 2 && typeNo <= 4) || name.contains(QLatin1Char('p'));
        // Reached by fills that are not panels. Type 1 is painted whatever its name; without a
        // type the name decides, and the Cyrillic letter leaves it empty; another type, 5 for
        // instance, stays empty as well.
        const bool unfilled = typeNo != 1 && (name.contains(QChar(0x043D)) || !type.isEmpty());
        // The DisablePanesFill flag suppresses the solid glass but not the hatching of panels.
        if (panel)
            FSurface.DrawPolyRect(FImage, *opening, ColorOf(FConfig, dn::PColor), ZkBrush::bsDiagCross);
        else if (!unfilled && !Flags().DisablePanesFill)
            FSurface.DrawPolyRect(FImage, *opening, ColorOf(FConfig, mn::PFColor), ZkBrush::bsSolid);
        if (FSurface.CanvasVCL())
            PaintPictures(opening, fill);
    }
}

// Shows the pictures stored with a fill in their true proportion to the opening, centred and cut
// to the bounds of its contour.
void RenderingPass::PaintPictures(const TXMLItem *Contur, const TXMLItem *Fill)
{
    const TXMLItem *pictures = ChildOf(Fill, dn::Draw.Name);
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    GetConturBounds(Contur, xMin, yMin, xMax, yMax, false);
    const double w = xMax - xMin, h = yMax - yMin;
    const double s = FImage.CurrMST;
    for (int i = 0; i < pictures->Count(); ++i) {
        const TXMLItem *entry = pictures->SubItems(i);
        const double pw = Num(entry, dn::W), ph = Num(entry, dn::H);
        const QString hex = Txt(entry, dn::IMG);
        // The picture's millimetres divide; a picture of no size shows nothing.
        if (hex.isEmpty() || !(pw > 0) || !(ph > 0))
            continue;
        QImage picture;
        // The exception is caught here so that one bad picture does not end the pass; the image
        // then stays null and is passed over below.
        try {
            LoadWholePicture(picture, StoredPictureBytes(HexToStream(hex)));
        } catch (const EConvertError &) {
            // A damaged picture is left out; the rest of the drawing stands.
        }
        if (picture.isNull())
            continue;
        // The opening's size is turned into picture pixels. A picture 1000 pixels wide that stands
        // for 500 units shows an opening of 200 through 400 of its pixels, starting at (1000 -
        // 400) / 2 = 300. For an opening larger than the picture the start is negative, and the
        // picture stays in the middle.
        const double cw = picture.width() * w / pw, ch = picture.height() * h / ph;
        const QRectF source((picture.width() - cw) / 2, (picture.height() - ch) / 2, cw, ch);
        // The smallest x and the largest y make the top left corner on the screen.
        const QPointF corner = ZkSurface::ToScreen(FImage, xMin, yMax);
        FSurface.Current()->DrawImage(QRectF(corner, QSizeF(w * s, h * s)), picture, source);
    }
}

// Paints the bars of level 6 in solid white on level 9. This has to follow PaintGlass, which would
// cover them.
void RenderingPass::PaintGlazingBars()
{
    if (FLevelNo != 9 || FMaxLevel <= 5)
        return;
    const TXMLItem *bars = Find(Level(6), mn::IConturLines);
    for (int i = 0; i < bars->Count(); ++i) {
        if (Inside(bars->SubItems(i)))
            FSurface.DrawPolyRect(FImage, *bars->SubItems(i), ZkWhite, ZkBrush::bsSolid);
    }
}

// Labels the openings of level 5. Levels 3 and 4 get these labels when a single contour is chosen.
void RenderingPass::PaintOpeningNumbers()
{
    const bool onLevel = FLevelNo == 5 || FLevelNo == 9
                         || ((FLevelNo == 3 || FLevelNo == 4) && FOnly > 0);
    if (!onLevel)
        return;
    const TXMLItem *openings = ConturList(5);
    for (int m = 0; m < openings->Count(); ++m) {
        const TXMLItem *opening = openings->SubItems(m);
        if (!Inside(opening))
            continue;
        // The name follows the number directly: opening 0 with the name "p" reads "1p", with a
        // space on each side.
        const QString label = QLatin1Char(' ') + QString::number(m + 1) + Txt(PConfigOf(m), dn::Name)
                              + QLatin1Char(' ');
        FSurface.WriteTextOnPolyRect(FImage, *opening, label, NopSet(m) ? ZkRed : ZkWhite);
    }
}

// The beads of every opening, or with Sash 0 or more of the openings that
// sash covers.
void RenderingPass::PaintBeads(int Sash)
{
    const TXMLItem *openings = ConturList(5);
    const TXMLItem *overlay = Find(Level(5), dn::Overlay);
    for (int k = 0; k < openings->Count(); ++k) {
        const TXMLItem *opening = openings->SubItems(k);
        if (!Inside(opening) || (FLevelNo == 9 && NopSet(k)))
            continue;
        if (Sash >= 0) {
            // The overlay gives the index of the sash that covers an opening. An empty entry is
            // tested first, because read as a number it could pass for sash 0.
            const TXMLItem *under = ChildOf(overlay, QString::number(k));
            if (under->Text().isEmpty() || under->AsInteger() != Sash)
                continue;
        }
        FImage.DrawContur(true, k, opening, nullptr, QStringLiteral("WR"), QString(), nullptr, nullptr, 1);
    }
}

// Paints the panes of level 6. A pane takes its name and its NOP flag from the entries for the
// opening of the same index on level 5.
void RenderingPass::PaintLevel6()
{
    const TXMLItem *panes = ConturList(6);
    const TXMLItem *selected = Find(FLevel, mn::ContursSelect);
    for (int m = 0; m < panes->Count(); ++m) {
        const TXMLItem *pane = panes->SubItems(m);
        if (!Inside(pane))
            continue;
        const QString name = Txt(PConfigOf(m), dn::Name);
        if (name.contains(QLatin1Char('p')))
            FSurface.DrawPolyRect(FImage, *pane, ColorOf(FConfig, dn::PColor), ZkBrush::bsDiagCross);
        QRgb back = ZkWhite;
        if (Bool(selected, ModelName(QStringLiteral("C") + QString::number(m))))
            back = Magenta;
        // Tested last, so the red of a flagged pane wins over the magenta of a selected one.
        if (NopSet(m))
            back = ZkRed;
        FSurface.WriteTextOnPolyRect(FImage, *pane, QLatin1Char(' ') + QString::number(m + 1) + name
                                                        + QLatin1Char(' '),
                                     back);
    }
    // The outlines have a loop of their own, so the hatching and labels of a neighbouring pane
    // cannot cover them.
    for (int m = 0; m < panes->Count(); ++m) {
        const TXMLItem *pane = panes->SubItems(m);
        if (Inside(pane))
            FImage.DrawContur(true, m, pane, nullptr, QStringLiteral("WR"), QString(), nullptr, nullptr, 3);
    }
}

// The sashes of level L (2, or 4 for the sashes in sashes) with their
// symbols; the sashes of level 2 in the order their codes were set.
void RenderingPass::PaintSashes(int L)
{
    // The symbol areas are collected in a temporary element under the level's Draw; leftovers of
    // an earlier pass are emptied out first.
    TXMLItem *draw = Item(FLevel, dn::Draw);
    TXMLItem *inner = Item(draw, dn::FConturs);
    EmptyItem(inner);
    // Removes the temporary element on leaving, by an exception too. Its index is looked up then,
    // as painting may have added or removed elements of Draw in the meantime.
    const auto dropInner = qScopeGuard([draw] {
        const int index = draw->IndexOfUpperName(dn::FConturs.Upper);
        if (index >= 0)
            draw->Delete(index);
    });
    const TXMLItem *sashes = ConturList(L);
    const TXMLItem *codes = Find(Level(L), mn::SashCodes);
    struct Entry {
        int No;
        double Time;
    };
    std::vector<Entry> order;
    for (int i = 0; i < sashes->Count(); ++i) {
        // The original index is kept, because codes, labels and overlays are looked up by it after
        // sorting. Sashes of level 4 all get the time 0.
        if (Inside(sashes->SubItems(i)))
            order.push_back({i, L == 2 ? Num(ChildOf(codes, SKey(i)), mn::Time) : 0.0});
    }
    // A stable sort keeps the list's order for equal times: the times 5, 0, 5 give the sashes 1,
    // 0, 2. Sashes set later are painted later and so lie on top.
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry &a, const Entry &b) { return a.Time < b.Time; });

    const TXMLItem *shtulps = Find(Level(2), dn::Shtulp);
    for (const Entry &entry : order) {
        const int i = entry.No;
        const TXMLItem *sash = sashes->SubItems(i);
        if (FLevelNo == L)
            FSurface.WriteTextOnPolyRect(FImage, *sash, QLatin1Char(' ') + QString::number(i + 1)
                                                            + QLatin1Char(' '),
                                         ZkWhite);
        const TXMLItem *codeItem = ChildOf(codes, SKey(i));
        const int code = codeItem->AsInteger();
        // A sash that does not open has no symbol and is outlined just on its own level.
        if (IsOpeningSashCode(code)) {
            QString sn = QStringLiteral("WR");
            if (FLevelNo != 9)
                sn = L == 2 ? QStringLiteral("W") + QString::number(FLevelNo) : QStringLiteral("W2");
            // The new element passes through DrawContur before DrawSash takes it as the area for
            // the opening symbol, so the two calls cannot be swapped.
            TXMLItem *symbolArea = inner->New(dn::Contur);
            FImage.DrawContur(true, i, sash, symbolArea, sn, QString(), nullptr, nullptr, 1);
            const TXMLItem *shtulp = L == 2 ? ChildOf(shtulps, SKey(i)) : NoItem();
            FView.DrawSash(FImage, *symbolArea, code, shtulp->AsInteger(), true, false);
        } else if (FLevelNo == L) {
            FImage.DrawContur(true, i, sash, nullptr, QStringLiteral("W"), QString(), nullptr, nullptr, 1);
        }
        // The beads and bars inside a sash follow its outline at once. A sash that comes later in
        // the order can then cover them together with the sash they belong to.
        if (L == 2 && FLevelNo == 9 && FMaxLevel > 4)
            PaintBeads(i);
        if (L == 2 && FLevelNo == 9 && FMaxLevel > 2)
            PaintImpostBars(3, sash);
    }
}

// Writes the names of the level 2 sashes on levels 2 and 9, after the sashes themselves so that
// the names stay readable.
void RenderingPass::PaintSashNames()
{
    if (FMaxLevel <= 1 || (FLevelNo != 2 && FLevelNo != 9))
        return;
    const TXMLItem *sashes = ConturList(2);
    const TXMLItem *names = Find(FImage.Root(), mn::SConfig);
    for (int m = 0; m < sashes->Count(); ++m) {
        const TXMLItem *sash = sashes->SubItems(m);
        // The names are keyed from 1, whereas the sash codes are keyed from 0: sash 0 has its name
        // under key 1.
        const QString name = Txt(ChildOf(names, SKey(m + 1)), dn::Name);
        if (name.isEmpty() || !Inside(sash))
            continue;
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        GetConturBounds(sash, xMin, yMin, xMax, yMax, false);
        FSurface.SetFillColor(ZkWhite);
        // The name is centred across the sash at three quarters of its height: with yMin 0 and
        // yMax 1200 it stands at 900.
        const QPointF at = ZkSurface::ToScreen(FImage, (xMin + xMax) / 2, yMin + (yMax - yMin) * 3 / 4);
        FSurface.DrawCenteredText(at.x(), at.y(), 0, 0, 0, name, false);
    }
}

// Draws the level's own lines, straight or curved. A line with T 0 is left out, and with a chosen
// contour so is a line whose middle lies outside it.
void RenderingPass::PaintOwnLines()
{
    const TXMLItem *lines = Find(Find(FLevel, dn::Draw), dn::RLines);
    FSurface.SetPenColor(DrawingBlack());
    for (int i = 0; i < lines->Count(); ++i) {
        const TXMLItem *line = lines->SubItems(i);
        if (Int(line, mn::T) == 0 || (FOnly > 0 && !LineShown(line)))
            continue;
        const double r = Num(line, mn::R);
        if (r == 0) {
            FSurface.DrawLine(FImage, Num(line, mn::X1), Num(line, mn::Y1), Num(line, mn::X2),
                              Num(line, mn::Y2), 2);
            continue;
        }
        // A curved line is drawn as a contour of two points. The way back has the opposite radius
        // and so retraces the same arc, which makes the closed shape look like a single line.
        TXMLItem arc;
        TXMLItem *start = arc.New(QStringLiteral("V"));
        SetNum(start, mn::X, Num(line, mn::X1));
        SetNum(start, mn::Y, Num(line, mn::Y1));
        SetNum(start, mn::R, r);
        TXMLItem *end = arc.New(QStringLiteral("V"));
        SetNum(end, mn::X, Num(line, mn::X2));
        SetNum(end, mn::Y, Num(line, mn::Y2));
        SetNum(end, mn::R, -r);
        FSurface.SetPenWidth(2);
        FSurface.DrawPolyRect(FImage, arc, ZkWhite, ZkBrush::bsSolid);
        // The width is put back at once, because the straight lines and later outlines rely on the
        // surface's usual pen.
        FSurface.SetPenWidth(1);
    }
}

// Puts markers on the level's vertices and line ends. They go through the view's DrawVertex, which
// highlights the selected ones.
void RenderingPass::PaintVertices()
{
    const TXMLItem *conturs = Find(FLevel, mn::Conturs);
    for (int c = 0; c < conturs->Count(); ++c) {
        // With a chosen contour its own vertices alone are marked: the value 3 leaves contour 2.
        if (FOnly != 0 && FOnly != c + 1)
            continue;
        const TXMLItem *contur = conturs->SubItems(c);
        for (int v = 0; v < contur->Count(); ++v)
            FView.DrawVertex(FImage, Num(contur->SubItems(v), mn::X), Num(contur->SubItems(v), mn::Y));
    }
    const TXMLItem *lines = Find(FLevel, mn::Lines);
    for (int i = 0; i < lines->Count(); ++i) {
        const TXMLItem *line = lines->SubItems(i);
        if (FOnly > 0 && !LineShown(line))
            continue;
        FView.DrawVertex(FImage, Num(line, mn::X1), Num(line, mn::Y1));
        FView.DrawVertex(FImage, Num(line, mn::X2), Num(line, mn::Y2));
    }
}

// Chooses which levels' radii are shown. Level 9 shows those of the openings and of the lines on
// levels 1 and 3.
void RenderingPass::PaintRadii()
{
    if (FLevelNo == 1 || FLevelNo == 9) {
        PaintRadiiOfConturs(1);
        PaintRadiiOfLines(1);
    }
    if (FLevelNo == 3 || FLevelNo == 9)
        PaintRadiiOfLines(3);
    if (FLevelNo == 6)
        PaintRadiiOfConturs(6);
}

// Labels the curved edges in the middle of their arcs. The sign of the radius gives the side of
// the bulge, so the label shows the absolute value.
void RenderingPass::PaintRadiiOfConturs(int L)
{
    const TXMLItem *conturs = ConturList(L);
    for (int c = 0; c < conturs->Count(); ++c) {
        const TXMLItem *contur = conturs->SubItems(c);
        const int n = contur->Count();
        for (int v = 0; v < n; ++v) {
            const TXMLItem *a = contur->SubItems(v);
            const double r = Num(a, mn::R);
            if (r == 0)
                continue;
            // The edge after the last point leads back to the first.
            const TXMLItem *b = contur->SubItems((v + 1) % n);
            double mx = 0, my = 0;
            GetArcMidPoint(Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), r, mx, my);
            const QPointF at = ZkSurface::ToScreen(FImage, mx, my);
            // The format keeps at most one decimal: 1250.5 stays as it is and 1250 gets no point.
            FSurface.DrawCenteredText(at.x(), at.y(), 0, 0, 0,
                                      QStringLiteral(" R ") + FormatFloat(QStringLiteral("0.#"), std::abs(r))
                                          + QLatin1Char(' '),
                                      false);
        }
    }
}

// Unlike the contours' radii, those of lines are rounded to whole numbers: -1250.7 is shown as
// 1251.
void RenderingPass::PaintRadiiOfLines(int L)
{
    const TXMLItem *lines = Find(Level(L), mn::Lines);
    for (int i = 0; i < lines->Count(); ++i) {
        const TXMLItem *line = lines->SubItems(i);
        const double r = Num(line, mn::R);
        if (r == 0)
            continue;
        double mx = 0, my = 0;
        GetLineMidPoint(line, mx, my);
        const QPointF at = ZkSurface::ToScreen(FImage, mx, my);
        FSurface.DrawCenteredText(at.x(), at.y(), 0, 0, 0,
                                  QStringLiteral(" R ") + QString::number(std::nearbyint(std::abs(r)), 'f', 0)
                                      + QLatin1Char(' '),
                                  false);
    }
}

// A name along a line: a size of no length and no distance labelled Text.
void RenderingPass::PaintNameAlong(double X1, double Y1, double X2, double Y2, const QString &Text,
                                   int FS, bool Keep)
{
    // The ends are rounded to whole pixels in the same way as the rest of the transform, before
    // DrawSize gets them.
    const QPointF a = Pixel(X1, Y1);
    const QPointF b = Pixel(X2, Y2);
    TXMLItem *record = DrawSize(FSurface, FImage, a.x(), a.y(), b.x(), b.y(), 0, 0, Text, false, FS);
    // DrawSize leaves a record of what it drew. For a plain name it is taken out again, so that it
    // does not stay among the records of real sizes; DrawSize may also return none.
    if (record && !Keep)
        record->Parent()->Delete(record->Parent()->IndexOf(record));
}

// Writes the profile names along the level's lines and contour edges. A font size of 0 or
// HideLineNames turns them off.
void RenderingPass::PaintNames()
{
    if (FFontSize == 0 || (FLevelNo > 6 && FLevelNo != 9))
        return;
    if (!Bool(FConfig, dn::HideLineNames)) {
        const bool level6 = FLevelNo == 6;
        const TXMLItem *lines = Find(FLevel, mn::Lines);
        for (int i = 0; i < lines->Count(); ++i) {
            const TXMLItem *line = lines->SubItems(i);
            const TXMLItem *record = FImage.GetConfigRecord(line);
            // Level 6 has its own switch for the names; on other levels a profile with DP 1 keeps
            // its name hidden.
            if (level6 ? Bool(FConfig, dn::HideLineNames6) : Int(record, mn::DP) == 1)
                continue;
            PaintNameAlong(Num(line, mn::X1), Num(line, mn::Y1), Num(line, mn::X2), Num(line, mn::Y2),
                           Txt(record, mn::NAME), 0, false);
        }
        const TXMLItem *conturs = Find(FLevel, mn::Conturs);
        // The level test in the loop's condition leaves level 0 without names on its contours.
        for (int c = 0; FLevelNo > 0 && c < conturs->Count(); ++c) {
            const TXMLItem *contur = conturs->SubItems(c);
            const int n = contur->Count();
            for (int v = 0; v < n; ++v) {
                const TXMLItem *a = contur->SubItems(v);
                const TXMLItem *record = FImage.GetConfigRecord(a);
                const QString name = Txt(record, mn::NAME);
                // A name of "0" counts as no name, just like an empty one.
                if (Int(record, mn::DP) == 1 || name.isEmpty() || name == QLatin1String("0"))
                    continue;
                const TXMLItem *b = contur->SubItems((v + 1) % n);
                PaintNameAlong(Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), name, 0, false);
            }
        }
    }
    // Drawing the names may change the colours, and the steps that follow expect a black pen and a
    // white fill.
    FSurface.SetPenColor(DrawingBlack());
    FSurface.SetFillColor(ZkWhite);
}

// Writes the names of additional profiles along the openings' edges, and those of the frame
// profiles along the frame lines. It does not look at the level being painted; a positive
// FontSizesO is the one condition.
void RenderingPass::PaintAdditionalNames()
{
    const int size = Int(FConfig, dn::FontSizesO);
    if (size <= 0)
        return;
    const TXMLItem *openings = ConturList(1);
    for (int c = 0; c < openings->Count(); ++c) {
        const TXMLItem *contur = openings->SubItems(c);
        const int n = contur->Count();
        for (int v = 0; v < n; ++v) {
            const TXMLItem *a = contur->SubItems(v);
            const TXMLItem *record = FImage.GetConfigRecord(a);
            // The names of the filled entries S1 to S8 share one label in that order, such as "A +
            // B".
            QStringList names;
            for (int k = 1; k <= 8; ++k) {
                const TXMLItem *profile = ChildOf(record, QStringLiteral("S") + QString::number(k));
                if (!profile->Text().isEmpty())
                    names.append(Txt(profile, dn::OName));
            }
            if (names.isEmpty())
                continue;
            const TXMLItem *b = contur->SubItems((v + 1) % n);
            // Keep is true here, so the records of these labels stay, unlike those written by
            // PaintNames.
            PaintNameAlong(Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y),
                           QLatin1Char(' ') + names.join(QStringLiteral(" + ")) + QLatin1Char(' '), size,
                           true);
        }
    }
    const TXMLItem *frameLines = Find(Level(0), mn::Lines);
    for (int i = 0; i < frameLines->Count(); ++i) {
        const TXMLItem *line = frameLines->SubItems(i);
        PaintNameAlong(Num(line, mn::X1), Num(line, mn::Y1), Num(line, mn::X2), Num(line, mn::Y2),
                       QLatin1Char(' ') + Txt(FImage.GetConfigRecord(line), dn::ONAME) + QLatin1Char(' '),
                       size, true);
    }
}

// Writes the slope of the selected line or contour edge at its middle. A selected vertex has no
// slope, and an index outside its list shows nothing.
void RenderingPass::PaintSelectionAngle()
{
    const int type = FImage.SelectType();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0;
    if (type >= 3 && type <= 5) {
        const TXMLItem *lines = Find(FLevel, mn::Lines);
        const int index = FImage.SelectIndex();
        if (index < 0 || index >= lines->Count())
            return;
        const TXMLItem *line = lines->SubItems(index);
        x1 = Num(line, mn::X1), y1 = Num(line, mn::Y1), x2 = Num(line, mn::X2), y2 = Num(line, mn::Y2);
        r = Num(line, mn::R);
    } else if (type == 2) {
        const TXMLItem *conturs = Find(FLevel, mn::Conturs);
        const int c = FImage.SelectContur();
        if (c < 0 || c >= conturs->Count())
            return;
        const TXMLItem *contur = conturs->SubItems(c);
        const int index = FImage.SelectIndex();
        if (index < 0 || index >= contur->Count())
            return;
        const TXMLItem *a = contur->SubItems(index);
        const TXMLItem *b = contur->SubItems((index + 1) % contur->Count());
        x1 = Num(a, mn::X), y1 = Num(a, mn::Y), x2 = Num(b, mn::X), y2 = Num(b, mn::Y);
        r = Num(a, mn::R);
    } else {
        return;
    }
    // The direction in which the line was drawn must not matter, so a negative angle is turned by
    // half a circle: -30 becomes 150.
    double angle = std::atan2(y2 - y1, x2 - x1) * 180 / M_PI;
    if (angle < 0)
        angle += 180;
    // For a contour edge the smaller angle to the horizontal is shown: 150 becomes 30.
    if (type == 2)
        angle = std::min(angle, 180 - angle);
    double mx = 0, my = 0;
    GetArcMidPoint(x1, y1, x2, y2, r, mx, my);
    const QPointF at = ZkSurface::ToScreen(FImage, mx, my);
    FSurface.DrawCenteredText(at.x(), at.y(), 0, 0, 0,
                              FormatFloat(QStringLiteral("0.0"), angle) + QStringLiteral(" \u00B0"), false);
}

// Adds dimension lines inside the panes of level 6 on the combined level 9, when Draw6SizesOn9
// asks for them.
void RenderingPass::PaintGlassSizes()
{
    if (FLevelNo != 9 || !Bool(FConfig, dn::Draw6SizesOn9))
        return;
    // Moves the dimension lines in from the pane's bounds so that they do not run along its edges.
    constexpr double Inset = 20;
    const TXMLItem *panes = ConturList(6);
    for (int m = 0; m < panes->Count(); ++m) {
        const TXMLItem *pane = panes->SubItems(m);
        if (!Inside(pane))
            continue;
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        GetConturBounds(pane, xMin, yMin, xMax, yMax, false);
        xMin += Inset, yMin += Inset, xMax -= Inset, yMax -= Inset;
        const QPointF bottomLeft = ZkSurface::ToScreen(FImage, xMin, yMin);
        const QPointF topLeft = ZkSurface::ToScreen(FImage, xMin, yMax);
        const QPointF topRight = ZkSurface::ToScreen(FImage, xMax, yMax);
        FView.DrawSize(FImage, bottomLeft.x(), bottomLeft.y(), topLeft.x(), topLeft.y(),
                       std::nearbyint(yMax - FImage.YMin), 0, QString(), true, 0);
        FView.DrawSize(FImage, topLeft.x(), topLeft.y(), topRight.x(), topRight.y(),
                       std::nearbyint(xMax - xMin), 0, QString(), true, 0);
    }
}

// Draws a horizontal and a vertical line through each selected point. A vertex gives one point,
// and an edge or a whole line gives two; a single selected end of a line gives none.
void RenderingPass::PaintGuideLines()
{
    const int type = FImage.SelectType();
    std::vector<QPointF> through;
    if (type == 1 || type == 2) {
        const TXMLItem *conturs = Find(FLevel, mn::Conturs);
        const int c = FImage.SelectContur();
        const int index = FImage.SelectIndex();
        if (c >= 0 && c < conturs->Count()) {
            const TXMLItem *contur = conturs->SubItems(c);
            if (index >= 0 && index < contur->Count()) {
                for (int k = 0; k < (type == 2 ? 2 : 1); ++k) {
                    // The remainder takes the last edge of a contour back to its first point.
                    const TXMLItem *v = contur->SubItems((index + k) % contur->Count());
                    through.emplace_back(Num(v, mn::X), Num(v, mn::Y));
                }
            }
        }
    } else if (type == 5) {
        const TXMLItem *lines = Find(FLevel, mn::Lines);
        const int index = FImage.SelectIndex();
        if (index >= 0 && index < lines->Count()) {
            const TXMLItem *line = lines->SubItems(index);
            through.emplace_back(Num(line, mn::X1), Num(line, mn::Y1));
            through.emplace_back(Num(line, mn::X2), Num(line, mn::Y2));
        }
    }
    if (through.empty())
        return;
    FSurface.SetPenStyle(DashDot);
    // The pen style belongs to the shared surface, so it returns to solid even when drawing fails.
    const auto solid = qScopeGuard([this] { FSurface.SetPenStyle(0); });
    for (const QPointF &p : through) {
        // The lines run from the model's zero to its largest extent and not to the edges of the
        // canvas.
        FSurface.DrawLine(FImage, 0, p.y(), FImage.XMax, p.y(), 0);
        FSurface.DrawLine(FImage, p.x(), 0, p.x(), FImage.YMax, 0);
    }
}

// Replaces the picture with a diagonal cross when level 1 has no openings. Level 0 is exempt, as
// the frame is drawn there before openings exist, and so is a scene canvas.
void RenderingPass::PaintCrossedOut()
{
    if (!FSurface.CanvasVCL() || FLevelNo == 0 || ConturList(1)->Count() > 0)
        return;
    // Covers whatever the earlier steps have painted and leaves the black pen that the cross
    // needs.
    PaintBackground();
    const double right = FArea.width() - FMargins.Right;
    const double bottom = FArea.height() - FMargins.Bottom;
    // The diagonals join the corners of the area within the margins, so the cross has the same
    // place as a drawing would.
    FSurface.DrawLineR(FMargins.Left, FMargins.Top, right, bottom, 0);
    FSurface.DrawLineR(FMargins.Left, bottom, right, FMargins.Top, 0);
}

} // namespace

// Builds a new pass for each call, so the level and configuration are read afresh and nothing
// carries over except what the image and the surface hold.
void PaintLevel(ZkDrawView &View, TZkImage &Image)
{
    RenderingPass(View, Image).Run();
}
