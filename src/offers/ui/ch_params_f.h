#pragma once

#include <QDialog>

class QPushButton;
class QScrollArea;

// "{Изменить параметры заказа}": the caller fills ScrollBox with the order
// parameters to change and reads them after OK.
class TChParamsF : public QDialog {
    Q_OBJECT
public:
    explicit TChParamsF(QWidget *Parent = nullptr);

    QScrollArea *ScrollBox;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;
};
