/*
 * Renders the view of a product that a mode number selects onto a white off-screen picture and
 * stores it as bitmap bytes in a dataset. DrawConstrForReport builds a short-lived ReportDrawing,
 * whose methods fill a ModelDrawing, let ModelDraw pass it to the image's view and write to LogoCD
 * or panes_images. Arched pieces take another path: DrawArcPicture puts polygons, radius text and
 * dimension lines together itself, and AppendArcRow adds the row with the bend's figures. Rows
 * take their keys from the current records of offers and constructions, and LogoCD is changed in
 * its current row, so these must be in place before a call.
 */
#include "calc/stages/calc_drawings.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QScopeGuard>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int ScratchWidth = 400;
constexpr int ScratchHeight = 420;
constexpr int PartPictureSize = 450;
constexpr int ThumbnailSize = 192;
constexpr int SizeDist = 10;
constexpr QRgb PieceFill = 0xFFFFFFFF; // the colour -1 of the pieces' polygons

const ModelName Params("PARAMS");
const ModelName CI("CI");
const ModelName NOS("NOS");
const ModelName LenL("LenL");
const ModelName Name("Name");
const ModelName MergedA("MergedA");
const ModelName MergedB("MergedB");

// Reads of the model that add nothing to it (its level caches hash the
// text); a missing element reads as 0 or as an empty list.
const TXMLItem *Child(const TXMLItem *Item, const ModelName &Name)
{
    return Item ? FindItem(Item, Name) : nullptr;
}

const TXMLItem *Child(const TXMLItem *Item, const QString &Name)
{
    return Item ? FindItem(Item, Name) : nullptr;
}

int ChildCount(const TXMLItem *Item)
{
    return Item ? Item->SubItemCount() : 0;
}

double NumOf(const TXMLItem *Item, const ModelName &Name)
{
    return Item ? Num(Item, Name) : 0.0;
}

const TXMLItem *LevelList(TECXMLParser &Doc, int Level, const ModelName &Name)
{
    return Child(Child(Doc.Root(), QString::number(Level)), Name);
}

int Rounded(double Value)
{
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::lrint(Value));
}

bool Selects(int Sel, int Index)
{
    return Sel == 0 || Sel == Index + 1;
}

// A white picture with 32 bits per pixel. A size that is no 32-bit number, or
// a picture too large to hold, raises ERangeError naming it; a size below one
// pixel gives one pixel.
QImage NewPicture(double Width, double Height, const QString &What)
{
    // The limits are tested on the doubles before any cast, because converting a double beyond
    // int's range is undefined in C++. A NaN fails both comparisons and is refused as well.
    constexpr double Low = std::numeric_limits<int>::min();
    constexpr double High = std::numeric_limits<int>::max();
    const auto fits = [](double Size) { return Size >= Low && Size <= High; };
    QImage picture;
    if (fits(Width) && fits(Height))
        picture = QImage(std::max(int(Width), 1), std::max(int(Height), 1), QImage::Format_RGB32);
    // The picture is null both when a size failed the test and when QImage could not get its
    // buffer, so one check serves the two cases.
    if (picture.isNull())
        throw ERangeError(QStringLiteral("{Размер рисунка вне допустимых пределов}: %s"), {What});
    picture.fill(Qt::white);
    return picture;
}

// Entry s + 2 of a picture table for contour s (entry 1 for s = -1).
QImage &PictureEntry(std::array<QImage, CalcEnvironment::PictureEntries> &Table, const char *TableName, int Contur)
{
    const int entry = Contur + 2;
    // Entry 0 is refused along with negative ones, which makes -1 the lowest contour accepted. The
    // message counts contours from 1, as the Sel arguments do.
    if (entry < 1 || entry >= CalcEnvironment::PictureEntries)
        throw ERangeError(QStringLiteral("{Рисунок контура %s вне границ таблицы %s}"),
                          {QString::number(Contur + 1), QString::fromLatin1(TableName)});
    return Table[size_t(entry)];
}

// Drawings of a few colours take a few kilobytes this way: the pictures of
// a product's every pane and sash are kept until the next calculation.
QByteArray BitmapBytes(const QImage &Picture)
{
    QByteArray bytes;
    CompactBitmapToStream(Picture, bytes);
    return bytes;
}

