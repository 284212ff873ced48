/*
 * Puts the question about one edge on screen for an EdgeProfileDialog, which holds the values
 * between calls. The constructor builds the widgets and hooks Ask into OnShowModal; a call of that
 * hook copies the lists, choices and length in, runs the dialog and, once a button was pressed,
 * copies choices and length back. The destructor unhooks, so the EdgeProfileDialog must outlive
 * the form.
 */
#include "pricing/ui/edge_profile_form.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr QSize FormSize{420, 230};

} // namespace

TEdgeProfileForm::TEdgeProfileForm(EdgeProfileDialog &Dialog, const QString &Caption, const QString &Question,
                                   QWidget *Parent)
    : QDialog(Parent)
    , FDialog(Dialog)
{
    setWindowTitle(Caption);
    auto *layout = new QVBoxLayout(this);
    auto *question = new QLabel(Question, this);
    question->setObjectName(QStringLiteral("Panel2"));
    question->setAlignment(Qt::AlignCenter);
    question->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(question);
    for (int j = 0; j < 3; ++j) {
        FSlots[std::size_t(j)] = new QComboBox(this);
        FSlots[std::size_t(j)]->setObjectName(QStringLiteral("ComboBox%1").arg(j + 1));
        layout->addWidget(FSlots[std::size_t(j)]);
    }
    auto *lengthRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("{Длина (если 0 - по размеру)}"), this);
    label->setObjectName(QStringLiteral("Label1"));
    FLength = new QSpinBox(this);
    FLength->setObjectName(QStringLiteral("SpinEdit1"));
    // A QSpinBox starts with the range 0 to 99 and clamps to it; without the full int range a
    // length of 2400 would come back as 99.
    FLength->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    lengthRow->addWidget(label);
    lengthRow->addWidget(FLength, 1);
    layout->addLayout(lengthRow);
    auto *buttons = new QHBoxLayout;
    const struct {
        const char *Name;
        const char *Caption;
        EdgeProfileDialog::Answer Given;
    } ButtonDefs[] = {
        {"BitBtn1", "{Установить}", EdgeProfileDialog::Answer::Set},
        {"BitBtn2", "{Убрать}", EdgeProfileDialog::Answer::Remove},
        {"BitBtn3", "{Пропустить}", EdgeProfileDialog::Answer::Skip},
    };
    for (const auto &def : ButtonDefs) {
        auto *button = new QPushButton(QString::fromUtf8(def.Caption), this);
        button->setObjectName(QString::fromLatin1(def.Name));
        // With autoDefault off, Enter presses BitBtn1 even when another button has the focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, answer = def.Given] {
            FAnswer = answer;
            accept();
        });
        buttons->addWidget(button);
    }
    findChild<QPushButton *>(QStringLiteral("BitBtn1"))->setDefault(true);
    layout->addLayout(buttons);
    setFixedSize(FormSize);
    TranslateForm(this);
    new TFrmInf(this);
    FDialog.SelectFirst();
    FDialog.OnShowModal = [this] { return Ask(); };
}

TEdgeProfileForm::~TEdgeProfileForm()
{
    // The hook captures this, so a call after the form is gone would reach a destroyed object.
    FDialog.OnShowModal = nullptr;
}

EdgeProfileDialog::Answer TEdgeProfileForm::Ask()
{
    // Slot counts from 1 and FSlots from 0: Slot(3) belongs to FSlots[2]. Filling an empty box
    // selects its first entry, so the index is set last, where -1 leaves nothing selected.
    for (int j = 1; j <= 3; ++j) {
        QComboBox *list = FSlots[std::size_t(j - 1)];
        list->clear();
        list->addItems(FDialog.Slot(j).Items());
        list->setCurrentIndex(FDialog.Slot(j).ItemIndex());
    }
    FLength->setValue(FDialog.SpinEdit1.Value());
    FAnswer = EdgeProfileDialog::Answer::Skip;
    // All three buttons accept the dialog and FAnswer tells them apart; Esc or closing the window
    // gives Skip and writes nothing back.
    if (exec() != QDialog::Accepted)
        return EdgeProfileDialog::Answer::Skip;
    for (int j = 1; j <= 3; ++j)
        FDialog.Slot(j).SetItemIndex(FSlots[std::size_t(j - 1)]->currentIndex());
    FDialog.SpinEdit1.SetValue(FLength->value());
    return FAnswer;
}

void TEdgeProfileForm::keyReleaseEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && HelpHook)
        HelpHook(EdgeProfileDialog::HelpTopic);
    QDialog::keyReleaseEvent(Event);
}
