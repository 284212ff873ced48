/*
 * Builds the division dialog in a single constructor. The widgets are created in the initializer
 * list with the dialog as their parent, which owns them, and the body then names them, lays them
 * out, connects Ok and translates the captions. The choices stay in the public widgets, where the
 * caller sets and reads them directly.
 */
#include "editor/div_params_f.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "platform/ui/dialog_buttons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int MaxCount = 100;

// A new spin box stands at 0, which the range admits, so a count that is left untouched asks for
// no lines of that kind.
QSpinBox *NewCount(const QString &Name, QWidget *Parent)
{
    auto *spin = new QSpinBox(Parent);
    spin->setObjectName(Name);
    spin->setRange(0, MaxCount);
    return spin;
}

} // namespace

TDivParamsF::TDivParamsF(QWidget *Parent)
    : QDialog(Parent)
    , MatComboBox(new QComboBox(this))
    , QH(NewCount(QStringLiteral("QH"), this))
    , QV(NewCount(QStringLiteral("QV"), this))
    , QL(NewCount(QStringLiteral("QL"), this))
    , RBMax(new QRadioButton(QStringLiteral("{глухого (макс.)}"), this))
    , RBMin(new QRadioButton(QStringLiteral("{створочного (мин.)}"), this))
    , BitBtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BitBtnCancel(new QPushButton(QStringLiteral("{Отмена}"), this))
{
    setObjectName(QStringLiteral("DivParamsF"));
    setWindowTitle(QStringLiteral("{Установка параметров разбивки}"));
    MatComboBox->setObjectName(QStringLiteral("MatComboBox"));
    RBMax->setObjectName(QStringLiteral("RBMax"));
    RBMin->setObjectName(QStringLiteral("RBMin"));
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // Radio buttons under one parent exclude each other by default, so checking this one gives the
    // pair a defined choice from the start.
    RBMax->setChecked(true);

    // The captions hold Cyrillic and are decoded as UTF-8, while the object names are plain ASCII.
    const auto label = [this](const char *Name, const char *Text) {
        auto *l = new QLabel(QString::fromUtf8(Text), this);
        l->setObjectName(QString::fromLatin1(Name));
        return l;
    };
    auto *fields = new QFormLayout;
    fields->addRow(label("Label1", "{Материал}"), MatComboBox);
    fields->addRow(label("Label2", "{По горизонтали}"), QH);
    fields->addRow(label("Label3", "{По вертикали}"), QV);
    fields->addRow(label("Label4", "{Количество лучей}"), QL);
    auto *layout = new QVBoxLayout(this);
    // The dialog follows its size hint and cannot be resized by hand, so it adapts when translated
    // captions are longer.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(fields);
    layout->addWidget(label("Label5", "{При разбивке брать за эталон размер пакета}:"));
    layout->addWidget(RBMax);
    layout->addWidget(RBMin);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Translation comes after the layout because it gets nothing but the dialog and has to find
    // the finished captions through it.
    TranslateForm(this);
    new TFrmInf(this);
}
