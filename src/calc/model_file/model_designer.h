#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class TZkImage;

// classic profiles: one glazing-bar type of the split dialog's list.
struct GlazingBarInfo {
    double W = 0;
    int ZTYPE = 0;
    double KREST = 0;
    double TORC = 0;
    bool DUPLEX = false;
    double DUPLEXKREST = 0;
    double DUPLEXTORC = 0;
};

// classic profiles: the glazing-bar split dialog's list (ComboBox1) with the
// values of each entry (infoin, aligned with the entries).
struct GlazingBarChoice {
    QStringList Items;
    int ItemIndex = -1;
    std::vector<GlazingBarInfo> infoin;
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

    // --- classic profiles ----------------------------------------------------
    // Draws the glass regions 1..RegionCount with their sashes and opening
    // marks onto Picture (TForm2.RisovSost), marked regions as marked.
    virtual void RisovSost(QImage &Picture, int RegionCount) = 0;
    // The glazing-bar split dialog's list (RasbIn).
    virtual GlazingBarChoice &RasbIn() = 0;
};
