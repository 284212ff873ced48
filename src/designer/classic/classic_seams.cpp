/*
 * Connects the designer window to the classic routines by filling its set of callbacks. The
 * drawing handlers build a short-lived context from the program's drawing state and line model on
 * each call, so they work on the state of that moment. Mouse, key and tool events go to one shared
 * builder, which the handlers hold by reference. InstallClassicSeams is the entry point; it also
 * sets the report drawing hook, which lives outside the seams structure.
 */
#include "designer/classic/classic_seams.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_arcs.h"
#include "designer/classic/classic_builder.h"
#include "designer/classic/classic_drawing.h"
#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/classic_regions.h"
#include "designer/classic/dimension_line.h"
#include "designer/classic/opening_types.h"
#include "designer/classic/report_drawings.h"
#include "calc/stages/report_drawing_hook.h"
#include "designer/designer_seams.h"
#include "editor/draw/painter_canvas.h"

#include <QImage>
#include <QPainter>

namespace {

// The dimension goes onto a clear layer of the device's size, which is then
// laid over the painter's device: the painter keeps its own state, and then
// takes the pen and font the dimension leaves.
void DrawDimensionLineOn(QPainter &Painter, const DimensionLineParams &Params)
{
    // Without a device, or when no canvas opens below, the function returns early and the
    // painter's pen and font stay as they were.
    const QPaintDevice *device = Painter.device();
    if (!device)
        return;
    QImage layer(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends the canvas before the layer is read for the copy.
        const std::unique_ptr<PainterCanvas> canvas = PainterCanvas::Open(&layer, ZkCanvas::Kind::VCL);
        if (!canvas)
            return;
        ClassicDrawingContext context{ClassicDrawing(), &Calc().LineModel};
        DrawDimensionLine(context, *canvas, Params);
    }
    Painter.save();
    // The layer is in device pixels, so it is laid down without a transform; restore then brings
    // the painter's own back. Pen and font are set after restore, which would otherwise undo them.
    Painter.resetTransform();
    Painter.drawImage(QPoint(0, 0), layer);
    Painter.restore();
    Painter.setPen(QPen(Params.Colour, 1, Qt::SolidLine));
    QFont font = Painter.font();
    // Only the magnitude of the size counts, and 0 becomes 1 because QFont needs a point size
    // above 0: -8 gives 8.
    font.setPointSize(std::abs(Params.FontSize) > 0 ? std::abs(Params.FontSize) : 1);
    font.setBold(false);
    Painter.setFont(font);
}

// The designer window's mouse, keys and tools go to the program's builder.
void InstallBuilderSeams(DesignerSeams &Seams)
{
    ClassicBuilder &builder = ProgramClassicBuilder();
    Seams.Image1MouseDown = [&builder](DesignerWindow &Window, const ClassicMouseEvent &Event) {
        builder.Image1MouseDown(Window, Event);
    };
    Seams.Image1MouseUp = [&builder](DesignerWindow &Window, const ClassicMouseEvent &Event) {
        builder.Image1MouseUp(Window, Event);
    };
    Seams.FormMouseMove = [&builder](DesignerWindow &Window, const ClassicMouseEvent &Event) {
        builder.FormMouseMove(Window, Event);
    };
    Seams.FormKeyDown = [&builder](DesignerWindow &Window, int Key, Qt::KeyboardModifiers Modifiers) {
        return builder.FormKeyDown(Window, Key, Modifiers);
    };
    Seams.Movef = [&builder](DesignerWindow &Window, int Tool, double X, double Y) {
        // Movef takes no tool argument, so the builder must hold the tool before the call.
        builder.ToolMode = Tool;
        builder.Movef(Window, X, Y);
    };
    Seams.ToolCommand = [&builder](DesignerWindow &Window, const QString &Command) {
        builder.ToolCommand(Window, Command);
    };
    Seams.CandidateLine = [&builder](DesignerWindow &Window) { return &builder.ProgramCandidate(Window); };
    Seams.PaintOverlay = [&builder](QPainter &Painter, QPoint Origin, bool WithCandidate) {
        builder.PaintOverlay(Painter, Origin, WithCandidate);
    };
}

} // namespace

void InstallClassicSeams(DesignerSeams &Seams)
{
    // Seams is held by reference and must outlive this handler. SetEditedOpening is looked up when
    // the handler runs, so its assignment further down is in time.
    Seams.FindUgols = [&Seams](TLineModel &Model) {
        ClassicRegionSearch(Model, ModelFile().Regions).FindUgolsExecute();
        if (Seams.SetEditedOpening)
            Seams.SetEditedOpening(1);
    };
    Seams.DrawConstruction = [](QImage &Image, const ClassicDrawingParams &Params) {
        ClassicDrawingContext context{ClassicDrawing(), &Calc().LineModel};
        DrawConstruction(context, Image, Params);
    };
    Seams.DrawDimensionLine = DrawDimensionLineOn;
    Seams.DrawElipse = DrawElipse;
    RenderClassicReportDrawings() = [] {
        ClassicDrawingContext context{ClassicDrawing(), &Calc().LineModel};
        RenderReportDrawings(context);
    };
    Seams.SetEditedOpening = [](int Opening) { OpeningTypes().EditedOpening = Opening; };
    Seams.RisovSost = [](QImage &Picture, int RegionCount, const QList<int> &Marked) {
        OpeningTypesState &state = OpeningTypes();
        TLineModel &model = Calc().LineModel;
        // Clearing comes first so that it cannot undo the marks of this call; an empty list adds
        // none.
        state.ClearVidil(model);
        for (int region : Marked)
            state.SetSelected(region, true);
        RisovSost(model, state, Picture, RegionCount);
    };
    InstallBuilderSeams(Seams);
}
