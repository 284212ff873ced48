#include "platform/message_dialog.h"

#include <QDebug>
#include <QMutex>

namespace {

QMutex handlerMutex;
MessageDialogHandler &handlerSlot()
{
    static MessageDialogHandler handler;
    return handler;
}

int DefaultResult(TMsgDlgButtons buttons)
{
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    if (buttons & mbCancel)
        return mrCancel;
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

MessageDialogHandler SetMessageDialogHandler(MessageDialogHandler handler)
{
    QMutexLocker locker(&handlerMutex);
    std::swap(handlerSlot(), handler);
    return handler;
}
