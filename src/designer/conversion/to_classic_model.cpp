/*
 * Rebuilds the graphic model as a classic one by replaying it through the classic builder:
 * contours become table rows, imposts and bars follow the candidate line, and FindUgolsExecute
 * finds the regions anew after the frames, the frame imposts and the sash imposts. The order in
 * Run matters, because each stage works on the regions and line records left by the one before.
 * FYMax, read in BuildLevels, is shared by the later steps to turn Y over. A snapshot taken first
 * is put back when any step throws.
 */
#include "designer/conversion/model_conversion.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/product/system_config.h"
#include "calc/stages/sash_assemblies.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "designer/classic/candidate_line_interface.h"
#include "designer/classic/classic_regions.h"
#include "designer/classic/classic_shtulps.h"
#include "designer/conversion/classic_snapshot.h"
#include "designer/designer_window.h"
#include "foundation/lang/translation.h"
#include "model/geometry/contur_containment.h"
#include "model/line_model/constr_areas.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QPolygon>
#include <QScopeGuard>

#include <cmath>
#include <numbers>

namespace {

constexpr int PlainModel = 0;
constexpr int PolygonModel = 2;
constexpr int ResultLevel = 9;
// The code of glass without an opening sash, and the fallback wherever no opening code is found.
constexpr int FixedGlazing = 16;
constexpr int MaxPolygonPoints = 100;
const QString CustomModelName = QStringLiteral("CUSTOM");
const QString BuildInEditor = QStringLiteral(" {Данную модель необходимо строить полностью в НГР}!");

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Round(double Value)
{
    return int(std::nearbyint(Value));
}

double Distance(LinePoint A, LinePoint B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

const TXMLItem *ItemsOf(const TZkImage &Image, int Level, const ModelName &Name)
{
    return FindItem(Image.LevelItem(Level), Name);
}

// A missing list counts as empty, so loops over an absent level or item simply do not run.
int CountOf(const TXMLItem *Items)
{
    return Items ? Items->Count() : 0;
}

// The middle of a classic edge, arcs at the middle of their arc.
LinePoint EdgeMiddle(const LineRecord &Line)
{
    // Mirrored to Y up, a classic radius bulges as the graphic one does.
    double mx = 0;
    double my = 0;
    GetArcMidPoint(Line.X1, -Line.Y1, Line.X2, -Line.Y2, Line.R, mx, my);
    return {mx, -my};
}

// The graphic model read as the classic builder rebuilds it.
class ClassicRebuild {
public:
    // The window must already have a graphic model, since DesignerModel() is dereferenced here.
    // FModel refers to Calc.LineModel itself, so a restore assigns into the object this class
    // works on.
    ClassicRebuild(DesignerWindow &Window, CalcState &Calc, ClassicCandidateLine *Candidate)
        : FWindow(Window)
        , FCalc(Calc)
        , FModel(Calc.LineModel)
        , FImage(*Window.DesignerModel())
        , FCandidate(Candidate)
    {
    }

    void Run();

private:
    void BuildLevels();
    void CheckConvertible() const;
    void WarnFrameConnectors() const;
    void ConvertFrames();
    void PlaceFrameImposts();
    void MarkShtulps();
    void SetOpeningTypes();
    void PlaceSashImposts();
    void AddInnerRegions();
    void SetDesignerMode();
    void AddGlazingBars();
    void Finish();

    // Turns Y over about the model's top. With FYMax 1400, the graphic point (0, 1400) becomes (0,
    // 0) and (0, 300) becomes (0, 1100).
    LinePoint Classic(double X, double Y) const { return {X, FYMax - Y}; }
    // Moves the candidate through the middle of P1-P2 with the tool of its slope.
    void MoveCandidate(LinePoint P1, LinePoint P2);
    void PlaceImpost(LinePoint P1, LinePoint P2, double R, int SashMode);
    void MarkDividedRegions(LinePoint Start, LinePoint End);

    DesignerWindow &FWindow;
    CalcState &FCalc;
    TLineModel &FModel;
    TZkImage &FImage;
    ClassicCandidateLine *FCandidate;
    // Stays 0 until BuildLevels reads YMAX, so Classic must not be used before that.
    double FYMax = 0;
};

void ClassicRebuild::Run()
{
    // Taken before BuildLevels, which already changes the model's draw scale.
    const ClassicSnapshot before(FWindow, FCalc);
    try {
        BuildLevels();
        CheckConvertible();
        WarnFrameConnectors();
        ConvertFrames();
        PlaceFrameImposts();
        FWindow.FindUgolsExecute();
        MarkShtulps();
        SetOpeningTypes();
        FWindow.Image1redraw();
        PlaceSashImposts();
        AddInnerRegions();
        SetDesignerMode();
        AddGlazingBars();
        Finish();
    } catch (...) {
        // Catches every exception type, and rethrows so that the caller still learns why the
        // conversion stopped.
        before.Restore(FWindow, FCalc);
        throw;
    }
}

void ClassicRebuild::BuildLevels()
{
    // At scale 1 a classic unit is one millimetre, which is why Classic needs no factor.
    FModel.SetDrawScale(1.0);
    CalcPanel &panel = FCalc.Panel();
    panel.ApplyExecute();
    BuildSystemConfigXML(FImage.Root()->NamedItem(QStringLiteral("Config")), panel.State().CheckBoxDistConstrTypes,
                         1.0);
    FWindow.ShowLevelTab(0);
    FWindow.ShowLevelTab(ResultLevel);
    CheckShtulpConfig();
    const TXMLItem *params = ItemsOf(FImage, 0, mn::Params);
    FYMax = params ? Num(params, mn::YMAX) : 0;
}

// What the classic builder cannot calculate is refused before the classic
// model is touched.
void ClassicRebuild::CheckConvertible() const
{
    // V1 and V2 are the profile pieces under the two ends of a line; equal values mean that both
    // ends rest on the same piece. Used for the frame imposts of level 1 and the sash imposts of
    // level 3.
    const auto onePiece = [this](int Level) {
        const TXMLItem *lines = ItemsOf(FImage, Level, mn::Lines);
        for (int i = 0; i < CountOf(lines); ++i) {
            const TXMLItem *line = lines->SubItems(i);
            if (Int(line, mn::V1) == Int(line, mn::V2))
                throw Exception(QStringLiteral("{Старый построитель не позволяет считать арочные импоста, опирающиеся "
                                               "краями на одну и туже заготовку}.")
                                + BuildInEditor);
        }
    };
    onePiece(1);
    const TXMLItem *innerSashes = ItemsOf(FImage, 4, mn::Conturs);
    const TXMLItem *innerCodes = ItemsOf(FImage, 4, mn::SashCodes);
    for (int k = 0; innerCodes && k < CountOf(innerSashes); ++k) {
        if (IsOpeningSashCode(Int(innerCodes, ModelName(SKey(k)))))
            throw Exception(QStringLiteral("{Старый построитель не позволяет считать створку в створке}.") + BuildInEditor);
    }
    onePiece(3);
    const TXMLItem *bars = ItemsOf(FImage, 6, mn::Lines);
    for (int i = 0; i < CountOf(bars); ++i) {
        if (Num(bars->SubItems(i), mn::R) != 0)
            throw Exception(QStringLiteral("{Старый построитель не позволяет считать арочные шпроссы}.") + BuildInEditor);
    }
    // A model with frames alone never moves the candidate, so a null one is refused only when an
    // impost or bar has to be placed. MoveCandidate relies on this check and does not repeat it.
    const bool placesLines = CountOf(ItemsOf(FImage, 1, mn::Lines)) + CountOf(ItemsOf(FImage, 3, mn::Lines))
                                 + CountOf(bars)
                             > 0;
    if (placesLines && !FCandidate)
        throw Exception(QStringLiteral("{Классический построитель недоступен}!"));
}

void ClassicRebuild::WarnFrameConnectors() const
{
    // Only a notice: the conversion goes on after it, without the connectors.
    if (CountOf(ItemsOf(FImage, 0, mn::Lines)) == 0)
        return;
    MessageDlg(TranslateText(QStringLiteral("{Внимание}! {Соединители рамы необходимо добавить вручную в спец.профилях}! "
                                            "{Они не переносятся автоматически}!")),
               TMsgDlgType::mtWarning, mbOK);
}

// The level-1 contours become the design lines and the frame regions.
void ClassicRebuild::ConvertFrames()
{
    FWindow.SetModelTip(PlainModel);
    TableOf(FModel.Points()).EmptyDataSet();
    TableOf(FModel.DesignLines()).EmptyDataSet();
    ResetNodeNumbers();

    const TXMLItem *contours = ItemsOf(FImage, 1, mn::Conturs);
    // Without any contour a unit square is written instead, so the region search still gets a
    // closed outline. The modulo joins the last corner (1, 0) back to (0, 0).
    if (CountOf(contours) == 0) {
        const LinePoint square[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int j = 0; j < 4; ++j) {
            const LinePoint a = square[j];
            const LinePoint b = square[(j + 1) % 4];
            AppendPointRecord(FModel, 0, a.X, a.Y, b.X, b.Y, 0);
        }
        for (const LinePoint &p : square)
            AppendUselRecord(FModel, p.X, p.Y);
    }
    for (int c = 0; c < CountOf(contours); ++c) {
        const TXMLItem *contour = contours->SubItems(c);
        for (int j = 0; j < contour->Count(); ++j) {
            const TXMLItem *b = contour->SubItems(j);
            // Wraps round, so the last vertex is joined to the first and the contour closes. Each
            // vertex carries the radius of the edge that starts at it.
            const TXMLItem *n = CyclicSubItem(contour, j + 1);
            const LinePoint from = Classic(Num(b, mn::X), Num(b, mn::Y));
            const LinePoint to = Classic(Num(n, mn::X), Num(n, mn::Y));
            AppendPointRecord(FModel, 0, from.X, from.Y, to.X, to.Y, -Num(b, mn::R));
            AppendUselRecord(FModel, from.X, from.Y);
        }
    }

    // The count starts from zero so that the search numbers the frames from 1; CContur is then
    // read back as the number of frames.
    FModel.SetCContur(0);
    FWindow.FindUgolsExecute();
    const TXMLItem *params = ItemsOf(FImage, 0, mn::Params);
    if (params)
        FWindow.SetShapeSize(Round(Num(params, mn::YMAX) - Num(params, mn::YMIN)),
                             Round(Num(params, mn::XMAX) - Num(params, mn::XMIN)));

    const int found = FModel.CContur();
    ModelFileGlobals &file = ModelFile();
    // Frames move to the numbers from 0 downwards, which frees 1 and up for openings. With three
    // frames, regions 1, 2, 3 become 0, -1, -2 and CConturR is -2; a single frame becomes region
    // 0.
    FModel.SetCConturR(1 - found);
    for (int s = 1; s <= found; ++s) {
        FModel.Regions(1 - s) = FModel.Regions(s);
        file.Regions[1 - s].U90 = file.Marks(s).U90;
    }
    UpdateConstrGabarits(FModel, AreaInputs(FCalc.Panel()));
    FModel.SetCContur(0);
    FModel.SetLineCount(0);
}

// The angle does not depend on which end comes first for a sloping line: (0, 0) to (1000, 1000)
// gives 45, and the reverse gives 135, turned into 45 because Y falls. A level line gives 0 or
// 180, the same slope. Points that coincide give 0 instead of a division by zero.
void ClassicRebuild::MoveCandidate(LinePoint P1, LinePoint P2)
{
    const double length = Distance(P1, P2);
    int angle = length > 0 ? Round(std::acos((P2.X - P1.X) / length) * 180 / std::numbers::pi) : 0;
    if (P2.Y - P1.Y < 0)
        angle = 180 - angle;
    FCandidate->SetToolMode(angle == 90 ? ClassicCandidateLine::Vertical : ClassicCandidateLine::Free);
    FCandidate->SetToolAngle(angle);
    FCandidate->Movef((P1.X + P2.X) / 2 * 3, (P1.Y + P2.Y) / 2 * 3);
}

// The builder may run the candidate from either end, and reversing an arc's direction reverses its
// sign. For P1 (0, 0) and R 800, a candidate starting at (0, 0) gets -800; one that ends there
// keeps 800, as the two reversals cancel.
void ClassicRebuild::PlaceImpost(LinePoint P1, LinePoint P2, double R, int SashMode)
{
    MoveCandidate(P1, P2);
    // The candidate runs as the line does: the graphic sign is the classic one turned.
    if (Distance(FWindow.CandidateEnd, P1) > Distance(FWindow.CandidateStart, P1))
        R = -R;
    FWindow.SashLinesMode = SashMode;
    // Resets the radius even when AddImp throws, so that a later straight impost is not bent by
    // it. AddImp gets the radius through the window, not as an argument.
    const auto straightAgain = qScopeGuard([this] { FWindow.ImpostRadius = 0; });
    FWindow.ImpostRadius = R;
    AddImp(FWindow, FModel, *FCandidate);
}

// Places the imposts in list order, on which MarkShtulps relies when it pairs item i with line
// record i + 1.
void ClassicRebuild::PlaceFrameImposts()
{
    const TXMLItem *lines = ItemsOf(FImage, 1, mn::Lines);
    for (int i = 0; i < CountOf(lines); ++i) {
        const TXMLItem *line = lines->SubItems(i);
        PlaceImpost(Classic(Num(line, mn::XN), Num(line, mn::YN)), Classic(Num(line, mn::XK), Num(line, mn::YK)),
                    Num(line, mn::R), 0);
    }
}

// A shtulp's sashes: noug the opening left of its middle, noug1 the one on
// the right, the other way round for a right shtulp.
void ClassicRebuild::MarkShtulps()
{
    const TXMLItem *lines = ItemsOf(FImage, 1, mn::Lines);
    // Ten millimetres in drawing units: far enough from the axis to fall into the opening beside
    // it.
    const double step = 10 / FModel.DrawScale();
    // The second bound stops the loop when fewer line records exist than graphic lines.
    for (int i = 0; i < CountOf(lines) && i < FModel.LineCount(); ++i) {
        const int type = Int(lines->SubItems(i), mn::LType);
        if (type != 1 && type != 2)
            continue;
        LineRecord &record = FModel.Lines(i + 1);
        record.shtulp = true;
        // Zero remains on a side where no opening holds the probe point. With the middle at X 700
        // the probes are at 690 and 710; openings 1 and 2 there give noug 1 and noug1 2, and type
        // 2 swaps them.
        record.noug = record.noug1 = 0;
        const LinePoint middle = EdgeMiddle(record);
        for (int g = 1; g <= FModel.CContur(); ++g) {
            if (FModel.IsPointInContour(g, {middle.X - step, middle.Y}))
                record.noug = g;
            if (FModel.IsPointInContour(g, {middle.X + step, middle.Y}))
                record.noug1 = g;
        }
        if (type == 2)
            std::swap(record.noug, record.noug1);
    }
}

// The starting state of a region with glass. The bar flag is kept both in the model and in DEV of
// the region marks, so the two are cleared together here and set together in MarkDividedRegions.
void MarkGlazed(TLineModel &Model, int Region)
{
    Model.SetSashCodeByNOS(Region, FixedGlazing);
    Model.SetPaneActive(Region, true);
    Model.SetRegionHasBars(Region, false);
    ModelFile().Regions[Region].DEV = false;
}

// Every opening takes the sash code of the sash contour holding its centre.
void ClassicRebuild::SetOpeningTypes()
{
    const TXMLItem *sashes = ItemsOf(FImage, 2, mn::Conturs);
    const TXMLItem *codes = ItemsOf(FImage, 2, mn::SashCodes);
    const double scale = FModel.DrawScale();
    for (int opening = 1; opening <= FModel.CContur(); ++opening) {
        // Done before the vertex test, so an opening with too few vertices still ends up as fixed
        // glazing.
        MarkGlazed(FModel, opening);
        const RegionVertices &vertices = FModel.Regions(opening);
        if (vertices.size() < 2)
            continue;
        double cx = 0;
        double cy = 0;
        // The last vertex closes the outline on the first and is left out, or it would pull the
        // mean towards that corner. For (0, 0), (0, 1000), (600, 1000), (600, 0), (0, 0) the
        // centre is (300, 500); counting all five would give (240, 400).
        for (std::size_t j = 0; j + 1 < vertices.size(); ++j) {
            cx += vertices[j].X;
            cy += vertices[j].Y;
        }
        const double n = double(vertices.size() - 1);
        cx = cx / n * scale;
        cy = cy / n * scale;
        int code = FixedGlazing;
        // The centre is turned back to Y up for the test against the graphic contours. There is no
        // break, so if several sashes hold it the last one decides.
        for (int k = 0; codes && k < CountOf(sashes); ++k) {
            if (PointInContur(sashes->SubItems(k), cx, FYMax - cy))
                code = Int(codes, ModelName(SKey(k)));
        }
        // A code that is no opening sash is replaced too, so an opening gets either an opening
        // code or fixed glazing.
        FModel.SetSashCodeByNOS(opening, IsOpeningSashCode(code) ? code : FixedGlazing);
    }
}

void ClassicRebuild::PlaceSashImposts()
{
    const TXMLItem *level = FImage.LevelItem(3);
    const TXMLItem *lines = FindItem(level, mn::Lines);
    const TXMLItem *pieces = FindItem(level, mn::DLines);
    const ModelName index("Index");
    for (int i = 0; i < CountOf(lines); ++i) {
        // The line's axis as its pieces give it; its own ends when they lack it.
        const TXMLItem *axis = lines->SubItems(i);
        // Searched from the end, so the last piece with T 1 and this line's index gives the axis.
        for (int k = CountOf(pieces) - 1; k >= 0; --k) {
            const TXMLItem *piece = pieces->SubItems(k);
            if (Int(piece, mn::T) == 1 && Int(piece, index) == i) {
                axis = piece;
                break;
            }
        }
        PlaceImpost(Classic(Num(axis, mn::X1), Num(axis, mn::Y1)), Classic(Num(axis, mn::X2), Num(axis, mn::Y2)),
                    Num(axis, mn::R), 1);
        // The sash it divides carries its glass in the regions inside.
        const LineRecord &placed = FModel.Lines(FModel.LineCount());
        const LinePoint middle{(placed.X1 + placed.X2) / 2, (placed.Y1 + placed.Y2) / 2};
        for (int g = 1; g <= FModel.CContur(); ++g) {
            if (FModel.IsPointInContour(g, middle)) {
                // MarkDividedRegions skips regions whose pane is off, so bars in this sash mark
                // the inner regions and not the whole opening.
                FModel.SetPaneActive(g, false);
                break;
            }
        }
    }
}

// Splits the region numbers in two: 1 to CContur are openings, and CContur + 1 to CConturS are the
// glass regions inside divided sashes. If four openings are known and the search ends at 6,
// CContur returns to 4, CConturS becomes 6, and regions 5 and 6 are glazed. When it finds nothing
// new, the loop does not run.
void ClassicRebuild::AddInnerRegions()
{
    const int openings = FModel.CContur();
    FModel.SetCConturS(openings);
    FWindow.FindUgolsExecute();
    const int highest = FModel.CContur();
    FModel.SetCContur(openings);
    FModel.SetCConturS(highest);
    for (int region = openings + 1; region <= highest; ++region)
        MarkGlazed(FModel, region);
}

void ClassicRebuild::SetDesignerMode()
{
    FWindow.SetModelTip(PlainModel);
    // CConturR is 0 for exactly one frame; two frames give -1 and so the custom name.
    FWindow.SetModelName(FModel.CConturR() != 0 ? CustomModelName : QString());
    // Goes through the frame regions only. One frame that is not a rectangle is enough for the
    // polygon mode, which also clears the custom name.
    for (int region = FModel.CConturR(); region <= 0; ++region) {
        if (!FModel.IsRegionRectangular(region)) {
            FWindow.SetModelTip(PolygonModel);
            FWindow.SetModelName(QString());
            break;
        }
    }
}

// The regions with glass that the bar from Start to End crosses hold bars.
void ClassicRebuild::MarkDividedRegions(LinePoint Start, LinePoint End)
{
    // Bar and vertices are both scaled by 3, so the test is unaffected except that rounding to
    // whole points costs at most a sixth of a unit instead of half.
    const QPoint middle(Round((Start.X + End.X) * 3 / 2), Round((Start.Y + End.Y) * 3 / 2));
    // Runs to CConturS so that the inner regions of divided sashes are tested as well.
    for (int region = 1; region <= FModel.CConturS(); ++region) {
        if (!FModel.PaneActive(region))
            continue;
        QPolygon polygon;
        for (const RegionVertex &vertex : FModel.Regions(region)) {
            // Vertices past the hundredth are left out, and the polygon closes from the last one
            // taken.
            if (polygon.size() == MaxPolygonPoints)
                break;
            polygon << QPoint(Round(vertex.X * 3), Round(vertex.Y * 3));
        }
        // Only the middle of the bar decides, so a region the bar merely touches with an end is
        // not marked.
        if (polygon.containsPoint(middle, Qt::WindingFill)) {
            FModel.SetRegionHasBars(region, true);
            ModelFile().Regions[region].DEV = true;
        }
    }
}

// Bars do not go through AddImp. Each is written three times from the same candidate ends: as a
// design line, as two nodes and as a LINED entry, so a change to one record has to be made in the
// others.
void ClassicRebuild::AddGlazingBars()
{
    FModel.SetLinedCount(0);
    const TXMLItem *bars = ItemsOf(FImage, 6, mn::Lines);
    DataSet &lines = TableOf(FModel.DesignLines());
    DataSet &points = TableOf(FModel.Points());
    for (int i = 0; i < CountOf(bars); ++i) {
        const TXMLItem *bar = bars->SubItems(i);
        const TXMLItem *record = FImage.GetConfigRecord(bar);
        MoveCandidate(Classic(Num(bar, mn::XN), Num(bar, mn::YN)), Classic(Num(bar, mn::XK), Num(bar, mn::YK)));
        // The ends are read back from the window after the move, so the stored bar is the
        // candidate's line and not the graphic bar's own end points.
        const LinePoint start = FWindow.CandidateStart;
        const LinePoint end = FWindow.CandidateEnd;
        AppendDesignLine(lines, start, end, 0, -1, 0, 0);
        // The clamp keeps the index inside the 1001 entries of LinesPerAction.
        FWindow.LinesPerAction[std::size_t(std::clamp(FWindow.LineActionCount, 0, 1000))] = 1;
        AppendNode(points, start);
        AppendNode(points, end);

        // LINED is counted from 1; the count is raised before the new slot is filled.
        const int index = FModel.LinedCount() + 1;
        FModel.SetLinedCount(index);
        GlazingBarLine &lined = FModel.LINED(index);
        // Clears what an earlier model may have left in this slot, as the lines below set only
        // some of its fields.
        lined = GlazingBarLine{};
        lined.x1 = start.X;
        lined.y1 = start.Y;
        lined.x2 = end.X;
        lined.y2 = end.Y;
        // WR is doubled before rounding, so 9.3 gives 19 (from 18.6) and not twice 9.
        lined.W = Round(2 * Num(record, mn::WR));
        lined.PW = Int(bar, ModelName("PW"));
        lined.PH = Int(bar, ModelName("PH"));
        lined.NAME = Txt(record, ModelName("Name"));
        MarkDividedRegions(start, end);
    }
}

void ClassicRebuild::Finish()
{
    CalcPanel &panel = FCalc.Panel();
    panel.FilterPExecute();
    UpdateConstrGabarits(FModel, AreaInputs(panel));
    {
        // The silent mode lasts only for this block and ends before the redraw, also when one of
        // the two calls throws.
        ScopedRecalcMode silent(&RecalcSession::ProfilesSilentRun);
        panel.Raspr();
        panel.PricPr();
    }
    FWindow.Image1redraw();
    // The link is a callback that may be unset, so it is tested before the call.
    if (FModel.BAlign().REC[0] < 0 && FWindow.Links.MakeBalRecA)
        FWindow.Links.MakeBalRecA();
    FCalc.CalcValid = false;
    // Comes last, so that a failure in any earlier step leaves the window on the face it had.
    FWindow.SetOldConstructor();
}

} // namespace

// The rebuild object lives for this call only; exceptions from Run reach the caller after the
// classic state has been restored.
void ConvertToOldDesigner(DesignerWindow &Window, CalcState &Calc, ClassicCandidateLine *Candidate)
{
    ClassicRebuild(Window, Calc, Candidate).Run();
}
