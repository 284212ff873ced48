/*
 * Runs the designer window's commands for both kinds of construction, the classic line model and
 * the graphic editor's image. FModelTip tells which kind is open and picks the branch in most
 * commands, while DesignerStage leads a classic model from drawing through the opening types to
 * calculation. The window draws and shows through the DesignerFace, calls the classic builder and
 * dialogs through ClassicSeams(), and shares the calculation state with the panel. FormCreate must
 * come before FormActivate, since it publishes the editor's model to that state; the destructor
 * withdraws it again.
 */
#include "designer/designer_window.h"

#include "calc/matlist/form4.h"
#include "calc/model_file/model_reader.h"
#include "calc/product/system_config.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "platform/dataset/data_set.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_face.h"
#include "designer/designer_seams.h"
#include "editor/core/offscreen_view.h"
#include "editor/draw/zk_colors.h"
#include "foundation/lang/translation.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/message_dialog.h"

#include <QPainter>
#include <QScopeGuard>

#include <cmath>

namespace {

// BitBtn2Click leaves this name alone and clears others once the openings are set.
const QString CustomModelName = QStringLiteral("CUSTOM");
constexpr int ResultLevel = 9;
constexpr int ModelTab = -1;

// A length per unit of extent; 0 where the extent is nil or the quotient no number.
double SafeRatio(double Length, double Extent)
{
    if (Extent == 0)
        return 0;
    const double ratio = Length / Extent;
    // A tiny but non-zero extent can still overflow the quotient to infinity, which is also turned
    // into 0.
    return std::isfinite(ratio) ? ratio : 0;
}

int ToPixel(double Coordinate)
{
    // The margin is added after rounding, so it shifts the whole picture by whole pixels and never
    // affects how a coordinate rounds.
    return int(std::nearbyint(Coordinate * DesignerWindow::RedrawZoom)) + DesignerWindow::RedrawMargin;
}

} // namespace

// These two links have working defaults, and the window calls them without a check; ShowPanel and
// AddToOffer may be empty and are tested before each call. The :: is needed because the member of
// the same name would otherwise be found.
DesignerLinks::DesignerLinks()
    : ResetCalcState([] { ::ResetCalcState(); })
    , BuildSystemConfig([](TXMLItem *Config, bool DistinctTypes) { BuildSystemConfigXML(Config, DistinctTypes, 0.0); })
{
}

// Remembers the earlier mode instead of assuming false, so nested scopes work: the inner one puts
// back true, the outer one the original value. A null designer is accepted and makes the scope do
// nothing.
OrderEditScope::OrderEditScope(DesignerWindow *Designer)
    : FDesigner(Designer)
    , FBefore(Designer && Designer->OrderEditMode)
{
    if (FDesigner)
        FDesigner->OrderEditMode = true;
}

OrderEditScope::~OrderEditScope()
{
    if (FDesigner)
        FDesigner->OrderEditMode = FBefore;
}

// Only references are kept, so the face and the calculation state must outlive the window. The
// editor's model is not fetched until FormCreate.
DesignerWindow::DesignerWindow(DesignerFace &Face, CalcState &Calc)
    : FFace(Face)
    , FCalc(Calc)
    , FPicture(PictureSide, PictureSide, QImage::Format_RGB32)
{
    FPicture.fill(Qt::white);
}

DesignerWindow::~DesignerWindow()
{
    // The pointer is cleared only if it is still this window's model; one that was set by someone
    // else in the meantime stays.
    if (FCurrentModel && FCalc.ProductImage == FCurrentModel)
        FCalc.ProductImage = nullptr;
}

CalcPanel &DesignerWindow::Panel() const
{
    return FCalc.Panel();
}

