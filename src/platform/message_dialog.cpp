/*
 * Hands messages and one-line questions to handlers installed at run time, and falls back to a log
 * entry or a refusal when there is none. The two handlers live in process-wide slots under one
 * mutex, which is held only to copy or swap them. A text and its detail travel as one string,
 * joined and split at DetailSeparator.
 */
#include "platform/message_dialog.h"

#include "platform/errors.h"

#include <QDebug>
#include <QMutex>

namespace {

QMutex handlerMutex;
MessageDialogHandler &handlerSlot()
{
    static MessageDialogHandler handler;
    return handler;
}

InputQueryHandler &inputSlot()
{
    static InputQueryHandler handler;
    return handler;
}

// With nobody to ask, a question takes its cautious answer: nothing that
// the user did not agree to is started.
int DefaultResult(TMsgDlgButtons buttons)
{
    // The order of the tests decides: Yes|No|Cancel gives mrCancel, Yes|No gives mrNo, and Yes
    // wins only without the other three. Abort|Retry matches nothing and gives mrNone.
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    return mrNone;
}

// The ASCII record separator.
constexpr QChar DetailSeparator(0x1E);

} // namespace

QString MessageWithDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + DetailSeparator + detail;
}

QString MessageText(const QString &message)
{
    return message.section(DetailSeparator, 0, 0);
}

QString MessageDetail(const QString &message)
{
    const qsizetype at = message.indexOf(DetailSeparator);
    // Cuts at the first separator only, so a detail that contains the character stays whole. With
    // the separator at index 9 the detail starts at 10.
    return at < 0 ? QString() : message.mid(at + 1);
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    MessageDialogHandler handler;
    {
        // The handler is copied so that it runs unlocked: QMutex is not recursive, and a handler
        // that shows another message would deadlock.
        QMutexLocker locker(&handlerMutex);
        handler = handlerSlot();
    }
    if (handler)
        return handler(text, type, buttons);
    qWarning().noquote() << QString(text).replace(DetailSeparator, QLatin1Char('\n'));
    return DefaultResult(buttons);
}

int MessageDlg(const QString &text, const QString &detail, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return MessageDlg(MessageWithDetail(text, detail), type, buttons);
}

void ShowError(const Exception &error)
{
    if (const auto *refused = dynamic_cast<const EUpdateRefused *>(&error); refused && refused->Told())
        return;
    MessageDlg(error.Summary(), error.Detail(), TMsgDlgType::mtError, mbOK);
}

MessageDialogHandler SetMessageDialogHandler(MessageDialogHandler handler)
{
    QMutexLocker locker(&handlerMutex);
    // After the swap the parameter holds the previous handler, which is returned.
    std::swap(handlerSlot(), handler);
    return handler;
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    InputQueryHandler handler;
    {
        QMutexLocker locker(&handlerMutex);
        handler = inputSlot();
    }
    // An empty handler ends the test early, leaving value untouched.
    return handler && handler(caption, prompt, value);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    // A copy, so edits made before a Cancel do not reach the result.
    QString value = defaultValue;
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

InputQueryHandler SetInputQueryHandler(InputQueryHandler handler)
{
    QMutexLocker locker(&handlerMutex);
    std::swap(inputSlot(), handler);
    return handler;
}
