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

} // namespace

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    MessageDialogHandler handler;
    {
        QMutexLocker locker(&handlerMutex);
        handler = handlerSlot();
    }
    if (handler)
        return handler(text, type, buttons);
    qWarning().noquote() << text;
    return DefaultResult(buttons);
}

void ShowError(const Exception &error)
{
    MessageDlg(error.Message(), TMsgDlgType::mtError, mbOK);
}

MessageDialogHandler SetMessageDialogHandler(MessageDialogHandler handler)
{
    QMutexLocker locker(&handlerMutex);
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
    return handler && handler(caption, prompt, value);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    QString value = defaultValue;
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

InputQueryHandler SetInputQueryHandler(InputQueryHandler handler)
{
    QMutexLocker locker(&handlerMutex);
    std::swap(inputSlot(), handler);
    return handler;
}