// Fills and posts the row that Append or Edit has just opened; a failure
// cancels the row and passes on.
template <typename FillRow>
void PostRow(DataSet &Set, FillRow Fill)
{
    // The caller must have opened the row already. Cancel comes before the rethrow so that the set
    // is not left in the middle of an edit for whoever uses it next.
    try {
        Fill();
        Set.Post();
    } catch (...) {
        Set.Cancel();
        throw;
    }
}

int CurrentID(DataSet &Set)
{
    return Set.FieldByName(QStringLiteral("ID"))->AsInteger();
}

// Appends a row of panes_images with the picture's bytes.
void StorePanePicture(int NOP, const QByteArray &Bytes)
{
    // NOP tells the kinds of picture apart: -1 is the product, 0 all panes together, 1 and up the
    // single panes, 1001 and up the sashes, 2001 and up the frames, and -11 downwards the
    // additional drawings.
    CalcEnvironment &environment = Calc().Environment();
    DataSet &set = environment.panes_images();
    // Counted before Append opens the new row, so the first picture in an empty set gets ID 1. The
    // two keys are likewise read while no row is open.
    const int id = set.RecordCount() + 1;
    const int oid = CurrentID(environment.offers());
    const int cid = CurrentID(environment.constructions());
    set.Append();
    PostRow(set, [&] {
        set.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        set.FieldByName(QStringLiteral("OID"))->SetAsInteger(oid);
        set.FieldByName(QStringLiteral("CID"))->SetAsInteger(cid);
        set.FieldByName(QStringLiteral("NOP"))->SetAsInteger(NOP);
        set.FieldByName(QStringLiteral("IMG"))->SetAsBytes(Bytes);
    });
}

void StorePanePicture(int NOP, const QImage &Picture)
{
    // The bitmap is encoded before the row is opened, so a failure there leaves panes_images
    // untouched.
    StorePanePicture(NOP, BitmapBytes(Picture));
}

// Puts the picture's bytes into blob fields of LogoCD's current row, in one edit.
void StoreLogoPicture(const QStringList &Fields, const QByteArray &Bytes)
{
    // The fields share one Post: if setting any of them fails, Cancel drops the values already set
    // for the others.
    DataSet &set = Calc().Environment().LogoCD();
    set.Edit();
    PostRow(set, [&] {
        for (const QString &field : Fields)
            set.FieldByName(field)->SetAsBytes(Bytes);
    });
}

void StoreLogoPicture(const QStringList &Fields, const QImage &Picture)
{
    StoreLogoPicture(Fields, BitmapBytes(Picture));
}

// Turns a DConfig switch on for one drawing and puts back what it was, also
// when the drawing fails. The switch is looked up again at the end: the
// drawing may rewrite DConfig.
class TemporarySwitch {
public:
    TemporarySwitch(TECXMLParser &Doc, const ModelName &Switch)
        : FDoc(Doc)
        , FSwitch(Switch)
    {
        TXMLItem *config = Item(FDoc.Root(), mn::DConfig);
        const TXMLItem *old = FindItem(config, FSwitch);
        // Whether the switch was there at all is kept apart from its text, because undoing the two
        // cases differs: an old value is written back, a new element is deleted.
        FExisted = old != nullptr;
        // The text is kept rather than a bool, so that the old value returns exactly as it was
        // written.
        if (old)
            FOldText = old->Text();
        SetBool(config, FSwitch, true);
    }
    ~TemporarySwitch()
    {
        TXMLItem *config = Item(FDoc.Root(), mn::DConfig);
        if (FExisted) {
            Item(config, FSwitch)->SetText(FOldText);
            return;
        }
        // The drawing may have removed the element itself, hence the test before deleting.
        const int at = config->IndexOfUpperName(FSwitch.Upper);
        if (at >= 0)
            config->Delete(at);
    }
    TemporarySwitch(const TemporarySwitch &) = delete;
    TemporarySwitch &operator=(const TemporarySwitch &) = delete;

private:
    TECXMLParser &FDoc;
    // Held by reference, so the name passed in must outlive the object; the namespace constants
    // used here do.
    const ModelName &FSwitch;
    bool FExisted = false;
    QString FOldText;
};

