#pragma once

#include "model/zk_image.h"
#include "model/zk_image_view.h"


#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPaintDevice;

// classic regions: one glazing-bar type of the glass-division dialog (infoin).
struct GlazingBarTypeInfo {
    double W = 0;
    int ZTYPE = 0;
    double KREST = 0;
    double TORC = 0;
    bool DUPLEX = false;
    double DUPLEXKREST = 0;
    double DUPLEXTORC = 0;
};

// classic regions: what the glass-division dialog RasbIn holds.
struct RasbInValues {
    QStringList Items;                      // ComboBox1, the glazing-bar types
    int ItemIndex = -1;                     // the chosen entry
    std::vector<GlazingBarTypeInfo> infoin; // one record an entry of Items
    int Horizontal = 0;                     // SpinEdit1 "{По горизонтали}"
    int Vertical = 0;                       // SpinEdit2 "{По вертикали}"
    bool ReferenceFixed = true;             // RadioButton2 "{глухого (макс.)}", else RadioButton3
};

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
    // A view that draws the graphic model off screen as the window's drawing
    // would, so that a level changed while no window shows it still gets
    // its size items; null when the designer draws nothing.
    virtual std::unique_ptr<ZkImageView> NewOffscreenView() const { return nullptr; }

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

    // --- classic regions ----------------------------------------------------
    // The glass-division dialog RasbIn and its modal run: true when it closed
    // with OK (a count set); Cancel also after "{Ручная разбивка}".
    virtual RasbInValues &RasbIn() = 0;
    virtual bool ShowRasbIn() = 0;
    // The opening-types dialog Form2: its current opening back to 0, shown
    // modally.
    virtual void ShowOpeningTypes() = 0;
    // The window's shtulp set-up, which applies the panel's selections.
    virtual void SetupShtulp() = 0;
    // Redraws the classic construction on the window's own image.
    virtual void Image1redraw() = 0;
    // Draws the glass regions 1..RegionCount of the classic construction with
    // their sashes and opening marks onto Picture, the Marked ones marked.
    virtual void RisovSost(QImage &Picture, int RegionCount, const QList<int> &Marked) = 0;
    // The picture of the window's drawing component.
    virtual QImage DrawingPicture() const = 0;
    // The classic builder's candidate line of that tool (1 horizontal, 2
    // vertical, 3 free line) through (X / 3, Y / 3) drawing units, as program
    // code places imposts.
    virtual void Movef(int /*Tool*/, double /*X*/, double /*Y*/) {}

    // --- adding to the order ------------------------------------------------
    // The editor's control form shows its model page, as a change of page does.
    virtual void ShowModelPage() {}
};
