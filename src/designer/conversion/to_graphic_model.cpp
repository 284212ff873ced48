/*
 * Rebuilds a classic line model as the graphic editor's construction, working from the outer
 * contours inwards. ConvertToNewDesigner drives the run: it clears the image, writes the frame
 * contours, then adds imposts, sash codes, glazing bars and edge profiles, and finally re-points
 * the additions if asked. The helpers share one ToGraphic, which maps classic coordinates onto the
 * image, so points from both models can be compared. The order matters, because several helpers
 * read contours or lines of a level and therefore run after the image has been moved to that
 * level.
 */
#include "designer/conversion/model_conversion.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "designer/designer_window.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/geometry/contur_containment.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QScopeGuard>

namespace {

constexpr int GraphicEditorModel = 7;
constexpr int SashLevel = 2;
constexpr int GlassLevel = 6;
constexpr int ResultLevel = 9;

// Classic drawing units to the graphic model's millimetres.
class ToGraphic {
public:
    // Scale and height are read once here, so the mapping stays the same for the whole conversion
    // even if the model changes afterwards.
    explicit ToGraphic(const TLineModel &Model)
        : FScale(Model.DrawScale())
        , FHeight(Model.YG())
    {
    }
    double X(double X) const { return X * FScale; }
    // The vertical axis is mirrored about the model height. With scale 2 and height 1500 the
    // classic point (100, 200) becomes (200, 1100).
    double Y(double Y) const { return FHeight - Y * FScale; }
    // Mirroring one axis reverses the direction in which an arc bends, hence the changed sign.
    double R(double R) const { return -R * FScale; }

private:
    double FScale;
    double FHeight;
};

TXMLItem *NewVertex(TXMLItem *Contour, double X, double Y, double R)
{
    TXMLItem *vertex = Contour->New();
    SetNum(vertex, mn::X, X);
    SetNum(vertex, mn::Y, Y);
    SetNum(vertex, mn::R, R);
    return vertex;
}

// A region's vertices as a graphic contour; the closing repeat is left out.
void AddRegionContour(TXMLItem *Contour, const RegionVertices &Vertices, const ToGraphic &To)
{
    // Written as j + 1 < size() because size() - 1 would wrap round on an empty list. Five stored
    // vertices of a rectangle give four.
    for (std::size_t j = 0; j + 1 < Vertices.size(); ++j)
        NewVertex(Contour, To.X(Vertices[j].X), To.Y(Vertices[j].Y), To.R(Vertices[j].R));
}

TXMLItem *NewLine(TXMLItem *Lines, double XN, double YN, double XK, double YK)
{
    TXMLItem *line = Lines->New();
    SetNum(line, mn::XN, XN);
    SetNum(line, mn::YN, YN);
    SetNum(line, mn::XK, XK);
    SetNum(line, mn::YK, YK);
    return line;
}

void AddImposts(TZkImage &Image, const TLineModel &Model, const ToGraphic &To)
{
    TXMLItem *frameLines = Item(Image.LevelItem(1), mn::Lines);
    TXMLItem *sashLines = Item(Image.LevelItem(3), mn::Lines);
    for (const bool inSash : {false, true}) {
        for (int i = 1; i <= Model.LineCount(); ++i) {
            const LineRecord &record = Model.Lines(i);
            // The first pass takes the frame's lines into level 1, the second the sash lines into
            // level 3; nastvor decides which pass a line belongs to.
            if (record.nastvor != inSash)
                continue;
            TXMLItem *line = NewLine(inSash ? sashLines : frameLines, To.X(record.X1), To.Y(record.Y1),
                                     To.X(record.X2), To.Y(record.Y2));
            SetNum(line, mn::R, To.R(record.R));
            if (inSash)
                continue;
            SetBool(line, ModelName("IfSetShtulpAuto"), true);
            // LType is written for shtulp lines of the frame only: 2 when noug is the greater, 1
            // when it is smaller or equal.
            if (record.shtulp)
                SetInt(line, mn::LType, record.noug > record.noug1 ? 2 : 1);
        }
    }
}

// Every sash contour takes the type of the openings whose centre it holds,
// the later opening winning; the others are 0.
void SetSashCodes(TZkImage &Image, const TLineModel &Model, const ToGraphic &To)
{
    TXMLItem *level = Image.LevelItem(SashLevel);
    const TXMLItem *contours = FindItem(level, mn::Conturs);
    const int count = contours ? contours->Count() : 0;
    TXMLItem *codes = Item(level, mn::SashCodes);
    // Each contour gets a 0 first, so one that no opening centre falls into still has an entry.
    for (int k = 0; k < count; ++k)
        SetInt(codes, ModelName(SKey(k)), 0);
    for (int opening = 1; opening <= Model.CContur(); ++opening) {
        const int code = Model.SashCodeByNOS(opening);
        const RegionVertices &vertices = Model.Regions(opening);
        // With fewer than two vertices the divisor n below would be no positive count.
        if (!IsOpeningSashCode(code) || vertices.size() < 2)
            continue;
        double cx = 0;
        double cy = 0;
        for (std::size_t j = 0; j + 1 < vertices.size(); ++j) {
            cx += vertices[j].X;
            cy += vertices[j].Y;
        }
        // The centre is the mean of the corners without the closing repeat: (0, 0), (600, 0),
        // (600, 1000), (0, 1000) give n = 4 and (300, 500).
        const double n = double(vertices.size() - 1);
        for (int k = 0; k < count; ++k) {
            if (PointInContur(contours->SubItems(k), To.X(cx / n), To.Y(cy / n)))
                SetInt(codes, ModelName(SKey(k)), code);
        }
    }
}

void AddGlazingBars(TZkImage &Image, const TLineModel &Model, const ToGraphic &To)
{
    TXMLItem *lines = Item(Image.LevelItem(GlassLevel), mn::Lines);
    // Lines may already stand in the list, so the bars' own start is remembered. With two lines
    // there before, bar 1 is found again at index 2 + 1 - 1 = 2.
    const int first = lines->Count();
    for (int i = 1; i <= Model.LinedCount(); ++i) {
        const GlazingBarLine &bar = Model.LINED(i);
        TXMLItem *line = NewLine(lines, To.X(bar.x1), To.Y(bar.y1), To.X(bar.x2), To.Y(bar.y2));
        SetInt(line, ModelName("PW"), bar.PW);
        SetInt(line, ModelName("PH"), bar.PH);
    }
    // The names go into configuration records, not onto the lines, so they wait for a second loop
    // after SetConfig has run with all the bars in place.
    Image.SetConfig();
    for (int i = 1; i <= Model.LinedCount(); ++i)
        SetTxt(Image.GetConfigRecord(lines->SubItems(first + i - 1)), ModelName("Name"), Model.LINED(i).NAME);
}

bool SameEnd(double X1, double Y1, double X2, double Y2)
{
    return FloatsEqual(X1, X2) && FloatsEqual(Y1, Y2);
}

// The special (S1..S3) or additional (S4..S6) profiles of the classic edges
// onto the configuration records of the frame openings' edges they lie on.
void CarryEdgeProfiles(TZkImage &Image, const std::vector<SegmentProfileRecord> &Profiles, int FirstSlot,
                       const ToGraphic &To)
{
    const TXMLItem *contours = FindItem(Image.LevelItem(1), mn::Conturs);
    if (!contours)
        return;
    for (int c = 0; c < contours->Count(); ++c) {
        const TXMLItem *contour = contours->SubItems(c);
        for (int b = 0; b < contour->Count(); ++b) {
            const TXMLItem *from = contour->SubItems(b);
            // The modulo closes the contour: in one of four vertices, edge 3 runs from vertex 3
            // back to vertex 0.
            const TXMLItem *to = contour->SubItems((b + 1) % contour->Count());
            const double bx = Num(from, mn::X), by = Num(from, mn::Y);
            const double nx = Num(to, mn::X), ny = Num(to, mn::Y);
            TXMLItem *record = nullptr;
            for (const SegmentProfileRecord &profile : Profiles) {
                const double x1 = To.X(profile.X1), y1 = To.Y(profile.Y1);
                const double x2 = To.X(profile.X2), y2 = To.Y(profile.Y2);
                // The classic edge may run either way round, so both pairings of the ends count as
                // the same edge.
                const bool onEdge = (SameEnd(x1, y1, bx, by) && SameEnd(x2, y2, nx, ny))
                                    || (SameEnd(x1, y1, nx, ny) && SameEnd(x2, y2, bx, by));
                if (!profile.Set || !onEdge)
                    continue;
                // The record is asked for at the first match only, so edges without a profile
                // never request one. If several profiles match, the last one's values stay.
                if (!record)
                    record = Image.GetConfigRecord(from);
                SetNum(record, ModelName("SL"), profile.OLDW);
                for (int j = 0; j < 3; ++j) {
                    TXMLItem *slot = Item(record, ModelName(QStringLiteral("S%1").arg(FirstSlot + j)));
                    slot->SetText(profile.Slots[std::size_t(j)].ARTICUL);
                    SetInt(slot, ModelName("SAuto"), 1);
                }
            }
        }
    }
}

// The additions on a glass (TIP 4, 6, 9) or on a sash (TIP 3) point to the
// graphic contour inside their classic opening.
void RepointAdditions(const TZkImage &Image, const TLineModel &Model, DataSet &Additions, const ToGraphic &To)
{
    for (Additions.First(); !Additions.Eof(); Additions.Next()) {
        const int tip = Additions.FieldByName(QStringLiteral("TIP"))->AsInteger();
        const int level = tip == 3 ? SashLevel : (tip == 4 || tip == 6 || tip == 9) ? GlassLevel : -1;
        if (level < 0)
            continue;
        // PAR1 is read here as a classic opening number and overwritten below with a graphic
        // contour number, so this must run once per conversion.
        const int opening = int(Additions.FieldByName(QStringLiteral("PAR1"))->AsFloat());
        if (opening < TLineModel::MinRegion || opening > TLineModel::MaxRegion)
            continue;
        TECXMLParser scratch;
        TXMLItem *outline = scratch.Root();
        const RegionVertices &vertices = Model.Regions(opening);
        // The radius is passed as 0, so the outline used for the test has straight edges.
        for (std::size_t j = 0; j + 1 < vertices.size(); ++j)
            NewVertex(outline, To.X(vertices[j].X), To.Y(vertices[j].Y), 0);
        const TXMLItem *contours = FindItem(Image.LevelItem(level), mn::Conturs);
        // Contour numbers stored in the additions count from 1, which leaves 0 free for "none
        // found"; such a record keeps its old values. The last matching contour wins.
        int found = 0;
        for (int k = 0; contours && k < contours->Count(); ++k) {
            if (ConturInConturByPoint(contours->SubItems(k), outline))
                found = k + 1;
        }
        if (found == 0)
            continue;
        Additions.Edit();
        Additions.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(found);
        Additions.FieldByName(QStringLiteral("UQTY"))->SetAsString(QString::number(found));
        Additions.Post();
    }
}

} // namespace