void DesignerWindow::FormCreate(bool VerticalImposts)
{
    FFace.SetVerticalImposts(VerticalImposts);
    FCurrentModel = &FFace.EditorModel();
    FCalc.ProductImage = FCurrentModel;
    FPicture = QImage(PictureSide, PictureSide, QImage::Format_RGB32);
    FPicture.setDotsPerMeterX(3780); // 96 dpi, the classic drawing's font scale
    FPicture.setDotsPerMeterY(3780);
    FPicture.fill(Qt::white);
}

void DesignerWindow::FormActivate()
{
    // The set-up below belongs to the first activation; later ones must not restart the
    // calculation or reset the stage.
    if (FrmActivated)
        return;
    FrmActivated = true;
    FFace.SetPictureMouse(true, false, false);
    // With no model loaded the window opens as an empty graphic editor on the model tab, and
    // nothing is calculated.
    if (!ModelLoad().ModelLoadedFlag) {
        FModelTip = GraphicEditor;
        SetNewConstructor();
        Panel().FilterPExecute();
        RebuildSystemConfig();
        FFace.ShowEditorTab(ModelTab);
        FFace.FocusNewModelButton();
    } else if (FModelTip == GraphicEditor) {
        DesignerStage = StageCalculation;
        SetNewConstructor();
        Panel().FilterPExecute();
        // Passing false keeps the editor's level where it is; only a user's command steps it
        // forward.
        CalcNewModelAExecute(false);
    } else {
        SetOldConstructor();
        SashLinesMode = 1;
        // The stage must be set before CalcConstrAExecute, which would otherwise run the drawing
        // branch and search the openings anew.
        DesignerStage = StageCalculation;
        Panel().FilterPExecute();
        Image1redraw();
        CalcConstrAExecute();
    }
}

void DesignerWindow::FormCloseQuery()
{
    // A classic model shown in the graphic face is first converted back; the calculation is then
    // neither reset nor closed by this call.
    if (FFace.GraphicFaceShown() && FModelTip != GraphicEditor) {
        ConvertToOldDesigner();
        return;
    }
    Links.ResetCalcState();
    ModelLoadState &load = ModelLoad();
    // The flag is false just while CalcOnDestroy runs and true from then on.
    load.CalcClosedByDesigner = false;
    Panel().CalcOnDestroy();
    load.CalcClosedByDesigner = true;
}

void DesignerWindow::SetNewConstructor()
{
    FFace.ShowGraphicFace();
}

void DesignerWindow::SetOldConstructor()
{
    FFace.ShowClassicFace();
}

void DesignerWindow::RebuildSystemConfig()
{
    TZkImage &model = FFace.EditorModel();
    Links.BuildSystemConfig(model.Root()->NamedItem(QStringLiteral("Config")),
                            Panel().State().CheckBoxDistConstrTypes);
}

void DesignerWindow::CalcConstrAExecute()
{
    FFace.HideGlazingBarWarning();
    ClassicDrawingState &drawing = ClassicDrawing();
    // Both display flags are dropped before any redraw that the stages below may cause.
    drawing.ShowGlazingBarSizesOnce = false;
    drawing.ShowAllOpenings = false;
    // Leaving the glazing-bar mode forces the calculation stage, so the switch below goes on to
    // the panel's sheets and not back to the region search.
    if (GlazingBarMode) {
        GlazingBarMode = 0;
        DesignerStage = StageCalculation;
        FFace.HideClassicTools();
        FFace.SetPictureMouse(true, false, false);
        Panel().TabSheet8Show();
    }
    TLineModel &model = FCalc.LineModel;
    switch (DesignerStage) {
    case StageDrawing:
        LineActionCount = 0;
        // The search appends after the existing openings, so the count goes to 0 first to number
        // them from 1 again.
        model.SetCContur(0);
        FindUgolsExecute();
        SashLinesMode = 1;
        // Each opening starts as active fixed glazing, which gives the opening-type editor a
        // defined state to change.
        for (int opening = 1; opening <= model.CContur(); ++opening) {
            model.SetSashCodeByNOS(opening, FixedGlazing);
            model.SetPaneActive(opening, true);
        }
        ShowOpeningTypes();
        Image1redraw();
        break;
    case StageCalculation:
        FFace.SetPictureMouse(true, false, false);
        Panel().TabSheet4Show();
        Panel().TabSheet8Show();
        // The graphic route calls ShowPanel itself in CalcNewModelAExecute, so here it is left to
        // the classic face.
        if (!FFace.GraphicFaceShown() && Links.ShowPanel)
            Links.ShowPanel();
        break;
    default:
        // Stage 2 runs the model's save command, which stores nothing.
        break;
    }
}

