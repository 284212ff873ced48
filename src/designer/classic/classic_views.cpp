// The designer window's element views and its hinge check.

#include "calc/state/calc_state.h"
#include "designer/classic/position_check.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_face.h"
#include "designer/designer_seams.h"
#include "designer/designer_window.h"

#include <QScopeGuard>

void DesignerWindow::DrawView(bool ShowElements)
{
    // The redraw's picture in grey, the sizes and openings only with the elements.
    ClassicDrawingParams params = RedrawParams(QColor(0x80, 0x80, 0x80));
    params.ShowSizes = ShowElements;
    params.ShowGlazedOpenings = ShowElements;
    params.ShowUnglazedOpenings = ShowElements;
    params.Reserved = ShowElements;
    // Without an installed routine the picture keeps its content, yet the face is still notified.
    if (ClassicSeams().DrawConstruction)
        ClassicSeams().DrawConstruction(FPicture, params);
    FFace.PictureChanged();
}

// Recalculates with the material lists skipped, then draws with Switch on. The inner block clears
// the skip flag before the drawing starts. Both guards also work when an exception leaves the
// scope, and they set false rather than the earlier value.
void DesignerWindow::ShowCalculatedView(bool &Switch)
{
    {
        bool &skipMaterialLists = FCalc.VirtualConstruction;
        const auto clear = qScopeGuard([&skipMaterialLists] { skipMaterialLists = false; });
        skipMaterialLists = true;
        // Old results are dropped before PrizeCC is called, if it is linked at all.
        FCalc.InvalidateResults();
        if (Links.PrizeCC)
            Links.PrizeCC();
    }
    const auto clear = qScopeGuard([&Switch] { Switch = false; });
    Switch = true;
    DrawView(true);
}

void DesignerWindow::ShowInnersAExecute()
{
    if (DesignerStage != StageCalculation)
        return;
    ClassicDrawingState &drawing = ClassicDrawing();
    const auto clear = qScopeGuard([&drawing] { drawing.ShowGlazingBarSizesOnce = false; });
    drawing.ShowGlazingBarSizesOnce = true;
    // DrawDimensionLine records size hotspots only while this is set; the guard above does not
    // reset it.
    drawing.DesignerRedraw = true;
    DrawView(false);
}

void DesignerWindow::ShowPanesAExecute()
{
    if (DesignerStage != StageCalculation)
        return;
    // The flag is passed by reference, so it is on only while the view is drawn.
    ShowCalculatedView(ClassicDrawing().ShowAllOpenings);
}

void DesignerWindow::ShowSashAExecute()
{
    if (DesignerStage != StageCalculation)
        return;
    ShowCalculatedView(ClassicDrawing().ShowSashOpeningSizes);
}

void DesignerWindow::ShowUgolsAExecute()
{
    if (DesignerStage != StageCalculation)
        return;
    ShowCalculatedView(ClassicDrawing().ShowAngles);
}

// The leading :: selects the free function; the plain name would find this member, which takes no
// arguments.
void DesignerWindow::CheckPOS() const
{
    ::CheckPOS(FCalc.LineModel, FModelTip);
}