const ModelName ShowSashSizes3("ShowSashSizes3");
const ModelName Draw6SizesOn9("Draw6SizesOn9");

// The options of one GetModelDraw call besides the fixed margins (0), size
// distance and colour.
struct ModelDrawing {
    int Level = 9;
    int FontSizes = 0;
    // -1 singles out no contour; other values are the index, from 0, of one contour of Level.
    int DrawContur = -1;
    bool HideLineNames = false;
    bool HideSizes = false;
    bool Draw3SizesOn9 = false;
    bool DivSizes = true;
};

void ModelDraw(TZkImage &Image, QImage &Picture, const ModelDrawing &Drawing)
{
    if (ZkImageView *view = Image.View())
        view->GetModelDraw(Image, Picture, Drawing.Level, 0, 0, Drawing.FontSizes, SizeDist, Calc().DrawingColor,
                           Drawing.DrawContur, Drawing.HideLineNames, Drawing.HideSizes, Drawing.Draw3SizesOn9,
                           Drawing.DivSizes);
}

// One call of DrawConstrForReport.
class ReportDrawing {
public:
    ReportDrawing(TZkImage &Image, TECXMLParser &Doc)
        : FImage(Image)
        , FDoc(Doc)
        , FEnvironment(Calc().Environment())
        , FSettings(FEnvironment.Settings())
    {
        const TXMLItem *params = Child(Child(Doc.Root(), QStringLiteral("0")), Params);
        // Both extents are kept at 1 or more, so that a missing or empty box cannot make
        // DrawAdditional divide by zero.
        FWidth = std::max(NumOf(params, mn::XMAX) - NumOf(params, mn::XMIN), 1.0);
        FHeight = std::max(NumOf(params, mn::YMAX) - NumOf(params, mn::YMIN), 1.0);
    }

    // Modes 1 and 8.
    void DrawProduct(bool WithLevel6Sizes)
    {
        QImage picture = NewPicture(ScratchWidth, ScratchHeight, QStringLiteral("i2"));
        {
            // The optional lives only in this block, so the switch is back to its former state
            // before the picture is encoded and stored. Left empty, it changes nothing in the
            // document.
            std::optional<TemporarySwitch> sizes;
            if (WithLevel6Sizes)
                sizes.emplace(FDoc, Draw6SizesOn9);
            ModelDraw(FImage, picture, ProductDrawing(-1));
        }
        // one coding serves both tables
        const QByteArray bytes = BitmapBytes(picture);
        StoreLogoPicture({QStringLiteral("i2"), QStringLiteral("constructions_img_big")}, bytes);
        // Mode 1 also appends a panes_images row; mode 8 writes just the two LogoCD fields.
        if (!WithLevel6Sizes)
            StorePanePicture(-1, bytes);
    }

    // Mode 2: the pieces of the frame, sash and impost lists, then the
    // impost pieces in sashes.
    void DrawArcPieces()
    {
        // How the row's NOS is found. With CI 2 Contour gives 3 and InnerContour -3, so sashes
        // inside sashes stay apart from the outer ones by sign. Field copies the piece's own NOS,
        // and None leaves 0.
        enum class SashNumber { None, Contour, InnerContour, Field };
        struct PieceList {
            int Level;
            const char *Name;
            int NorAdd;
            SashNumber Nos;
        };
        // The NOR of the three ResultR lists is raised by 1 for the row, while that of ResultL1,
        // and of ResultL3 below, is stored as it stands. The order of the sources is also the
        // order of the rows in constructions_arc.
        for (const PieceList &source :
             {PieceList{1, "ResultR1", 1, SashNumber::None}, PieceList{2, "ResultR2", 1, SashNumber::Contour},
              PieceList{4, "ResultR4", 1, SashNumber::InnerContour}, PieceList{1, "ResultL1", 0, SashNumber::Field}}) {
            const TXMLItem *list = LevelList(FDoc, source.Level, ModelName(source.Name));
            // A list that the model lacks counts as empty, so the loop simply does not run for it.
            for (int i = 0; i < ChildCount(list); ++i) {
                const TXMLItem *piece = list->SubItems(i);
                int nos = 0;
                switch (source.Nos) {
                case SashNumber::None:
                    break;
                case SashNumber::Contour:
                    nos = Int(piece, CI) + 1;
                    break;
                case SashNumber::InnerContour:
                    nos = -(Int(piece, CI) + 1);
                    break;
                case SashNumber::Field:
                    nos = Int(piece, NOS);
                    break;
                }
                // Straight pieces need no test here: the call returns an empty picture for them
                // and adds no row. The picture it returns for an arc is dropped, since the row
                // already holds it.
                DrawProfilePiece(FImage, i, Int(piece, mn::NOR) + source.NorAdd, *list, *piece, nos);
            }
        }
        // These pieces carry their line in their own attributes, which is why they go through
        // DrawArcLinePiece rather than the table above.
        const TXMLItem *lines = LevelList(FDoc, 3, ModelName("ResultL3"));
        for (int i = 0; i < ChildCount(lines); ++i) {
            const TXMLItem *piece = lines->SubItems(i);
            DrawArcLinePiece(FImage, Int(piece, mn::NOR), *piece, Int(piece, NOS));
        }
    }

