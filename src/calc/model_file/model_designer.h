#pragma once

#include "model/zk_image.h"

#include <QSize>
#include <QString>

class QPaintDevice;

// The designer window as the model document sees it: its designer mode, the
// classic drawing, the shape dialog the classic model was made from and the
// graphic editor's model. The designer window implements it; tests implement
// it over values of their own.
class ModelDesigner {
public:
    virtual ~ModelDesigner() = default;
    // The designer mode of the current construction: 0 rectangle, 2 polygon,
    // 3 balcony block, 4 arched, 6 circle, 7 graphic editor.
    virtual int ModelTip() const = 0;
    virtual QString ModelName() const = 0;
    // The size in pixels of the classic drawing's bitmap (Image1).
    virtual QSize DrawingSize() const = 0;
    // The value of the shape dialog's spin edit of that name (RSpinEdit1,
    // MSpinEdit9, _1SP3, ...).
    virtual int SpinValue(const QString &Name) const = 0;
    // The state of the shape dialog's radio button or check box of that name.
    virtual bool Checked(const QString &Name) const = 0;
    // The graphic editor's model; null when the window holds none.
    virtual TZkImage *DesignerModel() const = 0;

    // --- what the model reader and the new-construction set-up set ---------
    virtual void SetModelTip(int Tip) = 0;
    virtual void SetModelName(const QString &Name) = 0;
    virtual void SetSpinValue(const QString &Name, int Value) = 0;
    virtual void SetChecked(const QString &Name, bool Value) = 0;
    // The window's construction flag, read by its mouse handling.
    virtual void SetConstructionFlag(int Value) = 0;
    // The drawing bitmap takes the size of its image control.
    virtual void ResetDrawingSize() = 0;
    virtual void ConvertToOldDesigner() = 0;
    virtual void ShowModal() = 0;
    // Marks the window as not activated yet, and runs its activation handler.
    virtual void ClearActivated() = 0;
    virtual void FormActivate() = 0;

    // --- the recalculation of a stored construction ------------------------
    // The shape dialog's overall height and width, in mm.
    virtual void SetShapeSize(int Height, int Width) = 0;
    // Empties Label1, the size caption.
    virtual void ClearLabel1() = 0;
    // The convert command (a double click on Label1): the model goes from the
    // classic builder to the graphic editor or back.
    virtual void Label1DblClick() = 0;

    // --- the commercial offer's picture: the classic drawing ----------------
    // The scale of the classic drawing and its two margins, in pixels.
    virtual void SetDrawingScale(double Scale) = 0;
    virtual void SetDrawingMargins(int MarginX, int MarginY) = 0;
    // The enlarged font of the classic drawing's texts.
    virtual void SetEnlargedFont(bool On) = 0;
    // Draws the line model of the construction onto Canvas, Width × Height
    // pixels, its texts in FontSize.
    virtual void DrawConstruction(QPaintDevice &Canvas, int Width, int Height, int FontSize) = 0;

    // --- accessory lines -----------------------------------------------------
    // Makes the control form's tab of that level current (1 "{Импост}", 9
    // "{Итог}") and applies it: the model goes to that level.
    virtual void ShowLevelTab(int Level)
    {
        if (TZkImage *model = DesignerModel())
            model->SetLevel(Level);
    }
    // Brings the designer window to the front.
    virtual void BringToFront() {}
};