void DesignerWindow::CalcNewModelAExecute(bool FromUser)
{
    TZkImage &model = FFace.EditorModel();
    if (FromUser) {
        // Interactive mode lasts only for the level step in this block; the guard switches it off
        // even when SetLevel throws.
        const auto interactiveOff = qScopeGuard([&model] { model.SetInteractive(false); });
        model.SetInteractive(true);
        model.SetLevel(model.Level() + 1);
    }
    if (FModelTip != GraphicEditor) {
        ConvertToOldDesigner();
        return;
    }
    RebuildSystemConfig();
    FFace.ShowEditorTab(0);
    FFace.ShowEditorTab(ResultLevel);
    // The contours are copied unscaled by the next call, so one drawing unit has to equal one unit
    // of the graphic model.
    FCalc.LineModel.SetDrawScale(1.0);
    CopyContoursToRegions();
    // Earlier results belong to the old regions and are dropped before the model sheet is shown.
    FCalc.InvalidateResults();
    Panel().TabSheetModelShow();
    if (Links.ShowPanel)
        Links.ShowPanel();
}

void DesignerWindow::CopyContoursToRegions()
{
    TZkImage &image = FFace.EditorModel();
    TLineModel &model = FCalc.LineModel;
    const TXMLItem *contours = FindItem(image.LevelItem(1), mn::Conturs);
    const int count = contours ? contours->Count() : 0;
    const TXMLItem *params = FindItem(image.LevelItem(0), mn::Params);
    const double yMax = params ? Num(params, mn::YMAX) : 0;
    // Regions count down from 0: three contours give -2 and fill regions 0, -1 and -2. No contour
    // gives 1, so loops from CConturR() to 0 do not run at all.
    model.SetCConturR(1 - count);
    for (int i = 0; i < count; ++i) {
        const TXMLItem *contour = contours->SubItems(i);
        RegionVertices vertices;
        for (int j = 0; j < contour->Count(); ++j) {
            const TXMLItem *vertex = contour->SubItems(j);
            // The vertical axis is turned over about YMAX: with 1500, a vertex at 1100 lands at
            // 400. Without the parameters the maximum is taken as 0.
            vertices.push_back({Num(vertex, mn::X), yMax - Num(vertex, mn::Y), 0, Num(vertex, mn::R)});
        }
        // Closed by the first vertex again; the closing entry has no edge.
        if (!vertices.empty())
            vertices.push_back({vertices.front().X, vertices.front().Y, 0, 0});
        model.Regions(-i) = std::move(vertices);
    }
}

// Returns false only when the user agrees to go on to the calculation; cancelling the question
// returns true like the ordinary way out.
bool DesignerWindow::BitBtn2Click()
{
    if (FModelName != CustomModelName && DesignerStage == StageOpeningsSet) {
        // The model's save command stores nothing, so no save is offered.
        FModelName.clear();
    }
    if (!Recalc().ChangeModelMode && DesignerStage == StageOpeningsSet) {
        if (MessageDlg(TranslateText(QStringLiteral("{Перейти к расчету изделия?}")), TMsgDlgType::mtConfirmation,
                       mbYes | mbCancel) != mrYes)
            return true;
        GoOnToCalculation();
        return false;
    }
    // The product is offered only from the calculation stage, and not while an order is edited,
    // after it has been added already, or in a batch run.
    if (DesignerStage == StageCalculation && !OrderEditMode && !Recalc().AddedToOrder && !Recalc().OrderBatchMode &&
        Links.AddToOffer)
        Links.AddToOffer();
    return true;
}