    // Mode 3.
    void DrawAdditional(int Sel1)
    {
        const TXMLItem *drawings = Child(FEnvironment.GlobalConfigDoc().Root(), QStringLiteral("AdDrawing"));
        // Both sides are scaled by the longer one, which keeps the product's proportions.
        const double longer = std::max(FWidth, FHeight);
        for (int s = 0; s < ChildCount(drawings); ++s) {
            const TXMLItem *drawing = drawings->SubItems(s);
            const double size = Num(drawing, QStringLiteral("Size"));
            // A drawing without a positive Size is skipped even when Sel1 names it, and it still
            // takes up its number: the numbering follows the position in AdDrawing.
            if (size <= 0 || !Selects(Sel1, s))
                continue;
            const double margin = Num(drawing, QStringLiteral("Margin"));
            // The longer side comes out as exactly Size, margins included. For a product of 2000 x
            // 1000 with Size 500 and Margin 50, the width is 100 + 400 * 2000 / 2000 = 500 and the
            // height 100 + 400 * 1000 / 2000 = 300.
            QImage picture = NewPicture(std::nearbyint(2 * margin + (size - 2 * margin) * FWidth / longer),
                                        std::nearbyint(2 * margin + (size - 2 * margin) * FHeight / longer),
                                        QStringLiteral("AdDrawing/") + drawing->Name());
            ModelDrawing options;
            options.FontSizes = Int(drawing, QStringLiteral("Font"));
            ModelDraw(FImage, picture, options);
            // LogoCD takes the first three drawings, in constructions_addrawing1 to 3; those after
            // them go to panes_images alone.
            if (s < 3)
                StoreLogoPicture({QStringLiteral("constructions_addrawing") + QString::number(s + 1)}, picture);
            StorePanePicture(-11 - s, picture);
        }
    }

    // Mode 4; contour -1 is the picture of all panes.
    void DrawPanes(int Sel3)
    {
        const TXMLItem *config = Child(FEnvironment.GlobalConfigDoc().Root(), QStringLiteral("DrawConfig"));
        ModelDrawing options;
        options.Level = 6;
        options.FontSizes = config ? Int(config, QStringLiteral("PanesFontSize")) : 0;
        options.HideLineNames = true;
        options.DivSizes = false;
        const int count = ChildCount(LevelList(FDoc, 6, mn::Conturs));
        for (int s = -1; s < count; ++s) {
            // The picture of all panes belongs to Sel3 = 0 alone. Sel3 = 2 skips s = -1 and s = 0
            // and draws just s = 1, stored under NOP 2.
            if (s < 0 ? Sel3 != 0 : !Selects(Sel3, s))
                continue;
            // A reference into the environment's table, not a copy: the assignments below fill and
            // then empty the entry itself.
            QImage &picture = PictureEntry(FEnvironment.PaneImages, "PaneImages", s);
            picture = NewPicture(PartPictureSize, PartPictureSize, QStringLiteral("PaneImages"));
            options.DrawContur = s;
            ModelDraw(FImage, picture, options);
            StorePanePicture(s + 1, picture);
            picture = QImage();
        }
    }

