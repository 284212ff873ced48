/*
 * Edits one BarProperties object in place, through a reference that must stay valid as long as the
 * dialog. Load copies the object into the widgets once; after that a click on a line type or a
 * change of the bar name first runs Store, then lets the object switch, then reloads the part that
 * depends on it (LoadNames, or just LoadJoints). OK runs Store and Validate and closes the dialog
 * only when no error text comes back. Since Store also runs on those switches, the object can hold
 * edits before OK is pressed.
 */
#include "editor/set_bar_properties_f.h"

#include "editor/core/bar_properties.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/message_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// The range is opened to the full int because a QSpinBox starts at 0 to 99 and setValue clamps
// silently: a loaded 1200 would turn into 99, and Store would write that 99 back.
QSpinBox *NewSpin(const QString &Name, QWidget *Parent)
{
    auto *spin = new QSpinBox(Parent);
    spin->setObjectName(Name);
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return spin;
}

QLabel *NewLabel(const QString &Name, const QString &Text, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    return label;
}

template <class Button>
Button *NewButton(const QString &Name, const QString &Text, QWidget *Parent)
{
    auto *button = new Button(Text, Parent);
    button->setObjectName(Name);
    return button;
}

// The joint bits in the order of the kind options.
constexpr std::array<int, 3> JointKinds{1, 2, 4};
// Sits beside the joint kinds in Joint::Allowed but is tested apart, because the tenon is a check
// box that combines with a kind. An Allowed of 9 (1 + 8) enables the first kind and the tenon.
constexpr int TenonBit = 8;

} // namespace