void DesignerWindow::GoOnToCalculation()
{
    TLineModel &model = FCalc.LineModel;
    DesignerStage = StageCalculation;
    FFace.SetCalcCaption(TranslateText(QStringLiteral("{Расчет}")));
    LineActionCount = 0;
    // The inner regions of the sashes are appended after the openings.
    const int openings = model.CContur();
    // The count of openings is saved before the search, because the search raises CContur to cover
    // the inner regions too.
    model.SetCConturS(openings);
    FindUgolsExecute();
    const int highest = model.CContur();
    // The two ranges are split again here. With 3 openings and 2 inner regions found, highest is
    // 5: CContur returns to 3, CConturS becomes 5, and regions 4 and 5 are marked as glazed.
    model.SetCContur(openings);
    model.SetCConturS(highest);
    MarkNewRegionsGlazed(openings + 1, highest);
    for (int line = 1; line <= model.LineCount(); ++line) {
        const LineRecord &record = model.Lines(line);
        if (!record.nastvor)
            continue;
        // A sash line whose middle lies in an opening divides it, so the opening's own pane is
        // switched off and the inner regions, marked active above, carry the glass.
        const LinePoint middle{(record.X1 + record.X2) / 2, (record.Y1 + record.Y2) / 2};
        for (int opening = 1; opening <= openings; ++opening) {
            if (model.IsPointInContour(opening, middle))
                model.SetPaneActive(opening, false);
        }
    }
    // Runs once panes and regions are settled; the redraw and the calculation after it then see
    // its outcome.
    SetupShtulp();
    Image1redraw();
    CalcConstrAExecute();
}

void DesignerWindow::FindUgolsExecute()
{
    // With an empty slot CContur stays as it is, and GoOnToCalculation then finds no new regions
    // to mark.
    if (ClassicSeams().FindUgols)
        ClassicSeams().FindUgols(FCalc.LineModel);
}

void DesignerWindow::MarkNewRegionsGlazed(int From, int To)
{
    TLineModel &model = FCalc.LineModel;
    // An empty range, with From one above To, changes nothing.
    for (int region = From; region <= To; ++region) {
        model.SetSashCodeByNOS(region, FixedGlazing);
        model.SetPaneActive(region, true);
    }
}

bool DesignerWindow::BitBtn8Click()
{
    // A classic model is converted instead of offered, and the false result tells the caller so.
    if (FModelTip != GraphicEditor) {
        ConvertToOldDesigner();
        return false;
    }
    if (!OrderEditMode && !Recalc().AddedToOrder && !Recalc().OrderBatchMode && !FFace.ModelTabActive() &&
        Links.AddToOffer)
        Links.AddToOffer();
    return true;
}

void DesignerWindow::Label1DblClick(bool FromUser)
{
    // Calls made by the program skip the question and convert at once.
    if (FromUser && MessageDlg(TranslateText(QStringLiteral("{Конвертировать модель?}")), TMsgDlgType::mtWarning,
                               mbOK | mbCancel) != mrOk)
        return;
    if (ClassicSeams().ConvertToNewDesigner)
        ClassicSeams().ConvertToNewDesigner(*this, true);
}

void DesignerWindow::ConvertToOldDesigner()
{
    if (ClassicSeams().ConvertToOldDesigner)
        ClassicSeams().ConvertToOldDesigner(*this);
}

