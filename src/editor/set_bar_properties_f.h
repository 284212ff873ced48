#pragma once

#include <QDialog>

#include <array>

class BarProperties;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

// The profile dialog "{Установка свойств профиля}" of a contour bar or a
// line. It shows and edits the state the command prepared; OK is refused
// while a joint the profile does not allow is ticked.
class TSetBarPropertiesF : public QDialog {
    Q_OBJECT
public:
    explicit TSetBarPropertiesF(BarProperties &Properties, QWidget *Parent = nullptr);

    // One joint group: the default, three joint kinds and the tenon.
    struct JointBoxes {
        QGroupBox *Group = nullptr;
        QRadioButton *Default = nullptr;
        std::array<QRadioButton *, 3> Kinds{};
        QCheckBox *Tenon = nullptr;
    };

    QWidget *PanelLType;
    std::array<QRadioButton *, 3> RadioButtonL{};
    QComboBox *BarName;
    QCheckBox *CheckBoxSkip;
    std::array<JointBoxes, 2> GroupBox{};
    QGroupBox *GroupBoxS;
    QSpinBox *FixSizeS;
    QSpinBox *AddSizeS;
    std::array<QComboBox *, 8> S{};
    QWidget *PanelSize;
    QSpinBox *FixSize;
    QLabel *LabelAddSize;
    QSpinBox *AddSize;
    QCheckBox *CheckBoxZeroW;
    QLabel *Label6;
    QSpinBox *FixGabar;
    QCheckBox *CheckBoxAC;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;
    QMenu *PopupMenu;

private:
    void Load();
    void LoadNames();
    void LoadJoints();
    void Store();
    void LineTypeClick(int Type);
    void BarNameChange(int Index);
    void BitBtnOkClick();
    // Offers the combo's entries in PopupMenu; choosing one selects it.
    void PopupCombo(QComboBox *Combo, const QPoint &At);

    BarProperties &FProperties;
};