TSetBarPropertiesF::TSetBarPropertiesF(BarProperties &Properties, QWidget *Parent)
    : QDialog(Parent)
    , PanelLType(new QWidget(this))
    , BarName(new QComboBox(this))
    , CheckBoxSkip(NewButton<QCheckBox>(QStringLiteral("CheckBoxSkip"), QStringLiteral("{Фиктивный элемент}"), this))
    , GroupBoxS(new QGroupBox(QStringLiteral(" {Соединители} "), this))
    , PanelSize(new QWidget(this))
    , CheckBoxAC(NewButton<QCheckBox>(QStringLiteral("CheckBoxAC"), QStringLiteral("{Применить для всего контура}"),
                                      this))
    , BitBtnOk(NewButton<QPushButton>(QStringLiteral("BitBtnOk"), QStringLiteral("Ok"), this))
    , BitBtnCancel(NewButton<QPushButton>(QStringLiteral("BitBtnCancel"), QStringLiteral("{Отмена}"), this))
    , PopupMenu(new QMenu(this))
    , FProperties(Properties)
{
    setObjectName(QStringLiteral("SetBarPropertiesF"));
    setWindowTitle(QStringLiteral("{Установка свойств профиля}"));
    PanelLType->setObjectName(QStringLiteral("PanelLType"));
    BarName->setObjectName(QStringLiteral("BarName"));
    GroupBoxS->setObjectName(QStringLiteral("GroupBoxS"));
    PanelSize->setObjectName(QStringLiteral("PanelSize"));
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));

    // Line type.
    auto *typeRow = new QHBoxLayout(PanelLType);
    typeRow->setContentsMargins(0, 0, 0, 0);
    const char *const typeTexts[] = {"{Импост}", "{Штульп левый}", "{Штульп правый}"};
    for (int i = 0; i < 3; ++i) {
        // The index i doubles as the line type: Load uses LineType as an index into this array, so
        // it must be 0 to 2.
        RadioButtonL[std::size_t(i)] = NewButton<QRadioButton>(QStringLiteral("RadioButtonL%1").arg(i),
                                                               QString::fromUtf8(typeTexts[i]), PanelLType);
        typeRow->addWidget(RadioButtonL[std::size_t(i)]);
        // clicked, unlike toggled, is not emitted by setChecked, so filling the form in Load does
        // not start LineTypeClick.
        connect(RadioButtonL[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { LineTypeClick(i); });
    }

    // Joints at the start and at the end.
    auto *joints = new QHBoxLayout;
    const char *const kindTexts[] = {"45/45", "90/90 {вертикальная цельная}", "90/90 {горизонтальная цельная}"};
    for (int g = 0; g < 2; ++g) {
        JointBoxes &boxes = GroupBox[std::size_t(g)];
        // The number goes into the object names: the first group holds T1 and T11 to T14, the
        // second T2 and T21 to T24.
        const QString n = QString::number(g + 1);
        boxes.Group = new QGroupBox(QStringLiteral(" {Тип соединения} ") + n + QLatin1Char(' '), this);
        boxes.Group->setObjectName(QStringLiteral("GroupBox") + n);
        auto *column = new QVBoxLayout(boxes.Group);
        // The radio buttons share boxes.Group as parent, which makes them exclusive within that
        // group and leaves the other joint's choice alone.
        boxes.Default = NewButton<QRadioButton>(QStringLiteral("T") + n, QStringLiteral("{по умолчанию}"), boxes.Group);
        column->addWidget(boxes.Default);
        for (int k = 0; k < 3; ++k) {
            boxes.Kinds[std::size_t(k)] = NewButton<QRadioButton>(QStringLiteral("T%1%2").arg(n).arg(k + 1),
                                                                 QString::fromUtf8(kindTexts[k]), boxes.Group);
            column->addWidget(boxes.Kinds[std::size_t(k)]);
        }
        boxes.Tenon = NewButton<QCheckBox>(QStringLiteral("T%1%2").arg(n).arg(4), QStringLiteral("{шип / проушина}"),
                                           boxes.Group);
        column->addWidget(boxes.Tenon);
        joints->addWidget(boxes.Group);
    }

    // Connectors.
    auto *connectors = new QGridLayout(GroupBoxS);
    FixSizeS = NewSpin(QStringLiteral("FixSizeS"), GroupBoxS);
    AddSizeS = NewSpin(QStringLiteral("AddSizeS"), GroupBoxS);
    connectors->addWidget(NewLabel(QStringLiteral("Label2"), QStringLiteral("{Фиксированная длина}"), GroupBoxS), 0, 0);
    connectors->addWidget(FixSizeS, 0, 1);
    connectors->addWidget(NewLabel(QStringLiteral("Label3"), QStringLiteral("{Добавить к размеру}"), GroupBoxS), 1, 0);
    connectors->addWidget(AddSizeS, 1, 1);
    for (int i = 0; i < int(S.size()); ++i) {
        QComboBox *combo = new QComboBox(GroupBoxS);
        combo->setObjectName(QStringLiteral("S%1").arg(i + 1));
        S[std::size_t(i)] = combo;
        // Rows 0 and 1 hold the spin boxes, so the combos fill two columns from row 2 on: i = 5
        // lands in row 4, column 1.
        connectors->addWidget(combo, 2 + i / 2, i % 2);
    }

    // Sizes of lines on the frame level.
    auto *sizes = new QGridLayout(PanelSize);
    sizes->setContentsMargins(0, 0, 0, 0);
    FixSize = NewSpin(QStringLiteral("FixSize"), PanelSize);
    AddSize = NewSpin(QStringLiteral("AddSize"), PanelSize);
    FixGabar = NewSpin(QStringLiteral("FixGabar"), PanelSize);
    LabelAddSize = NewLabel(QStringLiteral("Label5"), QStringLiteral("{Добавить к размеру}"), PanelSize);
    Label6 = NewLabel(QStringLiteral("Label6"), QStringLiteral("{Фиксированный габарит}"), PanelSize);
    CheckBoxZeroW = NewButton<QCheckBox>(QStringLiteral("CheckBoxZeroW"),
                                         QStringLiteral("{Не учитывать габариты профиля}"), PanelSize);
    sizes->addWidget(NewLabel(QStringLiteral("Label4"), QStringLiteral("{Фиксированная длина}"), PanelSize), 0, 0);
    sizes->addWidget(FixSize, 0, 1);
    sizes->addWidget(LabelAddSize, 1, 0);
    sizes->addWidget(AddSize, 1, 1);
    sizes->addWidget(CheckBoxZeroW, 2, 0, 1, 2);
    sizes->addWidget(Label6, 3, 0);
    sizes->addWidget(FixGabar, 3, 1);

    auto *layout = new QVBoxLayout(this);
    // Hidden panels give their room back.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(PanelLType);
    layout->addWidget(BarName);
    layout->addWidget(CheckBoxSkip);
    layout->addLayout(joints);
    layout->addWidget(GroupBoxS);
    layout->addWidget(PanelSize);
    layout->addWidget(CheckBoxAC);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));

    connect(BitBtnOk, &QPushButton::clicked, this, &TSetBarPropertiesF::BitBtnOkClick);
    connect(BarName, &QComboBox::currentIndexChanged, this, &TSetBarPropertiesF::BarNameChange);
    // Nine places: BarName first, then the eight connector combos copied in behind it. The size
    // has to grow with S, or the copy runs past the end.
    std::array<QComboBox *, 9> popupCombos{BarName};
    std::copy(S.begin(), S.end(), popupCombos.begin() + 1);
    for (QComboBox *combo : popupCombos) {
        combo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(combo, &QComboBox::customContextMenuRequested, this,
                [this, combo](const QPoint &At) { PopupCombo(combo, At); });
    }
    TranslateForm(this);
    new TFrmInf(this);
    Load();
}

