#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class TFrmInf;

// The size dialog "{Введите размер в мм.}": one length in millimetres, with
// quick panels for a fraction of the whole segment, the rest of it and the
// length along the segment's horizontal or vertical extent. Enter anywhere
// takes the value.
class TEnterSZ : public QDialog {
    Q_OBJECT
public:
    explicit TEnterSZ(QWidget *Parent = nullptr);
    ~TEnterSZ() override;

    // The segment's length per unit of its horizontal and vertical extent
    // (SizeRatioX, SizeRatioY); 0 when it has none.
    void SetRatios(double RatioX, double RatioY);

    QLabel *Label1;
    QSpinBox *edit1;
    QPushButton *Panel3;
    QPushButton *Panel4;
    QPushButton *Panel5;
    QPushButton *Panel6;
    QPushButton *Panel7;
    QPushButton *Panel8;
    QPushButton *Panel9;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    TFrmInf *FrmInf1;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void QuickPanelClick(QPushButton *Panel);
    void RatioPanelClick(double Ratio);
    void BitBtn1Click();

    double FRatioX = 0;
    double FRatioY = 0;
};
