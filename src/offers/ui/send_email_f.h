#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "{Отправить заказы по E-Mail}": what each order attaches, how orders are
// grouped into letters and which reports go with them. The choices persist
// for the user between uses.
class TSendEMailF : public QDialog {
    Q_OBJECT
public:
    explicit TSendEMailF(QWidget *Parent = nullptr);
    ~TSendEMailF() override;

    QGroupBox *RadioGroupOffer;
    QRadioButton *PP1;
    QRadioButton *PP2;
    QRadioButton *PP3;
    QGroupBox *RadioGroupGroupPrms;
    QRadioButton *GP1;
    QRadioButton *GP2;
    QLabel *Label1;
    QLineEdit *ReportsNo;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;

    bool AttachFiles() const;  // the exchange file of each order
    bool AttachOffers() const; // the commercial offer as PDF
    bool OneLetter() const;
    // The report numbers to attach; entries that are no number are left out.
    QList<int> Reports() const;
};
