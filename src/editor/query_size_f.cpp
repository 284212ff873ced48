/*
 * Asks for one size through a dialog. The constructor builds the widgets, seeds EditSizes with the
 * current number and hands over to EditSizesChange, which runs on each text change, sends the text
 * and FBase to EvaluateSizeEntry and spreads the result over FValue, LabelValue and the OK button.
 * A caller reads Value() after the dialog is accepted.
 */
#include "editor/query_size_f.h"

#include "editor/core/query_size.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "platform/ui/dialog_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQuerySizeF::TQuerySizeF(int Current, int Max, QWidget *Parent)
    : QDialog(Parent)
    , PanelMax(new QWidget(this))
    , LabelMax(new QLabel(PanelMax))
    , EditSizes(new QLineEdit(this))
    , LabelValue(new QLabel(this))
    , BitBtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BitBtnCancel(new QPushButton(QStringLiteral("{Отмена}"), this))
    , FBase(Max)
{
    setObjectName(QStringLiteral("QuerySizeF"));
    setWindowTitle(QStringLiteral("{Ввод размера}"));
    PanelMax->setObjectName(QStringLiteral("PanelMax"));
    LabelMax->setObjectName(QStringLiteral("LabelMax"));
    EditSizes->setObjectName(QStringLiteral("EditSizes"));
    LabelValue->setObjectName(QStringLiteral("LabelValue"));
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));

    auto *maxRow = new QHBoxLayout(PanelMax);
    maxRow->setContentsMargins(0, 0, 0, 0);
    maxRow->addWidget(LabelMax);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(14);
    EditSizes->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(PanelMax);
    layout->addWidget(EditSizes);
    layout->addWidget(LabelValue);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(EditSizes, &QLineEdit::textChanged, this, &TQuerySizeF::EditSizesChange);
    TranslateForm(this);
    new TFrmInf(this);

    // Max 0 means no limit is shown, though FBase still passes that 0 to the evaluator. This text
    // is set after TranslateForm has run, so it needs its own TranslateText call.
    if (Max != 0)
        LabelMax->setText(TranslateText(QStringLiteral("{Макс. размер}: ")) + QString::number(Max));
    else
        PanelMax->hide();
    EditSizes->setText(QString::number(Current));
    // With the number selected, the first key typed replaces it.
    EditSizes->selectAll();
    EditSizesChange();
}

// An invalid entry sets FValue to 0 and disables OK in the same pass, so that 0 cannot be accepted
// through the button.
void TQuerySizeF::EditSizesChange()
{
    const SizeEntry entry = EvaluateSizeEntry(EditSizes->text(), FBase);
    FValue = entry.Valid ? entry.Value : 0;
    LabelValue->setText(entry.Valid ? QString::number(entry.Value) : entry.Error);
    BitBtnOk->setEnabled(entry.Valid);
}
