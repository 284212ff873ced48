#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// The options of the supplier price import. They are read from the user's
// registry when the dialog is made and written back when it is freed,
// whatever its result.
class TImportPricesF : public QDialog {
    Q_OBJECT
public:
    explicit TImportPricesF(QWidget *parent = nullptr);
    ~TImportPricesF() override;

    QButtonGroup *RadioGroup1 = nullptr; // " Поиск совпадений "
    QButtonGroup *RadioGroup2 = nullptr; // " Параметры поиска  "
    QSpinBox *SE1 = nullptr;
    QSpinBox *SE2 = nullptr;
    QSpinBox *SE3 = nullptr;
    QSpinBox *SE4 = nullptr;
    QSpinBox *SE5 = nullptr;
    QSpinBox *SE6 = nullptr;
    QSpinBox *SE7 = nullptr;
    QLineEdit *EditK = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QSpinBox *SE_Weight = nullptr;
    QSpinBox *SE_Recyclers = nullptr;

    // The registry key of the options for the installation's client number.
    static QString RegistryKey();
    // "По умолчанию".
    void Button1Click();
    // OK: refused with a message while the extra margin is no integer.
    void BitBtn1Click();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    QList<QSpinBox *> Spins() const;
};
