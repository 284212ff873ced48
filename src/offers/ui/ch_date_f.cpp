/*
 * Shows a dialog for choosing a period, either one of the presets or two free dates. Each radio
 * button carries its period index in the Tag property, and UpdateDateValues turns the checked one
 * into the dates of the two pickers. The dialog's result is therefore the index in FPRBValue
 * together with the picker dates, which the registry methods store and bring back.
 */
#include "offers/ui/ch_date_f.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "offers/order_period.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton *Preset(const char *Name, const QString &Caption, int Tag, QWidget *Parent)
{
    auto *button = new QRadioButton(Caption, Parent);
    button->setObjectName(QLatin1String(Name));
    // This index is what UpdateDateValues passes to PresetPeriod and what is saved, so changing a
    // Tag changes the meaning of stored settings.
    button->setProperty("Tag", Tag);
    return button;
}

QDateTimeEdit *DatePicker(const char *Name, QWidget *Parent)
{
    auto *picker = new QDateTimeEdit(Parent);
    picker->setObjectName(QLatin1String(Name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

} // namespace

// GroupBoxPeriod is the parent of the buttons and pickers created after it. Members are
// initialised in the order of their declaration, so it has to be declared before them in the
// class.
TChDateF::TChDateF(QWidget *Parent)
    : QDialog(Parent)
    , GroupBoxPeriod(new QGroupBox(QStringLiteral("{Период}"), this))
    , PRBYear(Preset("PRBYear", QStringLiteral("{Год}"), 1, GroupBoxPeriod))
    , PRBKvartal(Preset("PRBKvartal", QStringLiteral("{Квартал}"), 2, GroupBoxPeriod))
    , PRB3Month(Preset("PRB3Month", QStringLiteral("{Три месяца}"), 3, GroupBoxPeriod))
    , PRB2Month(Preset("PRB2Month", QStringLiteral("{Два месяца}"), 4, GroupBoxPeriod))
    , PRBCustom(Preset("PRBCustom", QStringLiteral("{Произвольный период}"), 5, GroupBoxPeriod))
    , PRBMonth(Preset("PRBMonth", QStringLiteral("{Месяц}"), 6, GroupBoxPeriod))
    , PRB2Weeks(Preset("PRB2Weeks", QStringLiteral("{Две недели}"), 7, GroupBoxPeriod))
    , PRBWeek(Preset("PRBWeek", QStringLiteral("{Неделя}"), 8, GroupBoxPeriod))
    , PRBDay(Preset("PRBDay", QStringLiteral("{День}"), 9, GroupBoxPeriod))
    , DTPBegin(DatePicker("DTPBegin", GroupBoxPeriod))
    , DTPEnd(DatePicker("DTPEnd", GroupBoxPeriod))
    , BitBtnOk(new QPushButton(QStringLiteral("OK"), this))
    , BitBtnCancel(new QPushButton(QStringLiteral("{Отмена}"), this))
{
    setObjectName(QStringLiteral("ChDateF"));
    setWindowTitle(QStringLiteral("{Настройка периода}"));
    GroupBoxPeriod->setObjectName(QStringLiteral("GroupBoxPeriod"));
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto *presets = new QGridLayout;
    const QList<QRadioButton *> buttons = Presets();
    for (int i = 0; i < buttons.size(); ++i) {
        // Five buttons to a column: the seventh, i = 6, lands in row 1 of column 1.
        presets->addWidget(buttons[i], i % 5, i / 5);
        // The clicked signal comes from the user and not from setChecked, so code that checks a
        // button has to call UpdateDateValues itself, as the constructor and
        // LoadParamsFromRegistry do.
        connect(buttons[i], &QRadioButton::clicked, this, &TChDateF::UpdateDateValues);
    }
    auto *dates = new QFormLayout;
    dates->addRow(QStringLiteral("{от}:"), DTPBegin);
    dates->addRow(QStringLiteral("{до}:"), DTPEnd);
    auto *period = new QVBoxLayout(GroupBoxPeriod);
    period->addLayout(presets);
    period->addLayout(dates);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(GroupBoxPeriod);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    PRB3Month->setChecked(true);
    // Comes after all captions are set, since it works on the finished form.
    TranslateForm(this);
    UpdateDateValues();
    new TFrmInf(this);
}

QList<QRadioButton *> TChDateF::Presets() const
{
    // The order here fixes the places in the grid; the stored index comes from Tag and does not
    // depend on it.
    return {PRBYear, PRBKvartal, PRB3Month, PRB2Month, PRBCustom, PRBMonth, PRB2Weeks, PRBWeek, PRBDay};
}

void TChDateF::UpdateDateValues()
{
    // The dates can be edited only for the custom period; with a preset they just show its result.
    DTPBegin->setEnabled(PRBCustom->isChecked());
    DTPEnd->setEnabled(PRBCustom->isChecked());
    FPRBValue = CustomPeriod;
    for (QRadioButton *button : Presets()) {
        if (!button->isChecked())
            continue;
        FPRBValue = button->property("Tag").toInt();
        // The dates now in the pickers go along as the custom period, and the pickers then take
        // whatever period comes back.
        const OrderPeriod period = PresetPeriod(FPRBValue, QDate::currentDate(),
                                                {CustomPeriod, DTPBegin->dateTime(), DTPEnd->dateTime()});
        DTPBegin->setDateTime(period.Begin);
        DTPEnd->setDateTime(period.End);
    }
}

// Without stored settings the dialog stays as it is. The dates are set before the button because
// the closing UpdateDateValues reads the pickers. It also works presets out anew from today's
// date.
void TChDateF::LoadParamsFromRegistry(const QString &Pname)
{
    const std::optional<OrderPeriod> stored = LoadOrderPeriod(Pname, QDate::currentDate());
    if (!stored)
        return;
    // An invalid stored date leaves its picker at the former value.
    if (stored->Begin.isValid())
        DTPBegin->setDateTime(stored->Begin);
    if (stored->End.isValid())
        DTPEnd->setDateTime(stored->End);
    for (QRadioButton *button : Presets()) {
        // An index that matches no Tag leaves the former button checked. Unchecking the others is
        // not needed, as radio buttons of one parent exclude each other.
        if (button->property("Tag").toInt() == stored->PRIndex)
            button->setChecked(true);
    }
    UpdateDateValues();
}

void TChDateF::SaveParamsToRegistry(const QString &Pname)
{
    SaveOrderPeriod(Pname, {FPRBValue, DTPBegin->dateTime(), DTPEnd->dateTime()});
}
