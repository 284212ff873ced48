/*
 * Declares the modal dialog in which the shape and overall sizes of a new construction are
 * entered, with the shapes on separate tabs. Outside code can work through MainSizeDialog, asking
 * for values by widget name and for the active tab as a number, without knowing the widgets.
 * QDialog has to stay the first base because moc expects the QObject branch first.
 */
#pragma once

#include "editor/core/main_size_dialog.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QWidget;

// The new-construction dialog "{Создание конструкции}": the shape's tab, its
// sizes and a live sketch. The dialog keeps its values between showings; the
// classic model reads and writes its spin edits by name as the store of the
// construction's overall sizes.
class TMainSizeFrm : public QDialog, public MainSizeDialog {
    Q_OBJECT
public:
    explicit TMainSizeFrm(QWidget *Parent = nullptr);
    ~TMainSizeFrm() override;

    // MainSizeDialog
    bool ShowModal() override;
    int ActiveTag() const override;
    // The name is plain text, so the compiler cannot catch one that matches no edit.
    int SpinValue(const QString &Name) const override;
    bool Checked(const QString &Name) const override;
    void SetSpinValue(const QString &Name, int Value);
    void SetChecked(const QString &Name, bool Value);

    // F1 shows the active tab's topic through this hook.
    std::function<void(int Topic)> HelpHook;

    QTabWidget *PageControl;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    QWidget *TabSheet4;
    QWidget *TabSheet5;
    QLabel *Image1;
    QLabel *Image2;
    QLabel *Image3;
    QLabel *Image4;
    QLabel *Image5;
    QSpinBox *RSpinEdit1;
    QSpinBox *RSpinEdit2;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QSpinBox *BSpinEdit1;
    QSpinBox *BSpinEdit2;
    QSpinBox *BSpinEdit3;
    QSpinBox *BSpinEdit4;
    QSpinBox *BSpinEdit5;
    QSpinBox *BSpinEdit6;
    QCheckBox *CheckBox3;
    QSpinBox *MSpinEdit1;
    QSpinBox *MSpinEdit2;
    QSpinBox *MSpinEdit3;
    QSpinBox *MSpinEdit4;
    QSpinBox *MSpinEdit5;
    QSpinBox *MSpinEdit6;
    QSpinBox *MSpinEdit7;
    QSpinBox *MSpinEdit8;
    QSpinBox *MSpinEdit9;
    QSpinBox *MSpinEdit10;
    QSpinBox *MSpinEdit11;
    QSpinBox *MSpinEdit12;
    QSpinBox *MSpinEdit13;
    QScrollArea *ScrollBox1;
    QPushButton *Button1;
    QSpinBox *ASpinEdit1;
    QSpinBox *ASpinEdit2;
    QSpinBox *ASpinEdit3;
    QCheckBox *ACheckBox1;
    QSpinBox *KSpinEdit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QRadioButton *Zk;
    QRadioButton *SV;

    // These handlers are not declared as slots, so connections must use member pointers or
    // lambdas; a string-based SLOT() would not find them.
    void PageControlChange();
    void ZkClick();
    void TabSheet1Show();
    void TabSheet2Show();
    void TabSheet3Show();
    void SpinEdit18Change();
    void Button1Click();
    void TabSheet4Show();
    void TabSheet5Show();

protected:
    void showEvent(QShowEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    // Returning true keeps the event from Watched. Qt calls this only for objects on which
    // installEventFilter was called with this dialog.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildRectangleTab();
    void BuildBalconyTab();
    void BuildPolygonTab();
    void BuildArchTab();
    void BuildCircleTab();
    // QSpinBox holds its value within its range, 0 to 99 at first, so Min and Max must be set
    // before Value or a larger number is cut.
    QSpinBox *NewSpinEdit(QWidget *Tab, const QString &Name, int Value, int Min, int Max);
    void ShowSketch(QLabel *Image, const QImage &Picture);
    void ReadInputOrder();
    void WriteInputOrder() const;
    QSpinBox *PointSpin(int Column, int Point) const;
    void AddPointRow(int Point);

    QWidget *FPoints;
    int FPointCount = 0;
};

extern TMainSizeFrm *MainSizeFrm;
