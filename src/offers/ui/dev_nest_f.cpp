/*
 * Shows four check boxes for the split criteria and keeps their states in the current user's
 * registry. The constructor builds the form, translates it and then loads the stored states;
 * done() writes them back. Both directions walk Criteria() and name the values DN_1 to DN_4 by
 * position, so the order of that list is part of the storage format. The boxes are public members
 * and keep their states after the dialog closes.
 */
#include "offers/ui/dev_nest_f.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString RegKey = QStringLiteral("\\Software\\Qel\\Brelmox");

QCheckBox *Criterion(const char *Name, const QString &Caption, QWidget *Parent)
{
    auto *box = new QCheckBox(Caption, Parent);
    box->setObjectName(QLatin1String(Name));
    return box;
}

} // namespace

TDevNestF::TDevNestF(QWidget *Parent)
    : QDialog(Parent)
    , GroupBox1(new QGroupBox(QStringLiteral("{Критерии разделения}"), this))
    , CBX_PS(Criterion("CBX_PS", QStringLiteral("{Профильные системы}"), GroupBox1))
    , CBX_CT(Criterion("CBX_CT", QStringLiteral("{Типы конструкций}"), GroupBox1))
    , CBX_LT(Criterion("CBX_LT", QStringLiteral("{Ламинация}"), GroupBox1))
    , CBX_ON(Criterion("CBX_ON", QStringLiteral("{Типы нестандарта объектов}"), GroupBox1))
    , BitBtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BitBtnCancel(new QPushButton(QStringLiteral("{Отмена}"), this))
{
    setObjectName(QStringLiteral("DevNestF"));
    setWindowTitle(QStringLiteral("{Разделить заказы по типам нестандартов}"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto *criteria = new QVBoxLayout(GroupBox1);
    for (QCheckBox *box : Criteria())
        criteria->addWidget(box);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(GroupBox1);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this);
    const QList<QCheckBox *> boxes = Criteria();
    for (int i = 0; i < boxes.size(); ++i) {
        // The fallback -1 marks an absent value and leaves the box as built; a stored 1 checks it
        // and other numbers uncheck it.
        const int value = LoadIntegerFromRegistry(RegistryCurrentUser, RegKey, QStringLiteral("DN_%1").arg(i + 1), -1);
        if (value != -1)
            boxes[i]->setChecked(value == 1);
    }
    new TFrmInf(this);
}

// accept() and reject() both end in this virtual method, so the saving sits here and not in a slot
// of one button.
void TDevNestF::done(int Result)
{
    QList<std::pair<QString, QString>> values;
    const QList<QCheckBox *> boxes = Criteria();
    // With only CBX_CT checked the list becomes DN_1=0, DN_2=1, DN_3=0, DN_4=0.
    for (int i = 0; i < boxes.size(); ++i)
        values.append({QStringLiteral("DN_%1").arg(i + 1), boxes[i]->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    // A failed write is shown but stops here; if it escaped, QDialog::done() would be skipped and
    // the dialog would stay open.
    try {
        SaveStringsToRegistry(RegistryCurrentUser, RegKey, values);
    } catch (const Exception &error) {
        ShowError(error);
    }
    QDialog::done(Result);
}
