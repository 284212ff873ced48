#pragma once

#include "model/shtulp_prompt.h"

#include <QDialog>

class QPushButton;

// The shtulp question "{Установка штульпа}": "{Левый}" (modal result 1),
// "{Правый}" (3) and "{Импост}" (cancel, 2).
class TStpShtlp : public QDialog {
    Q_OBJECT
public:
    explicit TStpShtlp(QWidget *parent = nullptr);

    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
};

// The prompt the level pipeline asks through: one dialog per question,
// freed right after it.
class StpShtlpPrompt : public ShtulpPrompt {
public:
    int Ask(bool LeftEnabled, bool RightEnabled) override;
};

// The dialog while a question is open, else nullptr.
extern TStpShtlp *StpShtlp;
