// The steps a user takes on the real session that every road shares: finding
// windows' actions and widgets, typing, answering modal windows, drawing a
// window in the designer and reading back what the program printed or stored.
#pragma once

#include "shell_test_support.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

class QAction;
class QWidget;
class TCtrl;
class TDraftPreviewF;
class TQuerySizeF;
class TForm1;
class TViewOffersF;
class TZkImageControlF;

QAction *NamedAction(QObject &Window, const char *Name);

template <class Widget>
Widget *Named(QObject &Window, const char *Name)
{
    auto *widget = Window.findChild<Widget *>(QString::fromLatin1(Name));
    EXPECT_NE(widget, nullptr) << Name;
    return widget;
}

// Answers every modal Window that shows while it lives.
template <class Window>
class EveryModal {
public:
    explicit EveryModal(std::function<void(Window *)> Answer)
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this, Answer = std::move(Answer)] {
            auto *modal = qobject_cast<Window *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible() || FAnswering)
                return;
            FAnswering = true;
            ++Count;
            Answer(modal);
            FAnswering = false;
        });
        FTimer.start(50);
    }
    int Count = 0;

private:
    QTimer FTimer;
    bool FAnswering = false;
};

// The user clicks the tab of the editor's level.
void ClickTab(TZkImageControlF &Editor, QWidget *Sheet);

// The user clicks the drawing at the model's point (X, Y).
void ClickDrawing(TForm1 &Designer, double X, double Y);

// The user types Text into the field and leaves it with Tab (Enter would
// press the panel's default button).
void Type(QWidget *Field, const QString &Text);

// The amount a message "Caption: 123.45 ..." names; NaN when the last
// message is no such message.
double ShownAmount(const QStringList &Texts, const QString &Caption);
// The same of "{Цена данной конструкции}".
double ShownPrice(const QStringList &Texts);

// The user presses Ctrl+Key in Window once it is active.
void PressShortcut(QWidget &Window, Qt::Key Key);

// The user adds the panel's construction to the order (Ctrl+D); a panel
// that stays open is left by "Выход".
void AddToOrder(TCtrl &Panel);

// From the orders window the user adds a new position drawn by
// DrawWindowWithImpostAndSash; Calculate takes the designer from the drawing
// to the added position, by default "Расчет" and the panel's Ctrl+D.
void AddTemplatePosition(QObject &Orders, const std::function<void(TForm1 &)> &Calculate = {});

// Exports the report that Print shows in its preview to the PDF file Pdf;
// false when no preview showed.
bool ExportShownReport(const std::function<void()> &Print, const QString &Pdf);

// The user leaves the designer by "Выход"; a designer that stays open is a
// failure and is closed without its questions, so that the road goes on.
void LeaveDesigner(TForm1 &Designer);

// The session that the first login starts: the user walks its orders
// window through Walk; then the window closes and the session ends.
void WalkOrdersWindow(FirstStartLogin &Login, std::function<void(TViewOffersF *)> Walk);

// The user clicks "Расчет" in the designer; in the calculation panel, once
// it is active, Panel (when given) acts first, then Ctrl+D adds the
// construction to the order ("Выход" when the panel stays open).
void CalculateAndAdd(TForm1 &Designer, std::function<void(TCtrl &)> Panel = {});

// The text of a PDF file as poppler's pdftotext reads it.
QString PdfText(const QString &FileName);

// The text of the report that Print shows, exported from its preview as a PDF.
QString PrintedText(const std::function<void()> &Print);

// An amount as the offer prints it, with either decimal separator and its
// thousands set apart or not.
bool PrintsAmount(QString Text, double Amount);

// The pictures a PDF file holds, as poppler's pdfimages lists them.
int PdfPictureCount(const QString &FileName);

// The user picks File in the file dialog that shows next.
void PickInFileDialog(const QString &File);

// From a template: Глухая, each size question answered with Size, or with
// Enter on the size it offers when Size is empty.
void DrawFixedWindow(TForm1 &Designer, const QString &Size = QString());

// The same, each size question answered with what Answer returns for it (an
// empty text keeps the size offered).
void DrawFixedWindow(TForm1 &Designer, const std::function<QString(TQuerySizeF &)> &Answer);

// From a template: Глухая, each size as DrawFixedWindow answers it; an
// impost dividing it in two and a turn-tilt sash in its right field.
void DrawWindowWithImpostAndSash(TForm1 &Designer, const QString &Size = QString());
void DrawWindowWithImpostAndSash(TForm1 &Designer,
                                 const std::function<QString(TQuerySizeF &)> &Answer);

// Заказ -> Добавить позиции (Ctrl+D): a window with an impost and a sash,
// Расчет, Ctrl+D in the panel, Выход in the designer.
void AddWindowWithImpostAndSash(TViewOffersF &Orders);

// On the Просчеты page, Заказ -> Новый (Ctrl+N) and a window added to the
// new order as AddWindowWithImpostAndSash adds it.
void AddOrderWithWindow(TViewOffersF &Orders);

// A value of a database of the data folder, read in a connection of its own.
QVariant StoredValue(const QString &File, const QString &Sql);
// A statement on a database of the data folder in a connection of its own,
// committed: data the program has no quick road for.
void ExecStored(const QString &File, const QString &Sql, const QVariantList &Params = {});
// The actions of an order's change records in the orders database, oldest first.
QList<int> ChangeActions(const QString &Orders, int Order);

// The current order's total and its count of positions.
double OrderTotal();
int PositionCount();

// The code of a construction's first frame as the labels print it: "6", the
// position's ID in base 36, the frame's number and its copy.
QString FrameCode(int Construction);

// Производство -> the barcode station, Code typed, Показать: the station,
// still open (none when it did not open).
TDraftPreviewF *ScanAtStation(TViewOffersF &Orders, const QString &Code);

// Производство -> the barcode station, the construction's frame code,
// Показать: the station, still open (none when it did not open).
TDraftPreviewF *ScanFrameCode(TViewOffersF &Orders, int Construction);
