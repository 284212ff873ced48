#pragma once

#include "offers/order_selection.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "{Форма выделения заказов}": a list of order numbers or batch names,
// typed comma separated, whose orders or batches it selects in the orders
// window's grids. One for the login; its list stays between showings. The
// choice of what the entries are is kept per client.
class TMrkFrm : public QDialog {
    Q_OBJECT
public:
    // ClientID names the key the choice is kept under.
    explicit TMrkFrm(const QString &ClientID, QWidget *Parent = nullptr);
    ~TMrkFrm() override;

    // The grids BitBtn4 selects in; none: it selects nothing.
    void SetGrids(SelectionGrids *Grids) { FGrids = Grids; }
    // The GOP1 choice: 0 numeric order numbers, 1 text numbers, 2 batch names.
    int SelectType() const;

    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn2Click();

    QLineEdit *Edit1;
    QPushButton *BitBtn3;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn4;
    QCheckBox *CheckBox1;
    QPushButton *BitBtn2;
    QGroupBox *GOP1;
    QList<QRadioButton *> GOP1Items;
    QPushButton *BitBtn1;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    QString RegKey() const;

    QString FClientID;
    SelectionGrids *FGrids = nullptr;
};

// The login's selection form; nullptr outside a login.
extern TMrkFrm *MrkFrm;
