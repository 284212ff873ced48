/*
 * Builds the glass cutting dialog control by control and hands its state out as a PaneCutChoice.
 * ShowPaneExpD2 is the whole path: it creates the form, which loads the remembered settings, lets
 * Prepare fill the list and show the wanted panels, runs the dialog and reads the choice. Two
 * settings travel through the registry, loaded at the end of the constructor and stored by the
 * destructor, so the controls have to exist at both moments.
 */
#include "reports/ui/chpane_f.h"

#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "platform/ui/dialog_buttons.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The panel takes the one or two controls into its row, so hiding the panel hides them with it;
// the stretch keeps them at the start of the row.
QWidget *Panel(QWidget *owner, const char *name, QWidget *child, QWidget *second = nullptr)
{
    auto *panel = new QWidget(owner);
    panel->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(child);
    if (second)
        row->addWidget(second);
    row->addStretch();
    return panel;
}

QSpinBox *SpinEdit(QWidget *owner, const char *name, int minimum, int maximum, int value)
{
    auto *edit = new QSpinBox(owner);
    edit->setObjectName(QString::fromLatin1(name));
    // The range comes before the value, since QSpinBox clamps a value to the range in force, 0..99
    // by default.
    edit->setRange(minimum, maximum);
    edit->setValue(value);
    edit->setMinimumWidth(80);
    return edit;
}

} // namespace

Tchpanef::Tchpanef(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("chpanef"));
    setWindowTitle(QStringLiteral("{Раскрой}"));
    LabelTitle = new QLabel(QStringLiteral("{Выберите тип стекла для раскроя}"), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    LabelCells = new QLabel(QStringLiteral("{Выберите количество ячеек в тележке}"), this);
    LabelCells->setObjectName(QStringLiteral("LabelCells"));
    Panel4 = Panel(this, "Panel4", LabelCells);
    SpinEdit1 = SpinEdit(this, "SpinEdit1", -1000, 1000, 0);
    Panel5 = Panel(this, "Panel5", SpinEdit1);
    Label2 = new QLabel(QStringLiteral("{Выберите начальный номер тележки и ячейки}"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Panel7 = Panel(this, "Panel7", Label2);
    SpinEdit2 = SpinEdit(this, "SpinEdit2", 0, 100, 1);
    SpinEdit3 = SpinEdit(this, "SpinEdit3", 0, 100, 1);
    Panel8 = Panel(this, "Panel8", SpinEdit2, SpinEdit3);
    CheckBox1 = new QCheckBox(QStringLiteral("{Не разгруппировывать позиции}"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Panel6 = Panel(this, "Panel6", CheckBox1);
    BitBtn1 = new QPushButton(QStringLiteral("Ok"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("{Отмена}"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelTitle);
    layout->addWidget(ListBox1, 1);
    for (QWidget *panel : {Panel4, Panel5, Panel7, Panel8, Panel6})
        layout->addWidget(panel);
    layout->addLayout(DialogButtonRow(this, BitBtn1, BitBtn2));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    TranslateForm(this);
    resize(305, 326);
    // The centre is computed after the resize, from the final size; without a primary screen the
    // form is not moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

Tchpanef::~Tchpanef()
{
    // The child controls are still alive here: Qt deletes them in the base class destructor, after
    // this body.
    FormDestroy();
}

// A key that is not there is not made here; a value that is no number keeps
// the control's default.
void Tchpanef::FormCreate()
{
    if (!RegistryKeyExists(RegistryCurrentUser, RegistryKey))
        return;
    // The spin box clamps a stored number to -1000..1000, so 5000 comes back as 1000.
    SpinEdit1->setValue(LoadIntegerFromRegistry(RegistryCurrentUser, RegistryKey, QStringLiteral("Cells"), SpinEdit1->value()));
    CheckBox1->setChecked(LoadIntegerFromRegistry(RegistryCurrentUser, RegistryKey, QStringLiteral("UngroupPos"),
                                                  CheckBox1->isChecked() ? 1 : 0)
                          != 0);
}

void Tchpanef::FormDestroy()
{
    // Called from the destructor, from which an exception must not escape, or the program would
    // end.
    try {
        SaveStringsToRegistry(RegistryCurrentUser, RegistryKey,
                              {{QStringLiteral("Cells"), QString::number(SpinEdit1->value())},
                               {QStringLiteral("UngroupPos"), CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
    } catch (const ERegistryException &) {
        // Settings that cannot be stored are not remembered; the choice stands.
    }
}

void Tchpanef::Prepare(const QStringList &Lines, bool b1, bool b2, bool b3)
{
    Panel6->setVisible(b2);
    Panel8->setVisible(b3);
    Panel7->setVisible(b3);
    Panel5->setVisible(b1);
    Panel4->setVisible(b1);
    ListBox1->clear();
    ListBox1->addItems(Lines);
    // With no lines there is no current row, and Choice then returns an empty glass type.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    ListBox1->setFocus();
}

PaneCutChoice Tchpanef::Choice() const
{
    const QListWidgetItem *line = ListBox1->currentItem();
    // Hidden controls are read too: a panel that was not asked for still gives its default or
    // remembered value.
    return {SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value(), line ? line->text() : QString(),
            CheckBox1->isChecked()};
}

bool ShowPaneExpD2(const QStringList &Lines, bool b1, bool b2, bool b3, PaneCutChoice &Choice)
{
    Tchpanef form;
    form.Prepare(Lines, b1, b2, b3);
    const bool confirmed = form.exec() == QDialog::Accepted;
    // Read while the form exists; its settings are written when it goes out of scope at the
    // return.
    Choice = form.Choice();
    return confirmed;
}
