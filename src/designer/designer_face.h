#pragma once

#include <QSize>
#include <QString>
#include <QtCore/qnamespace.h>

class TZkImage;

// What the designer window's logic asks of its form: the two faces, the
// graphic editor's control form docked in it, the classic picture and the
// few controls the commands change. The form implements it; tests implement
// it over values of their own.
class DesignerFace {
public:
    virtual ~DesignerFace() = default;

    // The control form's construction.
    virtual TZkImage &EditorModel() const = 0;
    // Sets the control form's choice of solid vertical imposts for new models.
    virtual void SetVerticalImposts(bool On) = 0;

    // Graphic-editor face: the classic panels hidden, the bottom strip shown,
    // the control form docked over the window with the library's data source,
    // the strip's calculate button and the mouse wheel.
    virtual void ShowGraphicFace() = 0;
    // Classic face: the classic panels shown, the strip hidden, the control
    // form taken out and hidden, the wheel back to the window.
    virtual void ShowClassicFace() = 0;
    // The bottom strip of the graphic editor is visible.
    virtual bool GraphicFaceShown() const = 0;
    // Makes the control form's tab of that level current (-1 the model tab)
    // and builds it as a program switch does.
    virtual void ShowEditorTab(int Level) = 0;
    virtual bool ModelTabActive() const = 0;
    // The model tab's rectangle command becomes the active control.
    virtual void FocusNewModelButton() = 0;

    // --- the classic face's controls ------------------------------------------
    virtual void SetCalcCaption(const QString &Caption) = 0; // BitBtn1
    virtual void HideGlazingBarWarning() = 0;                // SPanel
    virtual void HideClassicTools() = 0;                     // SpeedButton1..4 and 6
    virtual void ShowGlazingBarWarning() {}
    virtual void ShowClassicTools() {}
    // Which of the classic mouse handlers the picture calls.
    virtual void SetPictureMouse(bool Down, bool Up, bool Move) = 0;
    // The size of the picture control the bitmap is centred in.
    virtual QSize PictureArea() const = 0;
    // The picture bitmap changed: show it.
    virtual void PictureChanged() = 0;
    virtual void SetSizeCaption(const QString &Text) = 0; // Label1

    // --- the classic builder's controls ----------------------------------------
    // CheckBoxNSH: lines are placed without asking their sizes.
    virtual bool NoSizePrompt() const { return false; }
    // SCheckBox: glazing-bar positions count from the glass unit.
    virtual bool SizesByGlassUnit() const { return true; }
    virtual void SetWindowCaption(const QString &) {}
    // The objectName of the control form's current page.
    virtual QString EditorPageName() const { return {}; }
    // The control form's own key handler; true when it took the key.
    virtual bool EditorKeyDown(int, Qt::KeyboardModifiers) { return false; }

    // --- the new-construction dialog's values -----------------------------------
    virtual int ShapeSpin(const QString &Name) const = 0;
    virtual void SetShapeSpin(const QString &Name, int Value) = 0;
    virtual bool ShapeChecked(const QString &Name) const = 0;
    virtual void SetShapeChecked(const QString &Name, bool Value) = 0;

    // --- the window ------------------------------------------------------------
    virtual void ShowModal() = 0;
    virtual void BringToFront() = 0;
};
