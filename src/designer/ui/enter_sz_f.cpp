/*
 * Asks for one length in a modal-style dialog whose spin box holds the result. The quick panels
 * rewrite that value: some from the spin box's maximum, which stands for the whole segment, others
 * by multiplying it with the ratios from SetRatios. The ratios are to be set before the dialog is
 * shown, because showEvent decides from them whether the two ratio buttons work. OK and the Enter
 * key both end in BitBtn1Click, which accepts.
 */
#include "designer/ui/enter_sz_f.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

QFont BoldArial()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// A ratio the quick panels can use: a horizontal or vertical segment has
// nothing to convert.
bool UsableRatio(double Ratio)
{
    return Ratio != 0 && Ratio != 1;
}

} // namespace

TEnterSZ::TEnterSZ(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("EnterSZ"));
    setWindowTitle(QStringLiteral("{Введите размер в мм.}"));
    // Only a title bar is requested, without the system's close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(BoldArial());
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameShape(QFrame::Panel);
    Label1->setFrameShadow(QFrame::Raised);
    Label1->setMinimumHeight(26);

    edit1 = new QSpinBox(this);
    edit1->setObjectName(QStringLiteral("edit1"));
    edit1->setFont(BoldArial());
    // The upper bound is also the length the quick panels divide, so it has to be narrowed to the
    // segment's length for them to give sensible sizes.
    edit1->setRange(0, std::numeric_limits<int>::max());
    edit1->installEventFilter(this);

    const auto panel = [this](const char *Name, const QString &Caption) {
        auto *button = new QPushButton(Caption, this);
        button->setObjectName(QLatin1String(Name));
        button->setFixedSize(28, 24);
        // Push buttons in a dialog are auto-default otherwise, and Enter on a focused one would
        // press it instead of OK.
        button->setAutoDefault(false);
        return button;
    };
    Panel3 = panel("Panel3", QStringLiteral("2"));
    Panel4 = panel("Panel4", QStringLiteral("3"));
    Panel5 = panel("Panel5", QStringLiteral("4"));
    Panel6 = panel("Panel6", QStringLiteral("5"));
    Panel7 = panel("Panel7", QStringLiteral("-"));
    Panel9 = panel("Panel9", QStringLiteral("{Г}"));
    Panel8 = panel("Panel8", QStringLiteral("{В}"));
    for (QPushButton *quick : {Panel3, Panel4, Panel5, Panel6, Panel7})
        connect(quick, &QPushButton::clicked, this, [this, quick] { QuickPanelClick(quick); });
    // The ratio is read at the click, not here, so values given later by SetRatios count.
    connect(Panel9, &QPushButton::clicked, this, [this] { RatioPanelClick(FRatioX); });
    connect(Panel8, &QPushButton::clicked, this, [this] { RatioPanelClick(FRatioY); });

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    BitBtn2 = new QPushButton(QStringLiteral("{Отмена}"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *quick = new QHBoxLayout;
    for (QPushButton *button : {Panel3, Panel4, Panel5, Panel6, Panel7, Panel9, Panel8})
        quick->addWidget(button);
    quick->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(edit1);
    layout->addLayout(quick);
    layout->addLayout(buttons);

    // Comes after the widgets are created and captioned, so their texts are in place for it.
    TranslateForm(this);
    move(8, 8);
    FrmInf1 = new TFrmInf(this);
    FrmInf1->setObjectName(QStringLiteral("FrmInf1"));
}

TEnterSZ::~TEnterSZ() = default;

void TEnterSZ::SetRatios(double RatioX, double RatioY)
{
    FRatioX = RatioX;
    FRatioY = RatioY;
}

void TEnterSZ::showEvent(QShowEvent *Event)
{
    // One unusable ratio disables both buttons: a horizontal segment has the ratios 1 and 0, and
    // multiplying by 0 would wipe out the size.
    const bool usable = UsableRatio(FRatioX) && UsableRatio(FRatioY);
    Panel9->setEnabled(usable);
    Panel8->setEnabled(usable);
    QDialog::showEvent(Event);
    edit1->setFocus();
    // The preset is selected so that typing replaces it.
    edit1->selectAll();
}

// The caption is the operand: a number divides the maximum, any other text takes the rest. With a
// maximum of 1000, "3" gives 333, and "-" turns 300 into 700. Changing a caption therefore changes
// what its button does.
void TEnterSZ::QuickPanelClick(QPushButton *Panel)
{
    bool whole = false;
    const int n = Panel->text().toInt(&whole);
    if (whole && n != 0)
        edit1->setValue(int(std::nearbyint(double(edit1->maximum()) / n)));
    else
        edit1->setValue(edit1->maximum() - edit1->value());
}

void TEnterSZ::RatioPanelClick(double Ratio)
{
    // Turns an extent into a length along the segment: 400 across at a ratio of 1.25 becomes 500.
    // The spin box then clamps the result to its range.
    const double value = std::nearbyint(edit1->value() * Ratio);
    // A product beyond the spin edit's numbers leaves the value as it is.
    if (std::isfinite(value) && std::abs(value) <= std::numeric_limits<int>::max())
        edit1->setValue(int(value));
}

void TEnterSZ::BitBtn1Click()
{
    // Moving the focus on makes a spin box that still has it settle its typed text before the
    // dialog closes.
    focusNextChild();
    accept();
}

bool TEnterSZ::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is caught before the spin box handles it, so the typed text must be turned
            // into the value here. Returning true stops the key from going on to the dialog, where
            // it would press the default button as well.
            edit1->interpretText();
            BitBtn1->setFocus();
            BitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