ClassicDrawingParams DesignerWindow::RedrawParams(const QColor &Outline) const
{
    ClassicDrawingParams params;
    // The size comes from the current picture, so the picture has to be created before the
    // parameters are built.
    params.PictureWidth = FPicture.width();
    params.PictureHeight = FPicture.height();
    params.MarginLeft = params.MarginRight = params.MarginTop = params.MarginBottom = 30;
    params.FontSize = 8;
    params.UnitFontSize = 8;
    params.ShowSizes = true;
    params.ShowGlazedOpenings = true;
    params.ShowUnglazedOpenings = false;
    params.ImpostFromSashSizes = false;
    params.OutlineColor = Outline;
    params.DetailColor = QColor(0x80, 0x80, 0x80);
    params.TextUnitDivisor = 1.0;
    params.LabelFontSize = 0;
    params.WideMargins = true;
    return params;
}

void DesignerWindow::DrawClassic(const QColor &Outline)
{
    ClassicDrawing().DesignerRedraw = true;
    if (ClassicSeams().DrawConstruction)
        ClassicSeams().DrawConstruction(FPicture, RedrawParams(Outline));
}

void DesignerWindow::DrawLineModel()
{
    const TLineModel &model = FCalc.LineModel;
    QPainter painter(&FPicture);
    QPen pen(Qt::black, 3);
    painter.setPen(pen);
    const auto line = [&painter](double X1, double Y1, double X2, double Y2) {
        painter.drawLine(ToPixel(X1), ToPixel(Y1), ToPixel(X2), ToPixel(Y2));
    };
    // Lines are drawn from last to first, so where they cross, the lower number lies on top.
    for (int i = model.LineCount(); i >= 1; --i) {
        const LineRecord &record = model.Lines(i);
        pen.setColor(QColor::fromRgb(ColorToAlphaColor(quint32(record.typ))));
        painter.setPen(pen);
        // A curved line is not drawn in this loop, yet it still sets the pen colour, which the
        // bars below may inherit.
        if (record.R == 0)
            line(record.X1, record.Y1, record.X2, record.Y2);
    }
    // The glazing bars keep the colour of the last line drawn.
    pen.setWidth(1);
    painter.setPen(pen);
    for (int i = model.LinedCount(); i >= 1; --i) {
        const GlazingBarLine &bar = model.LINED(i);
        line(bar.x1, bar.y1, bar.x2, bar.y2);
    }
    painter.setPen(QPen(Qt::black, 3));
    const auto &drawElipse = ClassicSeams().DrawElipse;
    for (int region = model.CConturR(); region <= 0; ++region) {
        const RegionVertices &vertices = model.Regions(region);
        for (std::size_t j = 0; j + 1 < vertices.size(); ++j) {
            const RegionVertex &a = vertices[j];
            const RegionVertex &b = vertices[j + 1];
            // The radius of a vertex belongs to the edge that leaves it. DrawElipse goes
            // counter-clockwise from its first point, so for a negative radius the ends are
            // swapped and the radius is passed as positive.
            if (a.R == 0)
                line(a.X, a.Y, b.X, b.Y);
            else if (drawElipse && a.R > 0)
                drawElipse(painter, ToPixel(a.X), ToPixel(a.Y), ToPixel(b.X), ToPixel(b.Y), a.R * RedrawZoom);
            else if (drawElipse)
                drawElipse(painter, ToPixel(b.X), ToPixel(b.Y), ToPixel(a.X), ToPixel(a.Y), -a.R * RedrawZoom);
        }
    }
}

void DesignerWindow::StartManualGlazingBars(const QString &Name, double Width, double Torc)
{
    DesignerStage = StageDrawing;
    FFace.ShowClassicTools();
    FFace.SetPictureMouse(true, true, true);
    // The mode is set before the redraw, which reads it, and lasts until CalcConstrAExecute ends
    // it.
    GlazingBarMode = 1;
    GlazingBarName = Name;
    GlazingBarWidth = Width;
    GlazingBarTorc = Torc;
    FFace.ShowGlazingBarWarning();
    ClassicDrawing().ShowGlazingBarSizesOnce = true;
    Image1redraw();
}

