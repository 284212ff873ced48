/*
 * Collects the settings of a price import and remembers them in the current user's registry. The
 * constructor builds the controls with starting values, then FormCreate puts stored values over
 * them. The destructor has FormDestroy write them back, whether the dialog was accepted or
 * cancelled. Loading, saving and the reset button all go through Spins, whose order ties each spin
 * box to its registry entry. OK closes the dialog only when the margin is a whole number.
 */
#include "catalogue/ui/import_prices_f.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/catalogue_hooks.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each button's id is its index in Items, and that id is what gets stored, so reordering the items
// would change the meaning of saved settings.
QButtonGroup *Choices(QWidget *Owner, QLayout *Layout, const char *Name, const char *Caption,
                      const QList<const char *> &Items)
{
    auto *box = new QGroupBox(QString::fromUtf8(Caption), Owner);
    box->setObjectName(QString::fromLatin1(Name));
    auto *column = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Group"));
    for (int i = 0; i < Items.size(); ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(Items.at(i)), box);
        button->setObjectName(QString::fromLatin1(Name) + QLatin1Char('_') + QString::number(i));
        group->addButton(button, i);
        column->addWidget(button);
    }
    // Items must not be empty, as button 0 is used unchecked. The preset also guarantees a choice
    // when the registry holds none.
    group->button(0)->setChecked(true);
    Layout->addWidget(box);
    return group;
}

QSpinBox *Spin(QWidget *Owner, QFormLayout *Form, const char *Name, const char *Caption, int Minimum, int Value)
{
    auto *spin = new QSpinBox(Owner);
    spin->setObjectName(QString::fromLatin1(Name));
    // The range comes before the value because setValue clamps to the range in force.
    spin->setRange(Minimum, 10000);
    spin->setValue(Value);
    Form->addRow(QString::fromUtf8(Caption), spin);
    return spin;
}

// Loading and saving share these value names; a change to one would orphan the settings already
// stored under it.
const QString Mode = QStringLiteral("FMODE");
const QString Search = QStringLiteral("FPARAMS");
const QString Margin = QStringLiteral("FBNDS");
const QString WholeFile = QStringLiteral("FAF");

} // namespace