    // Mode 5: each part of a sash that has a picture, into the sash's entry.
    void DrawSashes(int Sel2)
    {
        const TXMLItem *sashes = LevelList(FDoc, 2, mn::Conturs);
        const TXMLItem *codes = LevelList(FDoc, 2, mn::SashCodes);
        const TXMLItem *parts = LevelList(FDoc, 3, mn::Conturs);
        ModelDrawing options;
        options.Level = 3;
        options.FontSizes = FSettings.Integer(205);
        options.HideLineNames = true;
        // The sashes and parts are read once for all the sashes.
        ContourCache contours;
        // Declared after the cache and therefore destroyed before it, so the scope never refers to
        // a cache that is gone.
        const ContourCacheScope open(contours);
        for (int s = 0; s < ChildCount(sashes); ++s) {
            // A model without SashCodes on level 2 gives each sash the code 0, and code 0 gets no
            // picture.
            if (!HasSashPicture(codes ? Int(codes, SKey(s)) : 0) || !Selects(Sel2, s))
                continue;
            // A part belongs to the sash whose contour holds it. A sash with two parts gives two
            // rows, both under NOP 1001 + s.
            for (int n = 0; n < ChildCount(parts); ++n) {
                if (!contours.InConturByPoint(sashes->SubItems(s), parts->SubItems(n)))
                    continue;
                QImage &picture = PictureEntry(FEnvironment.SashImages, "SashImages", s);
                picture = NewPicture(PartPictureSize, PartPictureSize, QStringLiteral("SashImages"));
                // The contour drawn is the part's index on level 3, whereas the table entry and
                // the row number follow the sash's index s.
                options.DrawContur = n;
                {
                    // The switch is on for this one drawing; the block ends before the picture is
                    // stored, and a failing drawing puts it back as well.
                    const TemporarySwitch sizes(FDoc, ShowSashSizes3);
                    ModelDraw(FImage, picture, options);
                }
                StorePanePicture(1001 + s, picture);
                picture = QImage();
            }
        }
    }

    // Mode 6.
    void DrawFrames(int Sel1)
    {
        const int count = ChildCount(LevelList(FDoc, 1, mn::Conturs));
        for (int s = 0; s < count; ++s) {
            if (!Selects(Sel1, s))
                continue;
            QImage picture = NewPicture(ScratchWidth, ScratchHeight, QStringLiteral("panes_images"));
            // A frame is drawn with the options of the whole product, on level 9, narrowed to one
            // contour.
            ModelDraw(FImage, picture, ProductDrawing(s));
            StorePanePicture(2001 + s, picture);
        }
    }

    // Mode 7.
    void DrawThumbnail()
    {
        QImage picture = NewPicture(ThumbnailSize, ThumbnailSize, QStringLiteral("constructions_img_big"));
        ModelDrawing options;
        options.HideSizes = true;
        options.Draw3SizesOn9 = FSettings.Flag(23);
        ModelDraw(FImage, picture, options);
        // Modes 1 and 8 write this same field, so it shows the picture of whichever of the three
        // ran last.
        StoreLogoPicture({QStringLiteral("constructions_img_big")}, picture);
    }

private:
    // Sashes that open get a picture of their own.
    static bool HasSashPicture(int Code)
    {
        // Codes 3 and 7 fall between the ranges and get no picture, nor do 0, negative codes and
        // those above 14.
        return Code == 1 || Code == 2 || (Code >= 4 && Code <= 6) || (Code >= 8 && Code <= 14);
    }

    ModelDrawing ProductDrawing(int Contur) const
    {
        ModelDrawing options;
        options.FontSizes = FSettings.Integer(205);
        options.DrawContur = Contur;
        // Read from the current constrtypes record, which therefore has to be the one of the
        // product being drawn.
        options.HideSizes = FEnvironment.constrtypes().FieldByName(QStringLiteral("HideSizes"))->AsInteger() == 1;
        options.Draw3SizesOn9 = FSettings.Flag(23);
        return options;
    }

    TZkImage &FImage;
    TECXMLParser &FDoc;
    CalcEnvironment &FEnvironment;
    const CalcSettings &FSettings;
    double FWidth = 1;
    double FHeight = 1;
};