void DesignerWindow::Image1redraw()
{
    // Whatever fails, the picture shows what was drawn so far.
    const auto show = qScopeGuard([this] { FFace.PictureChanged(); });
    // CalcConstrAExecute clears this flag, so each redraw raises it again for as long as the bar
    // mode lasts.
    if (GlazingBarMode)
        ClassicDrawing().ShowGlazingBarSizesOnce = true;
    // Starts from a fresh square each time, because the classic drawing may have resized the
    // bitmap.
    FPicture = QImage(PictureSide, PictureSide, QImage::Format_RGB32);
    FPicture.fill(Qt::white);
    DrawLineModel();
    const QSize area = FFace.PictureArea();
    // Centres the bitmap in the control: an area 800 wide and a picture 600 wide give 100. The
    // offset turns negative when the picture is the larger.
    PictureOffsetX = (area.width() - FPicture.width()) / 2;
    PictureOffsetY = (area.height() - FPicture.height()) / 2;
    Panel().FilterPExecute();
    Panel().ApplyExecute();
    DrawClassic(Qt::black);
}

bool DesignerWindow::AskSegmentLength(int Reserved, int Total, int Minimum, int Preset, bool FirstPoint)
{
    Q_UNUSED(Reserved)
    Panel().FilterPExecute();
    Panel().ApplyExecute();
    // The construction is drawn in grey first so that the red dimension of the asked segment
    // stands out; black returns after the dialog.
    DrawClassic(QColor(0x80, 0x80, 0x80));
    const LinePoint measured = FirstPoint ? CandidateStart : CandidateEnd;

    TLineModel &model = FCalc.LineModel;
    DataSet *lines = model.DesignLines();
    const auto field = [lines](const char *Name) {
        // Without a dataset every field reads as 0, and SafeRatio then yields 0 for both ratios.
        return lines ? lines->FieldByName(QString::fromLatin1(Name))->AsFloat() : 0.0;
    };
    const double x1 = field("X1"), y1 = field("Y1"), x2 = field("X2"), y2 = field("Y2");
    const double radius = field("R"), length = field("LL");
    const double unitK = model.DrawScale();
    const ClassicDrawingState &drawing = ClassicDrawing();
    const LinePoint middle{(x1 + x2) / 2, (y1 + y2) / 2};
    const CalcPanelState &offsets = Panel().State();
    double distance = 0;
    // On the edge of region 1 the dimension needs no extra distance. Elsewhere it is moved clear
    // of the profile: a bead of 40, DrawZoom 0.3 and scale 3 give (40 + 20) * 0.3 / 3 = 6 pixels.
    if (!model.PointOnRegionEdge(1, middle)) {
        const double bead = model.PointOnOpeningEdge(middle) ? offsets.otshtvni : offsets.otshig;
        distance = (bead + 20) * drawing.DrawZoom / unitK;
    }

    DesignerSeams &seams = ClassicSeams();
    {
        // The block ends the painter's life before DrawClassic below works on the same image,
        // which the drawing may resize.
        QPainter painter(&FPicture);
        QFont font = painter.font();
        font.setPointSize(8);
        painter.setFont(font);
        const QColor red(0xFF, 0, 0);
        // A curved segment also gets its chord, since the dimension measures the straight distance
        // between the ends.
        if (radius != 0) {
            painter.setPen(QPen(red, 1));
            const auto pixel = [&drawing](double C, int Origin) {
                return int(std::nearbyint(C * drawing.DrawZoom)) + Origin;
            };
            painter.drawLine(pixel(x1, drawing.DrawOriginX), pixel(y1, drawing.DrawOriginY),
                             pixel(x2, drawing.DrawOriginX), pixel(y2, drawing.DrawOriginY));
        }
        if (seams.DrawDimensionLine) {
            DimensionLineParams dimension;
            dimension.FontSize = 8;
            dimension.Colour = red;
            dimension.X1 = x1;
            dimension.Y1 = y1;
            dimension.X2 = measured.X;
            dimension.Y2 = measured.Y;
            dimension.Value = -1;
            dimension.Offset = distance + painter.fontMetrics().height() / 2 + 3;
            dimension.SkipShared = true;
            dimension.DrawLines = true;
            dimension.RecordLabel = false;
            dimension.PartNumber = 1;
            seams.DrawDimensionLine(painter, dimension);
        }
    }
    // Shown before the dialog opens, so the user sees which segment is meant.
    FFace.PictureChanged();

    SegmentSizeRequest request;
    request.Total = Total;
    request.Minimum = Minimum;
    // For extents of 300 and 400 units, a length of 1500 and scale 3, the ratios are 500 / 300 =
    // 1.67 and 500 / 400 = 1.25. A vertical segment has no X extent and gets 0.
    request.RatioX = SafeRatio(length / unitK, std::abs(x1 - x2));
    request.RatioY = SafeRatio(length / unitK, std::abs(y1 - y2));
    request.SpinMaximum = Total + 1;
    request.SpinMinimum = Minimum;
    // The proposal is a share of the total: 1000 with divisor 2 gives 501, under a maximum of
    // 1001. Another divisor holds for one prompt only, as it returns to 2 here, and a positive
    // Preset replaces the result.
    request.SpinValue = Total / SizeDivisor + 1;
    SizeDivisor = 2;
    if (Preset > 0)
        request.SpinValue = Preset;
    request.Caption = TranslateText(QStringLiteral("{Длина всего отрезка} ")) + QString::number(Total + 1);
    EnteredLength = Total;
    SegmentSizeAnswer answer;
    if (seams.EnterSZ) {
        answer = seams.EnterSZ(request);
        // The value is taken over even if the dialog was cancelled, so callers must look at the
        // returned flag before using EnteredLength.
        EnteredLength = answer.Value;
    }
    DrawClassic(Qt::black);
    FFace.PictureChanged();
    return answer.Accepted;
}

