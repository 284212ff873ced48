/*
 * Lists the openings of a classic model, draws them with their marks and lets the user give each
 * one an opening type by button. List clicks, arrows and type buttons all end in the poschange
 * action, which first writes the pressed button's code to the opening edited so far and then loads
 * the opening of the current row. FState.EditedOpening ties these two halves together, as it names
 * the opening the buttons stand for. Openings count from 1 and list rows from 0. Finishing moves
 * the designer window on from its drawing stage, while closing in another way sends it to the
 * calculation.
 */
#include "designer/ui/vbm2.h"

#include "calc/state/calc_state.h"
#include "designer/classic/opening_types.h"
#include "designer/designer_window.h"
#include "designer/ui/vbm1.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "model/line_model/line_model.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 740;
constexpr int ClientHeight = 520;
constexpr int PictureSide = 490;
constexpr int IconSide = 24;
constexpr int MinListWidth = 121;
constexpr int HelpTopic = 4030000;

struct TypeButtonEntry {
    // The value kept in the model: poschangeExecute passes it to SetSashCodeByNOS and compares it
    // with SashCodeByNOS, so it must not be renumbered to follow the table order.
    int Code;
    const char *Name;
    const char *Hint;
};

// The rows of the button column: the fixed glazing across, then pairs.
const TypeButtonEntry TypeButtonEntries[] = {
    {16, "Sb16", "{Глухая}"},
    {1, "SB1", "{Поворотная левая}"},
    {2, "SB2", "{Поворотная правая}"},
    {9, "SB9", "{Поворотно-откидная левая}"},
    {10, "SB10", "{Поворотно-откидная правая}"},
    {8, "SB8", "{Откидная}"},
    {4, "SB4", "{Откидная наоборот}"},
    {5, "SB5", "{Сдвижная в лево-право}"},
    {6, "SB6", "{Глухая створка}"},
    {11, "SB11", "{Сдвижная в лево}"},
    {12, "SB12", "{Сдвижная в право}"},
    {13, "SB13", "{Сдвижная в лево + откидная}"},
    {14, "SB14", "{Сдвижная в право + откидная}"},
};

// The frame and the mark are painted by hand on a white square. Code 16 gets a small cross from
// (10, 10) to (13, 13) here, and every other code goes through the same routine that takes a
// coordinate mapping.
QIcon MarkIcon(int Code)
{
    QPixmap pixmap(IconSide, IconSide);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(2, 2, IconSide - 5, IconSide - 5);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    const LineBox box{4, 4, IconSide - 5.0, IconSide - 5.0};
    // The fixed cross is 20 pixels wide in the picture; the icon draws it smaller.
    if (Code == 16) {
        painter.drawLine(QPoint(10, 10), QPoint(IconSide - 11, IconSide - 11));
        painter.drawLine(QPoint(10, IconSide - 11), QPoint(IconSide - 11, 10));
    } else {
        // The box is already in icon pixels, so the mapping only rounds to whole points.
        DrawOpeningTypeMark(painter, Code, box, false,
                            [](double X, double Y) { return QPoint(qRound(X), qRound(Y)); });
    }
    return QIcon(pixmap);
}

} // namespace

TForm2 *Form2 = nullptr;

