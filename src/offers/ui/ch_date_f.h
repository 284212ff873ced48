#pragma once

#include <QDialog>

class QDateTimeEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

// "{Настройка периода}": a period chosen by a preset or entered; the caller
// reads DTPBegin and DTPEnd after OK. The choice is kept per caller name.
class TChDateF : public QDialog {
    Q_OBJECT
public:
    explicit TChDateF(QWidget *Parent = nullptr);

    void LoadParamsFromRegistry(const QString &Pname);
    void SaveParamsToRegistry(const QString &Pname);
    // Enables the pickers for the custom preset only and sets both dates
    // from the preset that is on.
    void UpdateDateValues();
    int PRBValue() const { return FPRBValue; }

    QGroupBox *GroupBoxPeriod;
    QRadioButton *PRBYear;
    QRadioButton *PRBKvartal;
    QRadioButton *PRB3Month;
    QRadioButton *PRB2Month;
    QRadioButton *PRBCustom;
    QRadioButton *PRBMonth;
    QRadioButton *PRB2Weeks;
    QRadioButton *PRBWeek;
    QRadioButton *PRBDay;
    QDateTimeEdit *DTPBegin;
    QDateTimeEdit *DTPEnd;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;

private:
    QList<QRadioButton *> Presets() const;

    int FPRBValue = 5;
};
