/*
 * Fills the shared table of server hooks with lambdas that act on the login window, the model
 * window and the session. They capture nothing and look up LoginF, mainF and Session() at each
 * call, so installation may come before the windows exist, as the order server's start does.
 * Except for the two window-open checks and the session hook, a caller needs the matching window
 * to be open.
 */
#include "app/server_shell_install.h"

#include "server/server_shell_hooks.h"
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/work_session.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTimer>

void InstallServerShellHooks()
{
    ServerShellHooks &hooks = ServerShell();
    hooks.LoginWindowOpen = [] { return LoginF != nullptr; };
    hooks.ShownLoginAccount = [] {
        return LoginAccount{LoginF->UUser->currentText(), LoginF->UServer->currentText(), LoginF->UBase->value(),
                            LoginF->UPsw->text()};
    };
    hooks.SetLoginUser = [](const QString &User) { LoginF->UUser->setEditText(User); };
    hooks.SetLoginPassword = [](const QString &Password) { LoginF->UPsw->setText(Password); };
    hooks.SetLoginServer = [](const QString &Server) { LoginF->UServer->setEditText(Server); };
    // The spin box clamps a number outside its range, so ShownLoginAccount may report another base
    // than the one set here.
    hooks.SetLoginBase = [](int Base) { LoginF->UBase->setValue(Base); };
    hooks.StopLoginTimer = [] { LoginF->Timer1->stop(); };
    // Disconnecting doubles as the test: it succeeds only while the handler is still attached, so
    // a countdown that has lost it stays stopped. Reconnecting restores the single connection
    // before the restart.
    hooks.StartLoginTimer = [] {
        QTimer *timer = LoginF->Timer1;
        // The timer keeps its handler until it has fired once.
        if (QObject::disconnect(timer, &QTimer::timeout, LoginF, &TLoginF::Timer1Timer)) {
            QObject::connect(timer, &QTimer::timeout, LoginF, &TLoginF::Timer1Timer);
            timer->start();
        }
    };
    hooks.ConnectLogin = [] { return LoginF->ConnectAExecute(); };
    hooks.ShowAbout = [] { LoginF->AboutA->trigger(); };
    // Without a tray icon the message is dropped.
    hooks.ShowTrayBalloon = [](const QString &Title, const QString &Text) {
        constexpr int BalloonMilliseconds = 30000;
        if (LoginF->TrayIcon())
            LoginF->TrayIcon()->showMessage(Title, Text, QSystemTrayIcon::Critical, BalloonMilliseconds);
    };
    hooks.ModelWindowOpen = [] { return mainF != nullptr; };
    // A disabled action ignores the trigger.
    hooks.TriggerModelAction = [](const QString &Action) { mainF->Action(Action)->trigger(); };
    hooks.ModelUpdateState = [] { return mainF->Label2->text(); };
    hooks.CreateSessionInstances = [] { Session().CreateInstances(); };
}
