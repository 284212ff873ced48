/*
 * Offers a check box for each named margin group and keeps the ticks in the registry, group 3 for
 * example under SM_R_3. Groups count from 1 while FGroups and GroupNames are indexed from 0. The
 * constructor restores the ticks; BitBtn1Click saves them and closes the dialog only if at least
 * one group is chosen.
 */
#include "offers/ui/select_margins_f.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString RegKey = QStringLiteral("\\Software\\Qel\\Brelmox");

QString ValueName(int Group)
{
    return QStringLiteral("SM_R_") + QString::number(Group);
}

} // namespace

TSelectMarginsF::TSelectMarginsF(const QStringList &GroupNames, QWidget *Parent)
    : QDialog(Parent)
    , BitBtn1(new QPushButton(QStringLiteral("OK"), this))
    , BitBtn2(new QPushButton(QStringLiteral("{Отмена}"), this))
{
    setObjectName(QStringLiteral("SelectMarginsF"));
    setWindowTitle(QStringLiteral("{Выбор наценок}"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *layout = new QVBoxLayout(this);
    // The dialog follows its layout's size, so it shrinks when boxes are hidden below.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (int i = 1; i <= 9; ++i) {
        QCheckBox *box = nullptr;
        if (i != 2) {
            box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("g") + QString::number(i));
            layout->addWidget(box);
        }
        // The nullptr for group 2 is added as well; without it Group(3) would return the box of
        // group 4.
        FGroups << box;
    }
    layout->addLayout(DialogButtonRow(this, BitBtn1, BitBtn2));
    connect(BitBtn1, &QPushButton::clicked, this, &TSelectMarginsF::BitBtn1Click);
    TranslateForm(this);
    for (int i = 1; i <= 9; ++i) {
        QCheckBox *box = Group(i);
        if (!box)
            continue;
        // A list that is too short yields an empty name here, which hides the box just like a
        // group without a name.
        const QString name = GroupNames.value(i - 1);
        box->setText(name);
        box->setHidden(name.isEmpty());
        if (!name.isEmpty())
            box->setChecked(LoadStringFromRegistry(RegistryCurrentUser, RegKey, ValueName(i)) == u"1");
    }
    new TFrmInf(this);
}

QCheckBox *TSelectMarginsF::Group(int i) const
{
    return FGroups.value(i - 1);
}

QList<int> TSelectMarginsF::ChosenGroups() const
{
    QList<int> chosen;
    for (int i = 1; i <= 9; ++i) {
        // isHidden tells only whether the box itself was hidden, so the answer also holds before
        // the dialog is shown and after it has closed, when isVisible would be false for each box.
        if (Group(i) && !Group(i)->isHidden() && Group(i)->isChecked())
            chosen << i;
    }
    return chosen;
}

void TSelectMarginsF::BitBtn1Click()
{
    QList<std::pair<QString, QString>> values;
    for (int i = 1; i <= 9; ++i) {
        if (Group(i))
            values.append({ValueName(i), Group(i)->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    }
    try {
        // Saved before the check for an empty choice, so that choice is stored even though the
        // dialog then stays open. If saving fails, the dialog stays open as well.
        SaveStringsToRegistry(RegistryCurrentUser, RegKey, values);
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    if (ChosenGroups().isEmpty()) {
        MessageDlg(TranslateText(QStringLiteral("{Не выбрана ни одна группа наценок}!")), TMsgDlgType::mtError, mbOK);
        return;
    }
    accept();
}
