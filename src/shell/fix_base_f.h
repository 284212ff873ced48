#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The repack window "{Перепаковка базы данных}" over DatabaseRepack: the
// database file, the names derived from it, the conversion choice and the
// log of the run.
class TFixBaseF : public QDialog {
    Q_OBJECT
public:
    explicit TFixBaseF(QWidget *parent = nullptr);
    // FormDestroy: the chosen file is kept for the next time.
    ~TFixBaseF() override;

    QLineEdit *EditBase = nullptr;
    QLineEdit *EditBaseCopy = nullptr;
    QLineEdit *EditBaseArchive = nullptr;
    QLineEdit *EditBaseFix = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QCheckBox *CheckBoxAnsiToUTF = nullptr;
    QPlainTextEdit *MemoStatus = nullptr;
    QPushButton *RepackButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QWidget *Panel1 = nullptr;

    void EditBaseChange();
    void SpeedButton1Click();
    // The repack; Confirm asks the user first.
    void RepackAExecute(bool Confirm);
};
