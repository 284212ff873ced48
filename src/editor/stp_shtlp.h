#pragma once

#include "model/shtulp_prompt.h"

#include <QDialog>

#include <functional>

class QKeyEvent;
class QPushButton;

// The shtulp question "{Установка штульпа}": "{Левый}" (modal result 1),
// "{Правый}" (3) and "{Импост}" (cancel, 2). Closing leaves the answer in
// StpShtlpChoice as well.
class TStpShtlp : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 3020000;

    explicit TStpShtlp(QWidget *parent = nullptr);

    void done(int Result) override;

    // Opens a help topic; F1 asks it for HelpTopic.
    std::function<void(int Topic)> HelpHook;

    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;

protected:
    void keyReleaseEvent(QKeyEvent *Event) override;
};

// The last answer of the shtulp question: 0 left, 1 right, 2 impost.
extern int StpShtlpChoice;

// The prompt the level pipeline asks through: one dialog per question,
// freed right after it.
class StpShtlpPrompt : public ShtulpPrompt {
public:
    int Ask(bool LeftEnabled, bool RightEnabled) override;

    // Handed to each dialog.
    std::function<void(int Topic)> HelpHook;
};

// The dialog while a question is open, else nullptr.
extern TStpShtlp *StpShtlp;
