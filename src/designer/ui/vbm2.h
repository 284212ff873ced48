#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TForm1;
class TLineModel;
struct OpeningTypesState;

// The opening-type editor "{Изменение открываний}": the openings of the
// classic model as a list and a picture with their marks, and one button
// for each opening type. Pressing a button stores its type in the shown
// opening at once; "{Готово}" ends the drawing stage.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(TForm1 &Designer, TLineModel &Model, OpeningTypesState &State, QWidget *Parent = nullptr);
    ~TForm2() override;

    // Draws regions 1..Ugols of the model on Image with their marks.
    void RisovSost(QImage &Image, int Ugols);
    void ClearVidil();

    void FormActivate();
    void poschangeExecute();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void clbClick();
    // A press on the picture at a pixel of its bitmap; only a double click acts.
    void Image1MouseDown(QPoint Pixel, bool DoubleClick);
    void BitBtn1Click();

    // F1 shows the editor's help topic through this hook.
    std::function<void(int Topic)> HelpHook;

    QLabel *Image1;
    QListWidget *Clb;
    QWidget *SpinButton1;
    QToolButton *SpinButton1Up;
    QToolButton *SpinButton1Down;
    QToolButton *Sb16;
    QToolButton *SB1;
    QToolButton *SB2;
    QToolButton *SB9;
    QToolButton *SB10;
    QToolButton *SB8;
    QToolButton *SB4;
    QToolButton *SB5;
    QToolButton *SB6;
    QToolButton *SB11;
    QToolButton *SB12;
    QToolButton *SB13;
    QToolButton *SB14;
    QPushButton *BitBtn1;
    QAction *poschange;

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void TypeButtonClicked(QToolButton *Button);
    void SelectItem(int Row);
    void ShowPicture();
    // FormClose: leaving the drawing stage otherwise than by "{Готово}" runs
    // the calculate command; either way the calculation must run again.
    void FormClose(int Result);

    TForm1 &FDesigner;
    TLineModel &FModel;
    OpeningTypesState &FState;
    QImage FPicture;
    std::vector<std::pair<int, QToolButton *>> FTypeButtons;
    bool FClosing = false;
};

extern TForm2 *Form2;