TForm2::TForm2(TForm1 &Designer, TLineModel &Model, OpeningTypesState &State, QWidget *Parent)
    : QDialog(Parent)
    , FDesigner(Designer)
    , FModel(Model)
    , FState(State)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("{Изменение открываний}"));
    resize(ClientWidth, ClientHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(PictureSide, PictureSide);
    Image1->installEventFilter(this);

    Clb = new QListWidget(this);
    Clb->setObjectName(QStringLiteral("Clb"));
    Clb->setFixedSize(MinListWidth, 180);
    // itemClicked comes from the user's clicks only. Code that changes the row with setCurrentRow
    // has to trigger poschange itself, as SelectItem does.
    connect(Clb, &QListWidget::itemClicked, this, [this] { clbClick(); });

    SpinButton1 = new QWidget(this);
    SpinButton1->setObjectName(QStringLiteral("SpinButton1"));
    auto *spin = new QVBoxLayout(SpinButton1);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    SpinButton1Up = new QToolButton(SpinButton1);
    SpinButton1Up->setObjectName(QStringLiteral("SpinButton1Up"));
    SpinButton1Up->setArrowType(Qt::UpArrow);
    SpinButton1Down = new QToolButton(SpinButton1);
    SpinButton1Down->setObjectName(QStringLiteral("SpinButton1Down"));
    SpinButton1Down->setArrowType(Qt::DownArrow);
    spin->addWidget(SpinButton1Up);
    spin->addWidget(SpinButton1Down);
    connect(SpinButton1Up, &QToolButton::clicked, this, [this] { SpinButton1UpClick(); });
    connect(SpinButton1Down, &QToolButton::clicked, this, [this] { SpinButton1DownClick(); });

    poschange = new QAction(this);
    poschange->setObjectName(QStringLiteral("poschange"));
    connect(poschange, &QAction::triggered, this, [this] { poschangeExecute(); });

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    // Must stay in the same order and length as TypeButtonEntries, because the loop pairs the two
    // by index alone. A swapped entry would bind a member to another type's button.
    QToolButton **fields[] = {&Sb16, &SB1, &SB2, &SB9, &SB10, &SB8, &SB4, &SB5, &SB6, &SB11, &SB12, &SB13, &SB14};
    int index = 0;
    for (const TypeButtonEntry &entry : TypeButtonEntries) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(entry.Name));
        button->setCheckable(true);
        button->setToolTip(QString::fromUtf8(entry.Hint));
        button->setIcon(MarkIcon(entry.Code));
        button->setIconSize(QSize(IconSide, IconSide));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, button] { TypeButtonClicked(button); });
        *fields[index] = button;
        FTypeButtons.emplace_back(entry.Code, button);
        // Index 0 spans both columns of row 0. The rest fill pairs: index 1 gives row 1, column 0,
        // index 2 gives row 1, column 1, and index 3 starts row 2.
        if (index == 0)
            buttons->addWidget(button, 0, 0, 1, 2);
        else
            buttons->addWidget(button, (index + 1) / 2, (index + 1) % 2);
        ++index;
    }

    BitBtn1 = new QPushButton(QStringLiteral("{Готово}"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    auto *list = new QHBoxLayout;
    list->addWidget(Clb);
    list->addWidget(SpinButton1, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->addLayout(list);
    column->addSpacing(8);
    column->addLayout(buttons);
    column->addStretch();
    column->addWidget(BitBtn1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(43, 21, 12, 9);
    layout->addWidget(Image1, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addLayout(column);

    // Comes after all captions and hints are set. Texts made later, such as the list items, go
    // through TranslateText on their own.
    TranslateForm(this);
    FPicture = QImage(PictureSide, PictureSide, QImage::Format_RGB32);
    FPicture.fill(Qt::white);
    Image1->setPixmap(QPixmap::fromImage(FPicture));
}

TForm2::~TForm2() = default;

void TForm2::RisovSost(QImage &Image, int Ugols)
{
    ::RisovSost(FModel, FState, Image, Ugols);
}

void TForm2::ClearVidil()
{
    FState.ClearVidil(FModel);
}

// FPicture is kept as a member since the finished picture is used again: BitBtn1Click scales it
// into the designer window and eventFilter needs its size.
void TForm2::ShowPicture()
{
    RisovSost(FPicture, FModel.CContur());
    Image1->setPixmap(QPixmap::fromImage(FPicture));
}

void TForm2::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    FormActivate();
}

// Runs at each show event, so the list is rebuilt from the model and editing restarts at the first
// opening. Nothing is lost by this, since a pressed type button has already been stored.
void TForm2::FormActivate()
{
    // Rearms the close step for a dialog that is shown again after an earlier close.
    FClosing = false;
    Clb->clear();
    const QString caption = TranslateText(QStringLiteral("{Стеклопакет} №"));
    for (int n = 1; n <= FModel.CContur(); ++n)
        Clb->addItem(caption + QString::number(n));
    // The list widens to its captions, which run longer in some languages.
    const int scrollBar = Clb->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Clb);
    Clb->setFixedWidth(std::max(MinListWidth, Clb->sizeHintForColumn(0) + 2 * Clb->frameWidth() + scrollBar));
    ClearVidil();
    Clb->setCurrentRow(0);
    // Zero means that no opening is being edited. Without it the first poschange would write the
    // buttons' old state into an opening of the previous session.
    FState.EditedOpening = 0;
    FState.SetSelected(Clb->currentRow() + 1, true);
    poschange->trigger();
}

// Store first, load second: the buttons still describe EditedOpening, while the list already
// points at the new row. After a type button the two are the same opening, so its code is stored
// and read straight back.
void TForm2::poschangeExecute()
{
    if (FState.EditedOpening != 0) {
        // At most one button is down, so the sum is simply its code, for example 9 for SB9. With
        // no button down it stays 0.
        int code = 0;
        for (const auto &[c, button] : FTypeButtons)
            if (button->isChecked())
                code += c;
        FModel.SetSashCodeByNOS(FState.EditedOpening, code);
    }
    const int opening = Clb->currentRow() + 1;
    FState.EditedOpening = opening;
    // An empty list has current row -1, which gives opening 0. There is nothing to load, and
    // EditedOpening is now 0, so the next call stores nothing.
    if (opening < 1)
        return;
    Sb16->setEnabled(FModel.PaneActive(opening));
    const int code = FModel.SashCodeByNOS(opening);
    // setChecked does not emit clicked, so loading a code does not come back through
    // TypeButtonClicked.
    for (const auto &[c, button] : FTypeButtons)
        button->setChecked(c == code);
    ClearVidil();
    FState.SetSelected(opening, true);
    ShowPicture();
}

// A speed button of the group stays down when pressed again; the others go up.
void TForm2::TypeButtonClicked(QToolButton *Button)
{
    for (const auto &[code, button] : FTypeButtons)
        button->setChecked(button == Button);
    poschange->trigger();
}

void TForm2::SelectItem(int Row)
{
    Clb->setCurrentRow(Row);
    poschange->trigger();
}

void TForm2::SpinButton1UpClick()
{
    SelectItem(std::max(Clb->currentRow() - 1, 0));
}

// On the last row the minimum keeps the row where it is, for example min(3 + 1, 4 - 1) = 3 with
// four openings.
void TForm2::SpinButton1DownClick()
{
    SelectItem(std::min(Clb->currentRow() + 1, Clb->count() - 1));
}

void TForm2::clbClick()
{
    poschange->trigger();
}

// Qt sends an ordinary press before the double click, and that one is dropped here.
void TForm2::Image1MouseDown(QPoint Pixel, bool DoubleClick)
{
    if (!DoubleClick)
        return;
    const int opening = OpeningAtPixel(FModel, FState, Pixel);
    if (opening > 0)
        SelectItem(opening - 1);
}

bool TForm2::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Image1 &&
        (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(Event);
        // The bitmap lies centred in the label.
        const QPoint offset((Image1->width() - FPicture.width()) / 2, (Image1->height() - FPicture.height()) / 2);
        // Maps from the label to the bitmap. With both at 490 pixels the offset is 0, and it
        // matters only if their sizes differ.
        Image1MouseDown(mouse->position().toPoint() - offset, Event->type() == QEvent::MouseButtonDblClick);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TForm2::BitBtn1Click()
{
    // Stores the buttons of the last opening and redraws FPicture before it is copied to the
    // designer window below.
    poschange->trigger();
    for (int n = 1; n <= FModel.CContur(); ++n)
        FState.SetSelected(n, false);
    DesignerWindow &designer = FDesigner.Logic();
    // Only the drawing stage moves on. Opened at another stage, the editor leaves the stage, the
    // caption and the small picture as they are.
    if (designer.DesignerStage == DesignerWindow::StageDrawing) {
        designer.DesignerStage = DesignerWindow::StageOpeningsSet;
        FDesigner.SetCalcCaption(TranslateText(QStringLiteral("{Сохранить}")));
        FDesigner.Image2->setPixmap(QPixmap::fromImage(
            FPicture.scaled(FDesigner.Image2->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    accept();
}

void TForm2::FormClose(int Result)
{
    DesignerWindow &designer = FDesigner.Logic();
    if (designer.DesignerStage != DesignerWindow::StageCalculation && Result != QDialog::Accepted) {
        // The stage is set before the command runs, so the command already finds the designer at
        // the calculation stage.
        designer.DesignerStage = DesignerWindow::StageCalculation;
        designer.CalcConstrAExecute();
    }
    Calc().CalcValid = false;
}

// accept(), reject(), Escape and the window's close button all arrive here. The flag is set before
// FormClose, so a nested done() during the calculate command cannot start it again.
void TForm2::done(int Result)
{
    // The close step runs once, however the dialog ends.
    if (!FClosing) {
        FClosing = true;
        FormClose(Result);
    }
    QDialog::done(Result);
}

void TForm2::keyReleaseEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && HelpHook) {
        HelpHook(HelpTopic);
        return;
    }
    QDialog::keyReleaseEvent(Event);
}
