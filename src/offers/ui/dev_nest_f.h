#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

// "{Разделить заказы по типам нестандартов}": the criteria that split the
// orders. The choices are kept whichever way the dialog closes.
class TDevNestF : public QDialog {
    Q_OBJECT
public:
    explicit TDevNestF(QWidget *Parent = nullptr);

    void done(int Result) override;

    QGroupBox *GroupBox1;
    QCheckBox *CBX_PS;
    QCheckBox *CBX_CT;
    QCheckBox *CBX_LT;
    QCheckBox *CBX_ON;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;

private:
    QList<QCheckBox *> Criteria() const { return {CBX_PS, CBX_CT, CBX_LT, CBX_ON}; }
};
