/*
 * Asks whether a shtulp goes left or right or stays an impost. Ask creates a dialog, publishes it
 * in StpShtlp while exec runs and returns one of three ShtulpPrompt results; each button closes
 * through done, which also records the answer in StpShtlpChoice.
 */
#include "editor/stp_shtlp.h"

#include "foundation/ui/translate_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include <memory>

TStpShtlp *StpShtlp = nullptr;
int StpShtlpChoice = 2;

TStpShtlp::TStpShtlp(QWidget *parent)
    : QDialog(parent)
    , BitBtn1(new QPushButton(QStringLiteral("{Левый}"), this))
    , BitBtn2(new QPushButton(QStringLiteral("{Правый}"), this))
    , BitBtn3(new QPushButton(QStringLiteral("{Импост}"), this))
{
    setObjectName(QStringLiteral("StpShtlp"));
    setWindowTitle(QStringLiteral("{Установка штульпа}"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(BitBtn1);
    layout->addWidget(BitBtn2);
    layout->addWidget(BitBtn3);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ShtulpPrompt::LeftResult); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ShtulpPrompt::RightResult); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { done(ShtulpPrompt::ImpostResult); });
    TranslateForm(this);
}

// The buttons, Escape and the window's close button all end here, as QDialog's reject calls done
// with Rejected (0). That value matches neither left nor right and so records 2, impost.
void TStpShtlp::done(int Result)
{
    StpShtlpChoice = Result == ShtulpPrompt::LeftResult ? 0 : Result == ShtulpPrompt::RightResult ? 1 : 2;
    QDialog::done(Result);
}

void TStpShtlp::keyReleaseEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && HelpHook)
        HelpHook(HelpTopic);
    QDialog::keyReleaseEvent(Event);
}

int StpShtlpPrompt::Ask(bool LeftEnabled, bool RightEnabled)
{
    auto dialog = std::make_unique<TStpShtlp>();
    StpShtlp = dialog.get();
    dialog->HelpHook = HelpHook;
    dialog->BitBtn1->setEnabled(LeftEnabled);
    dialog->BitBtn2->setEnabled(RightEnabled);
    // Closing the window counts as the cancel button.
    dialog->setResult(ShtulpPrompt::ImpostResult);
    int result = ShtulpPrompt::ImpostResult;
    try {
        result = dialog->exec();
    } catch (...) {
        // The dialog is destroyed as the exception leaves, so the global must not keep pointing at
        // it.
        StpShtlp = nullptr;
        throw;
    }
    StpShtlp = nullptr;
    // exec gives 0 for a closed window; the caller sees it as the impost answer.
    return result == QDialog::Rejected ? ShtulpPrompt::ImpostResult : result;
}