int DesignerWindow::SpinValue(const QString &Name) const
{
    return FFace.ShapeSpin(Name);
}

bool DesignerWindow::Checked(const QString &Name) const
{
    return FFace.ShapeChecked(Name);
}

TZkImage *DesignerWindow::DesignerModel() const
{
    return &FFace.EditorModel();
}

void DesignerWindow::SetSpinValue(const QString &Name, int Value)
{
    FFace.SetShapeSpin(Name, Value);
}

void DesignerWindow::SetChecked(const QString &Name, bool Value)
{
    FFace.SetShapeChecked(Name, Value);
}

void DesignerWindow::ResetDrawingSize()
{
    const QSize area = FFace.PictureArea();
    // An empty control, as before the form is laid out, keeps the present picture instead of
    // creating a null image.
    if (area.isEmpty())
        return;
    FPicture = QImage(area, QImage::Format_RGB32);
    FPicture.fill(Qt::white);
}

void DesignerWindow::ShowModal()
{
    FFace.ShowModal();
}

void DesignerWindow::SetShapeSize(int Height, int Width)
{
    // Height comes first, in the parameters as in the spin edits.
    FFace.SetShapeSpin(QStringLiteral("RSpinEdit1"), Height);
    FFace.SetShapeSpin(QStringLiteral("RSpinEdit2"), Width);
}

int DesignerWindow::ReportDrawingCount() const
{
    if (FModelTip != GraphicEditor)
        return 1;
    const TXMLItem *frames = FindItem(FFace.EditorModel().LevelItem(0), mn::Conturs);
    const int count = frames ? frames->Count() : 0;
    // Several frames give one drawing of the whole plus one for each: three frames make four. A
    // single frame needs only the whole.
    return count > 1 ? count + 1 : 1;
}