// What the picture of one arched piece is drawn from.
struct ArcPiece {
    // The polygon and the neighbours point into the model and are not owned here, so the model
    // must stay unchanged until the picture is finished.
    const TXMLItem *Polygon = nullptr;       // drawn first
    SegmentEnds Line;                        // its reference line
    std::vector<const TXMLItem *> Neighbours; // straight pieces bent with it
    QString RadiusText;
};

// Switches the image's canvas to a picture and back, also on failure.
class CanvasSwitch {
public:
    CanvasSwitch(ZkImageView *View, QImage &Picture)
        : FView(View)
    {
        if (FView) {
            FOld = FView->Canvas();
            FView->SetCanvas(&Picture);
        }
    }
    ~CanvasSwitch()
    {
        // The picture is a local variable of the function that draws; a view left pointing at it
        // would paint into freed memory on its next use.
        if (FView)
            FView->SetCanvas(FOld);
    }
    CanvasSwitch(const CanvasSwitch &) = delete;
    CanvasSwitch &operator=(const CanvasSwitch &) = delete;

private:
    ZkImageView *FView;
    QPaintDevice *FOld = nullptr;
};

// The values sorted, those within the model's tolerance merged.
std::vector<double> DistinctSorted(std::vector<double> Values)
{
    // std::unique drops matching values only where they stand side by side, so the sort has to
    // come first. Of values that merge, the smallest stays.
    std::sort(Values.begin(), Values.end());
    Values.erase(std::unique(Values.begin(), Values.end(), [](double A, double B) { return SameCoord(A, B); }),
                 Values.end());
    return Values;
}

// The polygons, the radius text and the dimension lines of the piece's box,
// its ends and its neighbours' ends, on a fresh 400 x 420 picture.
QImage DrawArcPicture(TZkImage &Image, const ArcPiece &Piece)
{
    QImage picture = NewPicture(ScratchWidth, ScratchHeight, QStringLiteral("constructions_arc"));
    ZkImageView *view = Image.View();
    if (!view)
        return picture;
    // Declared after picture, so the old canvas is back before the picture can be destroyed when a
    // drawing call throws.
    const CanvasSwitch canvas(view, picture);
    view->DrawPolyRect(Image, *Piece.Polygon, PieceFill, Qt::SolidPattern);

    const SegmentEnds &line = Piece.Line;
    std::vector<double> xs = {line.X1, line.X2};
    std::vector<double> ys = {line.Y1, line.Y2};
    // The box starts from the two ends and is then widened by the arc, because an arch can rise
    // above both ends. Its sides join the ends in xs and ys; where they coincide, DistinctSorted
    // merges them later.
    double minX = std::min(line.X1, line.X2), maxX = std::max(line.X1, line.X2);
    double minY = std::min(line.Y1, line.Y2), maxY = std::max(line.Y1, line.Y2);
    ExtendBoundsByArc(minX, minY, maxX, maxY, line.X1, line.Y1, line.X2, line.Y2, line.R, 0);
    xs.insert(xs.end(), {minX, maxX});
    ys.insert(ys.end(), {minY, maxY});
    for (const TXMLItem *neighbour : Piece.Neighbours) {
        const TXMLItem *points = FindItem(neighbour, mn::Points);
        view->DrawPolyRect(Image, *points, PieceFill, Qt::SolidPattern);
        // The first two Points are the neighbour's reference line, and just these get dimensions;
        // further points serve the polygon alone. Each neighbour has to bring at least two.
        for (int p = 0; p < 2; ++p) {
            xs.push_back(Num(points->SubItems(p), mn::X));
            ys.push_back(Num(points->SubItems(p), mn::Y));
        }
    }

    // X runs the same way in model and picture, while y grows upwards in the model and downwards
    // in the picture, hence the minus below. With CurrMST 0.1 and DeltaY 400, a Y of 1500 lands on
    // 250.
    const auto canvasX = [&](double X) { return Image.DeltaX + Rounded(X * Image.CurrMST); };
    const auto canvasY = [&](double Y) { return Image.DeltaY - Rounded(Y * Image.CurrMST); };
    double mx = 0, my = 0;
    // The radius text is centred on the middle of the arc itself, not on the middle of the chord.
    GetArcMidPoint(line.X1, line.Y1, line.X2, line.Y2, line.R, mx, my);
    view->DrawCenteredText(Image, canvasX(mx), canvasY(my), 0, 0, 0, Piece.RadiusText, false);

    // Each dimension runs clockwise round the box, so that it lies outside.
    xs = DistinctSorted(std::move(xs));
    ys = DistinctSorted(std::move(ys));
    // The lines keep off the box by the height of a text with both a capital and a descender, so
    // the gap follows the image's font.
    const double distance = Image.TextHeight(QStringLiteral("gW"));
    const auto size = [&](double X1, double Y1, double X2, double Y2, double Length) {
        view->DrawSize(Image, canvasX(X1), canvasY(Y1), canvasX(X2), canvasY(Y2), Rounded(Length), distance,
                       QString(), true, 0);
    };
    // The total width goes along the top. A single distinct x means there is no width to measure.
    if (xs.size() >= 2)
        size(xs.front(), ys.back(), xs.back(), ys.back(), xs.back() - xs.front());
    // The steps go along the bottom, and need three values because with two they would repeat the
    // total. For x values 0, 300 and 1300 the top shows 1300 and the bottom 300 and 1000.
    if (xs.size() >= 3)
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            size(xs[i + 1], ys.front(), xs[i], ys.front(), xs[i + 1] - xs[i]);
    if (ys.size() >= 2)
        size(xs.front(), ys.front(), xs.front(), ys.back(), ys.back() - ys.front());
    // Heights work the same way, with the total on the left and the steps on the right.
    if (ys.size() >= 3)
        for (size_t i = 0; i + 1 < ys.size(); ++i)
            size(xs.back(), ys[i + 1], xs.back(), ys[i], ys[i + 1] - ys[i]);
    return picture;
}

