#include "server/order_server_login.h"

#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "reports/script/script_functions.h"
#include "shell/login_f.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QSpinBox>
#include <QTimer>

bool LogInOrderServer(TLoginF &Login, const QString &ErrorFolder)
{
    Login.UUser->setEditText(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("User")));
    Login.UServer->setEditText(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("Server")));
    Login.UBase->setValue(
        LoadIntegerFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("Base"), Login.UBase->value()));
    Login.Timer1->stop();

    // Nobody answers the daemon's messages: the login's failure is kept.
    QString failure;
    const MessageDialogHandler previous = SetMessageDialogHandler([&failure](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        const QString detail = MessageDetail(Text);
        failure = detail.isEmpty() ? MessageText(Text) : MessageText(Text) + QLatin1Char('\n') + detail;
        return int(mrOk);
    });
    const bool connected = Login.ConnectAExecute();
    SetMessageDialogHandler(previous);
    if (connected)
        return true;
    qCritical().noquote() << "Brelmox:" << failure;
    TECXMLParser &vx1 = TFunctions::Instance().VX(1);
    vx1.Root()->NamedItem(QStringLiteral("Status"))->SetText(failure);
    // A fresh user's data folder may not exist yet; the login's failure is
    // what ends the start, not the file.
    QDir().mkpath(ErrorFolder);
    try {
        vx1.SaveToFile(ErrorFolder + QStringLiteral("1.xml"));
    } catch (const Exception &error) {
        qCritical().noquote() << "Brelmox:" << error.Message();
    }
    return false;
}