void ConvertToNewDesigner(DesignerWindow &Window, CalcState &Calc, bool ConvertADS)
{
    // A failed conversion leaves the construction classic, in the classic face.
    const int classicTip = Window.ModelTip();
    // Runs on every way out, exceptions included, until it is dismissed. It puts back the tip and
    // the face, not the contents of the image.
    auto classicAgain = qScopeGuard([&Window, classicTip] {
        Window.SetModelTip(classicTip);
        Window.SetOldConstructor();
    });
    TZkImage &image = *Window.DesignerModel();
    const TLineModel &model = Calc.LineModel;
    const ToGraphic to(model);
    CalcPanel &panel = Calc.Panel();

    image.ClearDesigner();
    TXMLItem *frames = Item(image.LevelItem(0), mn::Conturs);
    // Frame openings are numbered from CConturR() up to 0, so a value of -1 gives two contours,
    // named "-1" and "0".
    for (int region = model.CConturR(); region <= 0; ++region)
        AddRegionContour(frames->New(QString::number(region)), model.Regions(region), to);

    // The tip changes before the panel filter and the configuration build, so both already run
    // under the graphic editor's tip.
    Window.SetModelTip(GraphicEditorModel);
    panel.FilterPExecute();
    if (Window.Links.BuildSystemConfig)
        Window.Links.BuildSystemConfig(image.Root()->NamedItem(QStringLiteral("Config")),
                                       panel.State().CheckBoxDistConstrTypes);
    AddImposts(image, model, to);
    image.UpdateDrawing(true);
    // SetSashCodes reads the contours of this level, so the level is entered first.
    image.SetLevel(SashLevel);
    SetSashCodes(image, model, to);
    image.SetLevel(GlassLevel);
    AddGlazingBars(image, model, to);

    image.SetLevel(0);
    Window.SetNewConstructor();
    image.SetLevel(1);
    const ModelFileGlobals &file = ModelFile();
    CarryEdgeProfiles(image, file.SProfile, 1, to);
    CarryEdgeProfiles(image, file.AProfile, 4, to);
    image.SetConfig();
    Window.ShowLevelTab(ResultLevel);

    if (ConvertADS)
        RepointAdditions(image, model, Calc.Environment().curkompl(), to);
    // Dismissed only after the additions are done, so an exception while re-pointing them still
    // brings the classic face back.
    classicAgain.dismiss();
    if (Window.Links.ShowModelControls)
        Window.Links.ShowModelControls();
}
