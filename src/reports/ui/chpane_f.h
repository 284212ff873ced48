#pragma once

#include "reports/script/scripts_prompt.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Раскрой": which glass type to cut and how to fill the trolleys. The
// panels of the cells per trolley (b1), the grouping (b2) and the first
// trolley and cell (b3) show only when asked for. The cells per trolley and
// the grouping are remembered under "\Software\Qel\Glarimo": read at
// creation, written when the form goes, also after Cancel.
class Tchpanef : public QDialog {
    Q_OBJECT
public:
    static inline const QString RegistryKey = QStringLiteral("\\Software\\Qel\\Glarimo");

    explicit Tchpanef(QWidget *parent = nullptr);
    ~Tchpanef() override;

    // Shows the lines with the asked panels, the first line selected.
    void Prepare(const QStringList &Lines, bool b1, bool b2, bool b3);
    // What the controls hold now.
    PaneCutChoice Choice() const;

    QLabel *LabelTitle = nullptr;
    QListWidget *ListBox1 = nullptr;
    QWidget *Panel4 = nullptr;
    QLabel *LabelCells = nullptr;
    QWidget *Panel5 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QWidget *Panel7 = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *Panel8 = nullptr;
    QSpinBox *SpinEdit2 = nullptr;
    QSpinBox *SpinEdit3 = nullptr;
    QWidget *Panel6 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

private:
    void FormCreate();
    void FormDestroy();
};

// Shows the dialog modally: true on "Ok"; the choice is filled either way.
bool ShowPaneExpD2(const QStringList &Lines, bool b1, bool b2, bool b3, PaneCutChoice &Choice);
