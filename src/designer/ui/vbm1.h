#pragma once

#include "designer/designer_face.h"
#include "designer/designer_window.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TZkImageControlF;

// The picture of the classic drawing: the bitmap centred, its mouse events
// handed to the classic builder while the window lets them through.
class DesignerPicture;

// The designer window "{Конструктор}": the graphic editor's control form
// docked over it with a bottom strip, or the classic builder's picture with
// its tool bar and command column. Its rules are DesignerWindow's.
class TForm1 : public QDialog, public DesignerFace {
    Q_OBJECT
public:
    // VerticalImposts: new models get solid vertical imposts (the global
    // configuration's "FIV").
    TForm1(CalcState &Calc, bool VerticalImposts, QWidget *Parent = nullptr);
    ~TForm1() override;

    DesignerWindow &Logic() { return *FLogic; }
    // The graphic editor's control form, made with the window, freed with it.
    TZkImageControlF &ZkImageControlF() const { return *FControl; }

    // Classic tool bar.
    QFrame *Panel1;
    QCheckBox *CheckBoxNSH;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButtonD;
    QToolButton *SpeedButton6;
    QToolButton *SpeedButton4;
    QMenu *PopupMenu1;
    // Classic command column.
    QFrame *Panel3;
    QFrame *Panel6;
    QLabel *Image2;
    QPushButton *BitBtn4;
    QPushButton *BitBtn9;
    QPushButton *BitBtn6;
    QPushButton *BitBtn5;
    QFrame *Panel7;
    QLabel *Label1;
    QFrame *Panel4;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    // The picture.
    QFrame *Panel8;
    QFrame *SPanel;
    QLabel *SNamePanel;
    QCheckBox *SCheckBox;
    DesignerPicture *Image1;
    // The graphic editor's strip.
    QFrame *PanelNewCalc;
    QLabel *Label6;
    QFrame *Panel17;
    QPushButton *BitBtnDrawing;
    QPushButton *BitBtnPanes;
    QPushButton *BitBtnCalc;
    QPushButton *BitBtn8;

    QList<QAction *> ActionList1;
    QList<QAction *> ActionList2;
    // The action of that name, of either list.
    QAction *Action(const QString &Name) const;

    // DesignerFace
    TZkImage &EditorModel() const override;
    void SetVerticalImposts(bool On) override;
    void ShowGraphicFace() override;
    void ShowClassicFace() override;
    bool GraphicFaceShown() const override;
    void ShowEditorTab(int Level) override;
    bool ModelTabActive() const override;
    void FocusNewModelButton() override;
    void SetCalcCaption(const QString &Caption) override;
    void HideGlazingBarWarning() override;
    void HideClassicTools() override;
    void ShowGlazingBarWarning() override;
    void ShowClassicTools() override;
    void SetPictureMouse(bool Down, bool Up, bool Move) override;
    QSize PictureArea() const override;
    void PictureChanged() override;
    void SetSizeCaption(const QString &Text) override;
    bool NoSizePrompt() const override;
    bool SizesByGlassUnit() const override;
    void SetWindowCaption(const QString &Text) override;
    QString EditorPageName() const override;
    bool EditorKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;
    // Opens the address in Label6's hint.
    void Label6Click();
    int ShapeSpin(const QString &Name) const override;
    void SetShapeSpin(const QString &Name, int Value) override;
    bool ShapeChecked(const QString &Name) const override;
    void SetShapeChecked(const QString &Name, bool Value) override;
    void ShowModal() override;
    void BringToFront() override;

    // The close query runs before the window closes; a refusal keeps it open.
    void done(int Result) override;
    // Escape is the classic close button; the graphic editor keeps it.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildToolBar();
    void BuildCommandColumn();
    void BuildPicture();
    void BuildStrip();
    void BuildActions();
    QAction *AddAction(QList<QAction *> &List, const char *Name, const QString &Caption);
    // A classic tool by its action's name.
    void RunTool(const QString &Name);
    // Runs a command; a refusal shows its message.
    void Run(const std::function<void()> &Command);

    std::unique_ptr<TZkImageControlF> FControl;
    std::unique_ptr<DesignerWindow> FLogic;
    QVBoxLayout *FLayout = nullptr;
    QWidget *FClassicBody = nullptr;
    bool FDocked = false;
};

extern TForm1 *Form1;
