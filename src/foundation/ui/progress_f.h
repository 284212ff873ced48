#pragma once

#include <QDialog>

class QProgressBar;

// The shared progress window: caption "{Расчет}", no border icons, centred on
// the screen, with the gauge Pr1 that callers advance.
class TProgressF : public QDialog {
    Q_OBJECT
public:
    explicit TProgressF(QWidget *parent = nullptr);

    QProgressBar *Pr1 = nullptr;
};
