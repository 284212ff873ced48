#pragma once

#include <QDialog>
#include <QList>

class OfferBufferPaste;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// "{Буфер заказов}": the positions of the copy buffer, each ticked to be
// added to the current order.
class TOfferBufferF : public QDialog {
    Q_OBJECT
public:
    // Buffer: the IDs of the buffered positions.
    TOfferBufferF(const QList<int> &Buffer, OfferBufferPaste &Paste, QWidget *Parent = nullptr);

    void CheckListBox1Click();
    void BitBtnUncheckClick() { SetAllChecked(false); }
    void BitBtnCheckClick() { SetAllChecked(true); }
    // Adds the ticked positions to the current order after the user's OK.
    void BitBtn2Click();

    QListWidget *CheckListBox1;
    QLabel *Image1;
    QProgressBar *Gauge1;
    QPushButton *BitBtnUncheck;
    QPushButton *BitBtnCheck;
    QPushButton *BitBtn2;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void SetAllChecked(bool Checked);

    QList<int> FBuffer;
    OfferBufferPaste &FPaste;
};