TImportPricesF::TImportPricesF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportPricesF"));
    setWindowTitle(QStringLiteral("{Импорт цен}"));
    resize(520, 560);
    auto *layout = new QVBoxLayout(this);
    auto *choices = new QHBoxLayout;
    RadioGroup1 = Choices(this, choices, "RadioGroup1", "{ Поиск совпадений }",
                          {"{Наименование}", "{Артикул}", "{Наименование + Артикул}"});
    RadioGroup2 = Choices(this, choices, "RadioGroup2", "{ Параметры поиска  }",
                          {"{Поиск в файле}", "{Поиск в базе}", "{Поиск везде}", "{Точное совпадение}"});
    layout->addLayout(choices);
    auto *form = new QFormLayout;
    SE1 = Spin(this, form, "SE1", "{Начальная строка поиска}", 1, 1);
    SE2 = Spin(this, form, "SE2", "{Колонка поиска}", 1, 1);
    SE3 = Spin(this, form, "SE3", "{Колонка для валюты UAH}", 0, 0);
    SE4 = Spin(this, form, "SE4", "{Колонка для валюты USD}", 0, 0);
    SE5 = Spin(this, form, "SE5", "{Колонка для валюты EURO}", 0, 0);
    SE6 = Spin(this, form, "SE6", "{Колонка для артикула (обновление)}", 0, 0);
    SE7 = Spin(this, form, "SE7", "{Возможное количество пустых строк}", 1, 1);
    // Not stored: each run starts without them, so that a supplier's list
    // overwrites no weight and no waste share unasked.
    SE_Weight = Spin(this, form, "SE_Weight", "{Колонка для веса}", 0, 0);
    SE_Recyclers = Spin(this, form, "SE_Recyclers", "{Колонка для отхода}", 0, 0);
    EditK = new QLineEdit(QStringLiteral("0"), this);
    EditK->setObjectName(QStringLiteral("EditK"));
    form->addRow(QStringLiteral("{Доп. наценка (%)}"), EditK);
    CheckBox2 = new QCheckBox(QStringLiteral("{Поиск по всему файлу}"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    form->addRow(CheckBox2);
    layout->addLayout(form);

    auto *defaults = new QPushButton(QStringLiteral("{По умолчанию}"), this);
    defaults->setObjectName(QStringLiteral("Button1"));
    connect(defaults, &QPushButton::clicked, this, &TImportPricesF::Button1Click);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("{Отмена}"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TImportPricesF::BitBtn1Click);
    QHBoxLayout *buttons = DialogButtonRow(this, ok, cancel);
    buttons->insertWidget(0, defaults);
    layout->addLayout(buttons);
    TranslateForm(this);
    // Runs last, since it needs every control in place and overrides the starting values given
    // above.
    FormCreate();
}

TImportPricesF::~TImportPricesF()
{
    // An exception leaving a destructor would terminate the program, so a failed save is only
    // reported.
    try {
        FormDestroy();
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// Keeps the settings apart for each client: client 12 gets a key part ending in "_0_12", and
// without a ClientID hook the number is 0.
QString TImportPricesF::RegistryKey()
{
    const CatalogueHooks &hooks = CatalogueSessionHooks();
    const int client = hooks.ClientID ? hooks.ClientID() : 0;
    return QStringLiteral("\\Software\\Qel\\Brelmox_0_") + QString::number(client) + QStringLiteral("\\ImportPrices");
}

// The position in this list is the registry number, SE1 being FP1 and SE7 being FP7, and also the
// index into the defaults of Button1Click. New boxes belong at the end. SE_Weight and SE_Recyclers
// are absent, which is what keeps them out of loading and saving.
QList<QSpinBox *> TImportPricesF::Spins() const
{
    return {SE1, SE2, SE3, SE4, SE5, SE6, SE7};
}

void TImportPricesF::FormCreate()
{
    const QString key = RegistryKey();
    const auto choose = [&key](QButtonGroup *Group, const QString &Name) {
        // A missing entry gives -1 and a stale one may give an index such as 7; neither has a
        // button, so the first choice stays checked.
        const int index = LoadIntegerFromRegistry(RegistryCurrentUser, key, Name, -1);
        if (QAbstractButton *button = Group->button(index))
            button->setChecked(true);
    };
    choose(RadioGroup1, Mode);
    choose(RadioGroup2, Search);
    const QList<QSpinBox *> spins = Spins();
    // The constructor's value serves as the fallback. Stored numbers are clamped by the range: an
    // FP1 of 0 becomes 1, and 20000 becomes 10000.
    for (int i = 0; i < spins.size(); ++i)
        spins.at(i)->setValue(LoadIntegerFromRegistry(RegistryCurrentUser, key, QStringLiteral("FP%1").arg(i + 1),
                                                      spins.at(i)->value()));
    bool integer = false;
    // The margin is saved as raw text, even after Cancel, so it may not be a number. In that case
    // the field keeps its "0".
    const int margin = LoadStringFromRegistry(RegistryCurrentUser, key, Margin).toInt(&integer);
    if (integer)
        EditK->setText(QString::number(margin));
    CheckBox2->setChecked(LoadIntegerFromRegistry(RegistryCurrentUser, key, WholeFile, 0) != 0);
}

void TImportPricesF::FormDestroy()
{
    // checkedId is -1 when nothing is checked; qMax stores the first choice instead.
    QList<std::pair<QString, QString>> values = {
        {Mode, QString::number(qMax(0, RadioGroup1->checkedId()))},
        {Search, QString::number(qMax(0, RadioGroup2->checkedId()))},
    };
    const QList<QSpinBox *> spins = Spins();
    for (int i = 0; i < spins.size(); ++i)
        values.append({QStringLiteral("FP%1").arg(i + 1), QString::number(spins.at(i)->value())});
    values.append({Margin, EditK->text()});
    values.append({WholeFile, CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    SaveStringsToRegistry(RegistryCurrentUser, RegistryKey(), values);
}

void TImportPricesF::Button1Click()
{
    RadioGroup1->button(0)->setChecked(true);
    RadioGroup2->button(3)->setChecked(true);
    // Entry i belongs to box i of Spins: SE1 gets 2, SE2 gets 3 and SE7 gets 10. The loop is
    // bounded by the list, so the array needs an entry for each box. These values differ from the
    // ones a first run starts with.
    const int defaults[] = {2, 3, 8, 9, 10, 0, 10};
    const QList<QSpinBox *> spins = Spins();
    for (int i = 0; i < spins.size(); ++i)
        spins.at(i)->setValue(defaults[i]);
    EditK->setText(QStringLiteral("0"));
    CheckBox2->setChecked(false);
    // The reset does fill these two, but only in the open dialog; the next one starts at 0 again.
    SE_Weight->setValue(14);
    SE_Recyclers->setValue(7);
}

void TImportPricesF::BitBtn1Click()
{
    bool integer = false;
    // Spaces around the number are accepted and so is a negative one such as -5, while "12.5" or
    // an empty field is refused. The spin boxes need no check, as their ranges already limit them.
    EditK->text().trimmed().toInt(&integer);
    if (!integer) {
        // The template is translated before the entered text goes in, so the lookup does not
        // depend on what was typed.
        MessageDlg(FillPlaceholders(TranslateText(QStringLiteral("{Доп. наценка должна быть целым числом: %s}")),
                                    {EditK->text()}),
                   TMsgDlgType::mtError, mbOK);
        // The text is left as typed, ready to be corrected in the open dialog.
        EditK->setFocus();
        return;
    }
    accept();
}

void TImportPricesF::keyReleaseEvent(QKeyEvent *event)
{
    // F1 is consumed even when no help hook is set; other keys go on to QDialog.
    if (event->key() == Qt::Key_F1) {
        if (const auto &show = CatalogueSessionHooks().ShowHelpByID)
            show(6020300);
        return;
    }
    QDialog::keyReleaseEvent(event);
}