void AppendArcRow(const TXMLItem &Piece, double R, double Arc, int Nor, int Nos, const QImage &Picture)
{
    CalcEnvironment &environment = Calc().Environment();
    DataSet &set = environment.constructions_arc();
    const int oid = CurrentID(environment.offers());
    const int cid = CurrentID(environment.constructions());
    const double length = Num(&Piece, LenL);
    // L is the piece's LenL less user setting 4, and LR is LenL itself: 1250 with a setting of 50
    // gives L 1200 and LR 1250.
    const int allowance = environment.Settings().Integer(4);
    set.Append();
    PostRow(set, [&] {
        set.FieldByName(QStringLiteral("OID"))->SetAsInteger(oid);
        set.FieldByName(QStringLiteral("CID"))->SetAsInteger(cid);
        set.FieldByName(QStringLiteral("NAME"))->SetAsString(Txt(&Piece, Name));
        set.FieldByName(QStringLiteral("R"))->SetAsFloat(R);
        set.FieldByName(QStringLiteral("ARC"))->SetAsFloat(Arc);
        set.FieldByName(QStringLiteral("L"))->SetAsFloat(length - allowance);
        set.FieldByName(QStringLiteral("LR"))->SetAsFloat(length);
        set.FieldByName(QStringLiteral("NOR"))->SetAsInteger(Nor);
        set.FieldByName(QStringLiteral("NOS"))->SetAsInteger(Nos);
        // Encoded while the row is open; should it fail, PostRow cancels the row and no partial
        // record remains.
        set.FieldByName(QStringLiteral("IMG"))->SetAsBytes(BitmapBytes(Picture));
    });
}

double CentralAngleDegrees(const SegmentEnds &Line)
{
    return qRadiansToDegrees(ArcCentralAngle(Line.X1, Line.Y1, Line.X2, Line.Y2, Line.R));
}

} // namespace

void DrawConstrForReport(TZkImage &Image, TECXMLParser &Doc, int Mode, int Sel1, int Sel2, int Sel3)
{
    // Built anew for each call, so the extents come from the model as it is now and not from an
    // earlier drawing.
    ReportDrawing drawing(Image, Doc);
    switch (Mode) {
    case 1:
        drawing.DrawProduct(false);
        break;
    case 2:
        drawing.DrawArcPieces();
        break;
    case 3:
        drawing.DrawAdditional(Sel1);
        break;
    case 4:
        drawing.DrawPanes(Sel3);
        break;
    case 5:
        drawing.DrawSashes(Sel2);
        break;
    case 6:
        drawing.DrawFrames(Sel1);
        break;
    case 7:
        drawing.DrawThumbnail();
        break;
    case 8:
        drawing.DrawProduct(true);
        break;
    default:
        break;
    }
}

