/*
 * Builds the password dialog and runs it for the access check. InpPswPrompt::Ask creates a dialog,
 * Prepare gives it the prompt text and the caller's test, and the dialog is accepted once
 * BitBtn1Click gets true from that test. The dialog itself knows nothing about what makes a
 * password right.
 */
#include "shell/inp_psw_f.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "platform/errors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

TInpPsw::TInpPsw(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InpPsw"));
    setWindowTitle(QStringLiteral("{Введите пароль}"));
    auto *layout = new QVBoxLayout(this);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    panelLayout->addWidget(Label1);
    Panel2->hide();
    layout->addWidget(Panel2);
    MaskEditN = new QLineEdit(this);
    MaskEditN->setObjectName(QStringLiteral("MaskEditN"));
    MaskEditN->setEchoMode(QLineEdit::Password);
    MaskEditN->setMinimumWidth(240);
    layout->addWidget(MaskEditN);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TInpPsw::BitBtn1Click);
    BitBtn2 = new QPushButton(QStringLiteral("{Отмена}"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    TranslateForm(this);
}

void TInpPsw::Prepare(int Index, const QString &Caption, std::function<bool(const QString &)> Accept)
{
    MaskEditN->setProperty("Tag", Index);
    // Without the caller's text the prompt names the operation it guards.
    const QString operation = QString::fromUtf8(AccessOperationCaption(Index));
    // The caller's text wins. Without it the operation's caption fills the prompt, and when the
    // operation has none either, the label stays empty and the panel is hidden below.
    Label1->setText(!Caption.isEmpty() || operation.isEmpty()
                        ? Caption
                        : FillPlaceholders(TranslateText(QStringLiteral("{Пароль операции \"%s\"}")),
                                           {TranslateText(operation)}));
    Panel2->setVisible(!Label1->text().isEmpty());
    FAccept = std::move(Accept);
}

void TInpPsw::BitBtn1Click()
{
    // A false answer changes nothing, so the user can edit the text and try again. Before Prepare
    // has set a test, OK has no effect.
    if (FAccept && FAccept(MaskEditN->text()))
        accept();
}

void TInpPsw::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes to the OK test directly, and the return keeps QDialog from handling the same
        // key a second time.
        BitBtn1Click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool InpPswPrompt::Ask(int Index, const QString &Caption, const std::function<bool(const QString &)> &Accept)
{
    // Over the window that asks, which gets the focus back when it closes.
    TInpPsw prompt(QApplication::activeWindow());
    // The dialog lives for one question, so each one starts with an empty edit and no entered text
    // is kept after the answer.
    prompt.Prepare(Index, Caption, Accept);
    return prompt.exec() == QDialog::Accepted;
}
