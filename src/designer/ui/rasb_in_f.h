#pragma once

#include <QDialog>

#include <functional>

class DesignerWindow;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct RasbInValues;

// The glass division dialog "{Параметры разбивки}": the glazing-bar
// material, the bar counts across and down and the glass unit whose size is
// the reference; or the manual division, which takes the user back to the
// drawing with the glazing-bar tools.
class TRasbIn : public QDialog {
    Q_OBJECT
public:
    explicit TRasbIn(DesignerWindow &Designer, QWidget *Parent = nullptr);
    ~TRasbIn() override;

    // Shows the dialog over Values and writes the choice back; true when it
    // closed with OK.
    bool Execute(RasbInValues &Values);

    // The calculation panel, shown modally, is closed with OK.
    std::function<void()> ClosePanel;
    // F1 shows the dialog's help topic through this hook.
    std::function<void(int Topic)> HelpHook;

    QComboBox *ComboBox1;
    QSpinBox *SpinEdit1;
    QSpinBox *SpinEdit2;
    QLabel *Label4;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;

    void BitBtn1Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;

private:
    DesignerWindow &FDesigner;
};

extern TRasbIn *RasbIn;