void DrawConstrAllModes(TZkImage &Image, TECXMLParser &Doc)
{
    // Modes 7 and 8 stay out: each would overwrite constructions_img_big, which mode 1 has just
    // written.
    for (int mode = 1; mode <= 6; ++mode)
        DrawConstrForReport(Image, Doc, mode, 0, 0, 0);
}

QImage DrawProfilePiecePicture(TZkImage &Image, int Index, const TXMLItem &List, const TXMLItem &Piece)
{
    const double r = Num(&Piece, mn::R);
    // The null image is the sign for a straight piece, and DrawProfilePiece relies on it to leave
    // out the row.
    if (r == 0)
        return QImage();
    const TXMLItem *points = FindItem(&Piece, mn::Points);
    // The first two points serve as the reference line, so a polygon with fewer cannot be measured
    // and stops the drawing with the piece's name.
    if (!points || points->SubItemCount() < 2)
        throw EListError(QStringLiteral("{Нет опорной линии дуги}: %s"), {Txt(&Piece, Name)});
    const TXMLItem *p0 = points->SubItems(0);
    const TXMLItem *p1 = points->SubItems(1);
    ArcPiece arc;
    arc.Polygon = points;
    arc.Line = {Num(p0, mn::X), Num(p0, mn::Y), Num(p1, mn::X), Num(p1, mn::Y), r};
    if (Int(&Piece, MergedB) == 1)
        arc.Neighbours.push_back(CyclicSubItem(&List, Index - 1));
    if (Int(&Piece, MergedA) == 1)
        arc.Neighbours.push_back(CyclicSubItem(&List, Index + 1));
    // The text shows the radius unsigned and as a whole number, -1250.4 as 1250, while the line
    // above keeps its sign for the geometry.
    arc.RadiusText = QStringLiteral(" R %1 ").arg(Rounded(std::abs(r)));
    return DrawArcPicture(Image, arc);
}

QImage DrawProfilePiece(TZkImage &Image, int Index, int Nor, const TXMLItem &List, const TXMLItem &Piece, int Nos)
{
    QImage picture = DrawProfilePiecePicture(Image, Index, List, Piece);
    // NewPicture throws rather than return a null image, so null can only mean a straight piece.
    // Past this point the two reference points have been checked to exist.
    if (picture.isNull())
        return picture;
    const TXMLItem *points = FindItem(&Piece, mn::Points);
    const TXMLItem *p0 = points->SubItems(0);
    const TXMLItem *p1 = points->SubItems(1);
    const double r = Num(&Piece, mn::R);
    // The angle is worked out with the radius held by the first point, whereas the row's R is the
    // piece's own.
    const SegmentEnds reference{Num(p0, mn::X), Num(p0, mn::Y), Num(p1, mn::X), Num(p1, mn::Y), Num(p0, mn::R)};
    AppendArcRow(Piece, r, CentralAngleDegrees(reference), Nor, Nos, picture);
    return picture;
}

void DrawArcLinePiece(TZkImage &Image, int Nor, const TXMLItem &Piece, int Nos)
{
    const SegmentEnds line = ReadSegmentEnds(&Piece);
    if (line.R == 0)
        return;
    // The ends come from the piece's line, so Points is needed just as the polygon to paint and
    // its number of points is not checked.
    const TXMLItem *points = FindItem(&Piece, mn::Points);
    if (!points)
        throw EListError(QStringLiteral("{Нет опорной линии дуги}: %s"), {Txt(&Piece, Name)});
    // Neighbours stays empty, so the dimensions cover this piece alone.
    ArcPiece arc;
    arc.Polygon = points;
    arc.Line = line;
    // Unlike the text of a profile piece, this one is not rounded to a whole number first.
    arc.RadiusText = QLatin1String(" R ") + XMLFloatToText(std::abs(line.R)) + QLatin1Char(' ');
    // The row gets the radius without its sign here, while DrawProfilePiece stores it signed. The
    // angle is still worked out from the signed radius.
    AppendArcRow(Piece, std::abs(line.R), CentralAngleDegrees(line), Nor, Nos, DrawArcPicture(Image, arc));
}
