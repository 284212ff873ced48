/*
 * Asks how glass is to be divided by bars, then either gives the chosen values back to the caller
 * or switches to placing the bars by hand. Execute loads a RasbInValues into the widgets, runs the
 * modal loop and copies the widgets back whatever the outcome. OK is refused while both counts are
 * zero. The manual button runs the calculation panel with the engine switched off, closes the
 * dialog as rejected and starts the manual tool on the designer, so Execute returns false for it
 * just as for a cancel.
 */
#include "designer/ui/rasb_in_f.h"

#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "calc/state/calc_engine_switch.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "designer/designer_window.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 3030600;
constexpr int MaxBars = 1000;

// The engine's switch is off again however the calculation ends.
class EngineSwitch {
public:
    EngineSwitch() { CalcEngineDisabled() = true; }
    // Writes false and does not restore an earlier value, so two of these must not overlap: the
    // inner one would end the outer one's hold on the flag.
    ~EngineSwitch() { CalcEngineDisabled() = false; }
    EngineSwitch(const EngineSwitch &) = delete;
    EngineSwitch &operator=(const EngineSwitch &) = delete;
};

} // namespace

TRasbIn *RasbIn = nullptr;

TRasbIn::TRasbIn(DesignerWindow &Designer, QWidget *Parent)
    : QDialog(Parent)
    , FDesigner(Designer)
{
    setObjectName(QStringLiteral("RasbIn"));
    setWindowTitle(QStringLiteral("{Параметры разбивки}"));

    auto *material = new QLabel(QStringLiteral("{Материал}"), this);
    material->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(260);
    material->setBuddy(ComboBox1);

    const auto count = [this](const char *Name) {
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QLatin1String(Name));
        // The spin box clamps to this range, so a count of 1500 passed to Execute is shown, and
        // returned, as 1000.
        spin->setRange(0, MaxBars);
        return spin;
    };
    auto *across = new QLabel(QStringLiteral("{По горизонтали}"), this);
    across->setObjectName(QStringLiteral("Label2"));
    SpinEdit1 = count("SpinEdit1");
    across->setBuddy(SpinEdit1);
    auto *down = new QLabel(QStringLiteral("{По вертикали}"), this);
    down->setObjectName(QStringLiteral("Label3"));
    SpinEdit2 = count("SpinEdit2");
    down->setBuddy(SpinEdit2);

    Label4 = new QLabel(QStringLiteral("{При разбивке брать за эталон размер пакета:}"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    RadioButton2 = new QRadioButton(QStringLiteral("{глухого (макс.)}"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Both radio buttons have the dialog as parent, which makes them exclusive: checking one
    // clears the other, and reading RadioButton2 alone is enough.
    RadioButton2->setChecked(true);
    RadioButton3 = new QRadioButton(QStringLiteral("{створочного (мин.)}"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    BitBtn2 = new QPushButton(QStringLiteral("{Отмена}"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without auto-default, Enter still goes to OK while the focus is on this button.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    BitBtn3 = new QPushButton(QStringLiteral("{Ручная разбивка}"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    auto *counts = new QGridLayout;
    counts->addWidget(across, 0, 0);
    counts->addWidget(down, 0, 1);
    counts->addWidget(SpinEdit1, 1, 0);
    counts->addWidget(SpinEdit2, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(material);
    layout->addWidget(ComboBox1);
    layout->addLayout(counts);
    layout->addSpacing(6);
    layout->addWidget(Label4);
    layout->addWidget(RadioButton2);
    layout->addWidget(RadioButton3);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    TranslateForm(this);
}

TRasbIn::~TRasbIn() = default;

bool TRasbIn::Execute(RasbInValues &Values)
{
    ComboBox1->clear();
    ComboBox1->addItems(Values.Items);
    // An index of -1 clears the selection that addItems made; showEvent then picks the first item.
    ComboBox1->setCurrentIndex(Values.ItemIndex);
    SpinEdit1->setValue(Values.Horizontal);
    SpinEdit2->setValue(Values.Vertical);
    (Values.ReferenceFixed ? RadioButton2 : RadioButton3)->setChecked(true);
    const bool ok = exec() == QDialog::Accepted;
    // The values are written back after a cancel too, so the caller has to test the result before
    // using them.
    Values.ItemIndex = ComboBox1->currentIndex();
    Values.Horizontal = SpinEdit1->value();
    Values.Vertical = SpinEdit2->value();
    Values.ReferenceFixed = RadioButton2->isChecked();
    return ok;
}

void TRasbIn::showEvent(QShowEvent *Event)
{
    // Runs inside exec(), after Execute has filled the list: with three items an ItemIndex of -1
    // comes back as 0. An empty list stays at -1.
    if (ComboBox1->currentIndex() < 0 && ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    QDialog::showEvent(Event);
}

void TRasbIn::BitBtn1Click()
{
    // One zero is accepted, so 0 across and 3 down passes. When both are zero the dialog stays
    // open for another try.
    if (SpinEdit1->value() == 0 && SpinEdit2->value() == 0) {
        MessageDlg(TranslateText(QStringLiteral("{Не заданы параметры для автоматической разбивки}!")),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    accept();
}

void TRasbIn::BitBtn3Click()
{
    CalcState &calc = Calc();
    // The calculation entry passes a classic model only while its results
    // count as current, so there the flag is cleared once the mode is on.
    const bool classic = calc.Designer().ModelTip() != DesignerWindow::GraphicEditor;
    try {
        // Lives only as long as the try block, so the engine is on again before an error is shown
        // and before the manual tool starts.
        const EngineSwitch engineOff;
        if (!classic)
            calc.CalcValid = false;
        calc.Panel().ApplyExecute();
        Form4().FormActivate();
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    // Ends the modal loop, but Execute returns only after this handler has finished; the combo box
    // can still be read below.
    reject();
    if (ClosePanel)
        ClosePanel();

    double width = 0;
    double torc = 0;
    const QString name = ComboBox1->currentText();
    DataSet &bars = calc.Environment().t_inners();
    // Without an open data set or a row of that name both measures stay 0, and the manual tool
    // starts all the same.
    if (bars.Active() && bars.Locate(QStringLiteral("NAME"), name)) {
        width = bars.FieldByName(QStringLiteral("W"))->AsFloat();
        torc = bars.FieldByName(QStringLiteral("TORC"))->AsFloat();
    }
    FDesigner.StartManualGlazingBars(name, width, torc);
    if (classic)
        calc.CalcValid = false;
}

void TRasbIn::keyReleaseEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && HelpHook) {
        HelpHook(HelpTopic);
        return;
    }
    QDialog::keyReleaseEvent(Event);
}
