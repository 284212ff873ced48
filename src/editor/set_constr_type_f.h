#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The construction type dialog "{Установка типа конструкции}" of a region.
class TSetConstrTypeF : public QDialog {
    Q_OBJECT
public:
    explicit TSetConstrTypeF(QWidget *Parent = nullptr);

    QLabel *Label1;
    QComboBox *CTypeName;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;
};