// Called once, from the constructor: the connector combos are appended to without being cleared,
// so a second call would double their entries.
void TSetBarPropertiesF::Load()
{
    const BarProperties &p = FProperties;
    PanelLType->setVisible(p.ShowLineType);
    PanelSize->setVisible(p.ShowSize);
    GroupBox[0].Group->setVisible(p.ShowJoints);
    GroupBox[1].Group->setVisible(p.ShowJoints);
    GroupBoxS->setVisible(p.ShowConnectors);
    CheckBoxAC->setVisible(p.ShowApplyToContour);
    // In accessory mode AddSize holds a count. Its range has to be set before the setValue below,
    // which clamps to the range in force. The controls hidden here are still loaded and still read
    // by Store, so their values pass through unchanged.
    if (p.AccessoryMode) {
        AddSize->setRange(BarProperties::AccessoryCountMin, BarProperties::AccessoryCountMax);
        LabelAddSize->setText(TranslateText(QStringLiteral("{Количество}")));
        CheckBoxSkip->hide();
        CheckBoxZeroW->hide();
        Label6->hide();
        FixGabar->hide();
    }
    RadioButtonL[std::size_t(p.LineType)]->setChecked(true);
    FixSize->setValue(p.FixSize);
    AddSize->setValue(p.AddSize);
    CheckBoxZeroW->setChecked(p.ZeroW);
    FixGabar->setValue(p.FixGabar);
    FixSizeS->setValue(p.SL);
    AddSizeS->setValue(p.SLA);
    for (std::size_t i = 0; i < S.size(); ++i) {
        S[i]->addItems(p.Connectors);
        S[i]->setCurrentIndex(p.S[i]);
    }
    CheckBoxAC->setChecked(p.ApplyToContour);
    LoadNames();
}

void TSetBarPropertiesF::LoadNames()
{
    {
        // clear and addItems move the current index, and BarNameChange would answer with Store and
        // SetBarIndex, writing stale widgets and an index such as -1 into the object that is being
        // read.
        const QSignalBlocker blocker(BarName);
        BarName->clear();
        BarName->addItems(FProperties.Names);
        BarName->setCurrentIndex(FProperties.BarIndex);
    }
    LoadJoints();
}

