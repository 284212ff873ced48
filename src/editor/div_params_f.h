#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The division dialog "{Установка параметров разбивки}": the line material,
// the numbers of horizontal lines, vertical lines and rays, and which pane
// size the equal division follows.
class TDivParamsF : public QDialog {
    Q_OBJECT
public:
    explicit TDivParamsF(QWidget *Parent = nullptr);

    QComboBox *MatComboBox;
    QSpinBox *QH;
    QSpinBox *QV;
    QSpinBox *QL;
    QRadioButton *RBMax;
    QRadioButton *RBMin;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;
};
