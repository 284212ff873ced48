/*
 * Builds a small dialog around one combo box. CTypeName is left empty here, so the code that opens
 * the dialog has to add the entries and read the choice from this public member once the dialog is
 * accepted.
 */
#include "editor/set_constr_type_f.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "platform/ui/dialog_buttons.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSetConstrTypeF::TSetConstrTypeF(QWidget *Parent)
    : QDialog(Parent)
    , Label1(new QLabel(QStringLiteral("{Тип конструкции}"), this))
    , CTypeName(new QComboBox(this))
    , BitBtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BitBtnCancel(new QPushButton(QStringLiteral("{Отмена}"), this))
{
    setObjectName(QStringLiteral("SetConstrTypeF"));
    setWindowTitle(QStringLiteral("{Установка типа конструкции}"));
    Label1->setObjectName(QStringLiteral("Label1"));
    CTypeName->setObjectName(QStringLiteral("CTypeName"));
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so it follows the widgets inside and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addWidget(CTypeName);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this);
    new TFrmInf(this);
}