void TSetBarPropertiesF::LoadJoints()
{
    const BarProperties &p = FProperties;
    CheckBoxSkip->setChecked(p.Skip);
    for (std::size_t g = 0; g < GroupBox.size(); ++g) {
        const JointBoxes &boxes = GroupBox[g];
        const BarProperties::Joint &joint = p.Joints[g];
        boxes.Group->setEnabled(p.JointsEnabled);
        // Qt does not let setChecked(false) clear the checked button of an exclusive group, so
        // when Choice is not 0 it is the setChecked(true) on the kind below that moves the mark.
        // Choice 2 checks Kinds[1].
        boxes.Default->setChecked(joint.Choice == 0);
        for (std::size_t k = 0; k < JointKinds.size(); ++k) {
            // Disabling a kind does not uncheck it, so a choice outside Allowed stays visible and
            // Store still reads it.
            boxes.Kinds[k]->setEnabled((joint.Allowed & JointKinds[k]) != 0);
            if (joint.Choice == JointKinds[k])
                boxes.Kinds[k]->setChecked(true);
        }
        boxes.Tenon->setEnabled((joint.Allowed & TenonBit) != 0);
        boxes.Tenon->setChecked(joint.Tenon);
    }
}

// Leaves out LineType and BarIndex, which this form changes through SetLineType and SetBarIndex.
void TSetBarPropertiesF::Store()
{
    BarProperties &p = FProperties;
    p.Skip = CheckBoxSkip->isChecked();
    for (std::size_t g = 0; g < GroupBox.size(); ++g) {
        const JointBoxes &boxes = GroupBox[g];
        BarProperties::Joint &joint = p.Joints[g];
        // 0 stands unless a kind is checked, which covers the default button without asking it.
        joint.Choice = 0;
        for (std::size_t k = 0; k < JointKinds.size(); ++k) {
            if (boxes.Kinds[k]->isChecked())
                joint.Choice = JointKinds[k];
        }
        joint.Tenon = boxes.Tenon->isChecked();
    }
    p.FixSize = FixSize->value();
    p.AddSize = AddSize->value();
    p.ZeroW = CheckBoxZeroW->isChecked();
    p.FixGabar = FixGabar->value();
    p.SL = FixSizeS->value();
    p.SLA = AddSizeS->value();
    for (std::size_t i = 0; i < S.size(); ++i)
        p.S[i] = S[i]->currentIndex();
    p.ApplyToContour = CheckBoxAC->isChecked();
}

// The typed values are stored before the switch, so SetLineType works on what the user sees; then
// names, index and joints are all reloaded.
void TSetBarPropertiesF::LineTypeClick(int Type)
{
    Store();
    FProperties.SetLineType(Type);
    LoadNames();
}

void TSetBarPropertiesF::BarNameChange(int Index)
{
    Store();
    FProperties.SetBarIndex(Index);
    LoadJoints();
}

void TSetBarPropertiesF::BitBtnOkClick()
{
    Store();
    // An empty text means the values are accepted. Otherwise the dialog stays open, with the edits
    // already stored in the object.
    const QString error = FProperties.Validate();
    if (!error.isEmpty()) {
        MessageDlg(TranslateText(error), TMsgDlgType::mtError, mbOK);
        return;
    }
    accept();
}

void TSetBarPropertiesF::PopupCombo(QComboBox *Combo, const QPoint &At)
{
    // QMenu deletes the actions it owns on clear, and their connections to the previous combo go
    // with them.
    PopupMenu->clear();
    for (int i = 0; i < Combo->count(); ++i) {
        QAction *action = PopupMenu->addAction(Combo->itemText(i));
        connect(action, &QAction::triggered, this, [this, Combo, i] {
            // Blocking the signal and calling BarNameChange directly gives one call per choice,
            // also when the chosen entry is already current and the combo would emit nothing.
            const QSignalBlocker blocker(Combo);
            Combo->setCurrentIndex(i);
            if (Combo == BarName)
                BarNameChange(i);
        });
    }
    PopupMenu->popup(Combo->mapToGlobal(At));
}
