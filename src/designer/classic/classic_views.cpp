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
    const QColor grey(0x80, 0x80, 0x80);
    ClassicDrawingParams params;
    params.PictureWidth = FPicture.width();
    params.PictureHeight = FPicture.height();
    params.MarginLeft = params.MarginRight = params.MarginTop = params.MarginBottom = 30;
    params.FontSize = 8;
    params.UnitFontSize = 8;
    params.ShowSizes = ShowElements;
    params.ShowGlazedOpenings = ShowElements;
    params.ShowUnglazedOpenings = ShowElements;
    params.Reserved = ShowElements;
    params.ImpostFromSashSizes = false;
    params.OutlineColor = grey;
    params.DetailColor = grey;
    params.TextUnitDivisor = 1.0;
    params.LabelFontSize = 0;
    params.WideMargins = true;
    if (ClassicSeams().DrawConstruction)
        ClassicSeams().DrawConstruction(FPicture, params);
    FFace.PictureChanged();
}

void DesignerWindow::ShowCalculatedView(bool &Switch)
{
    {
        bool &skipMaterialLists = FCalc.VirtualConstruction;
        const auto clear = qScopeGuard([&skipMaterialLists] { skipMaterialLists = false; });
        skipMaterialLists = true;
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
    drawing.DesignerRedraw = true;
    DrawView(false);
}

void DesignerWindow::ShowPanesAExecute()
{
    if (DesignerStage != StageCalculation)
        return;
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

void DesignerWindow::CheckPOS() const
{
    ::CheckPOS(FCalc.LineModel, FModelTip);
}
