/*
 * Logs the worker in without anybody at the screen. The machine scope's settings go into the login
 * window, and while it connects, a substitute message handler catches what would have been shown.
 * On failure that text goes to the error output, into VX1 and into a file, and the caller gets
 * false.
 */
#include "server/order_server_login.h"

#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "reports/script/script_functions.h"
#include "server/server_shell_hooks.h"

#include <QDebug>
#include <QDir>

bool LogInOrderServer(const QString &ErrorFolder)
{
    const ServerShellHooks &login = RequireLoginWindow();
    login.SetLoginUser(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("User")));
    login.SetLoginPassword(
        UnscrambleStoredPassword(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("Pas"))));
    login.SetLoginServer(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("Server")));
    login.SetLoginBase(LoadIntegerFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("Base"),
                                               login.ShownLoginAccount().Base));
    login.StopLoginTimer();

    // Nobody answers the daemon's messages: the login's failure is kept.
    QString failure;
    // The handler answers OK at once, so no message waits for a click; a later message replaces an
    // earlier one. It holds a reference to the local failure, so it must not outlive this
    // function, and the previous handler goes back right after the connect.
    const MessageDialogHandler previous = SetMessageDialogHandler([&failure](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        const QString detail = MessageDetail(Text);
        failure = detail.isEmpty() ? MessageText(Text) : MessageText(Text) + QLatin1Char('\n') + detail;
        return int(mrOk);
    });
    const bool connected = login.ConnectLogin();
    SetMessageDialogHandler(previous);
    if (connected)
        return true;
    qCritical().noquote() << "Brelmox:" << failure;
    TECXMLParser &vx1 = TFunctions::Instance().VX(1);
    vx1.Root()->NamedItem(QStringLiteral("Status"))->SetText(failure);
    // A fresh user's data folder may not exist yet; the login's failure is
    // what ends the start, not the file.
    QDir().mkpath(ErrorFolder);
    // A file that cannot be written is only logged: the result is false either way. ErrorFolder is
    // joined as it stands, so it has to end with a separator.
    try {
        vx1.SaveToFile(ErrorFolder + QStringLiteral("1.xml"));
    } catch (const Exception &error) {
        qCritical().noquote() << "Brelmox:" << error.Message();
    }
    return false;
}