QImage DesignerWindow::ReportDrawing(int Index) const
{
    const int frame = Index - 2;
    // Index 0 is the whole construction and 2 onwards the single frames, so with three frames 0,
    // 2, 3 and 4 are valid and map to -1, 0, 1 and 2. Index 1 and anything outside give a null
    // image.
    if (Index < 0 || Index == 1 || Index > ReportDrawingCount())
        return QImage();
    if (FModelTip != GraphicEditor)
        return FPicture;
    TZkImage &model = FFace.EditorModel();
    // Big enough for its sizes to read on a printed page.
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Without a view the page stays white, but it is still a valid image.
    if (ZkImageView *view = model.View())
        view->GetModelDraw(model, picture, 9, 30, 30, 18, 14, 0, Index == 0 ? -1 : frame, false, false, false,
                           false);
    return picture;
}

std::unique_ptr<ZkImageView> DesignerWindow::NewOffscreenView() const
{
    // The size of the editor's drawing in its window.
    return std::make_unique<OffscreenView>(QSize(1000, 640));
}

void DesignerWindow::ClearLabel1()
{
    FFace.SetSizeCaption(QString());
}

void DesignerWindow::SetDrawingScale(double Scale)
{
    // Kept in the program-wide drawing state and not in this window, so it applies to whatever
    // reads that state next.
    ClassicDrawing().PictureScale = Scale;
}

void DesignerWindow::SetDrawingMargins(int MarginX, int MarginY)
{
    FOfferMargins = QSize(MarginX, MarginY);
}

void DesignerWindow::SetEnlargedFont(bool On)
{
    ClassicDrawing().EnlargedFont = On;
}

void DesignerWindow::DrawConstruction(QPaintDevice &Canvas, int Width, int Height, int FontSize)
{
    const auto &draw = ClassicSeams().DrawConstruction;
    // A graphic model, or an empty slot, leaves the canvas untouched.
    if (!draw || FModelTip == GraphicEditor)
        return;
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    ClassicDrawingParams params;
    params.PictureWidth = Width;
    params.PictureHeight = Height;
    params.MarginLeft = params.MarginRight = FOfferMargins.width();
    params.MarginTop = params.MarginBottom = FOfferMargins.height();
    params.FontSize = FontSize;
    // The seam draws on an image, not on a paint device, so the result is made apart and copied
    // over; the window's own picture is not touched.
    draw(image, params);
    QPainter painter(&Canvas);
    painter.drawImage(0, 0, image);
}

void DesignerWindow::ShowLevelTab(int Level)
{
    FFace.ShowEditorTab(Level);
}

void DesignerWindow::BringToFront()
{
    FFace.BringToFront();
}

bool DesignerWindow::ShowRasbIn()
{
    const auto &show = ClassicSeams().ShowRasbIn;
    // An empty slot reads the same as a dialog that was not closed with OK.
    return show && show(FRasbIn);
}

void DesignerWindow::ShowOpeningTypes()
{
    DesignerSeams &seams = ClassicSeams();
    // The region search leaves the edited opening at 1, so it is put to 0 before the editor runs.
    if (seams.SetEditedOpening)
        seams.SetEditedOpening(0);
    if (seams.ShowOpeningTypes)
        seams.ShowOpeningTypes(*this);
}

void DesignerWindow::SetupShtulp()
{
    if (ClassicSeams().SetupShtulp)
        ClassicSeams().SetupShtulp(*this);
}

void DesignerWindow::ShowPicture()
{
    FFace.PictureChanged();
}

void DesignerWindow::AddImpExecute()
{
    if (ClassicSeams().AddImp)
        ClassicSeams().AddImp(*this);
}

void DesignerWindow::RisovSost(QImage &Picture, int RegionCount, const QList<int> &Marked)
{
    if (ClassicSeams().RisovSost)
        ClassicSeams().RisovSost(Picture, RegionCount, Marked);
}

void DesignerWindow::Movef(int Tool, double X, double Y)
{
    if (ClassicSeams().Movef)
        ClassicSeams().Movef(*this, Tool, X, Y);
}

void DesignerWindow::ShowModelPage()
{
    FFace.ShowEditorTab(ModelTab);
}
