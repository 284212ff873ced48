#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The size dialog "{Ввод размера}": a formula typed in EditSizes, its value or
// the evaluator's message in LabelValue. OK is offered only while the formula
// is valid, so that a typing slip never collapses a size to 0.
class TQuerySizeF : public QDialog {
    Q_OBJECT
public:
    // Current is the value offered; Max the base of "/" entries and, when
    // not 0, the largest size shown in PanelMax.
    TQuerySizeF(int Current, int Max, QWidget *Parent = nullptr);

    // The value of the formula as it stands (0 while it is invalid).
    int Value() const { return FValue; }

    QWidget *PanelMax;
    QLabel *LabelMax;
    QLineEdit *EditSizes;
    QLabel *LabelValue;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;

private:
    void EditSizesChange();

    int FBase = 0;
    int FValue = 0;
};
