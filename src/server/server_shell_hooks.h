#pragma once

#include <QString>

#include <functional>

// The user, password, server and base that the login window shows, which
// the order server's worker logs in with.
struct LoginAccount {
    QString User;
    QString Server;
    int Base = 0;
    QString Password;
};

// The login window, the model-selection window and the working session as
// the automation object, the order server and its control panel reach them:
// they live in the layers above, and start-up fills the slots. A window
// whose "...Open" slot is empty counts as not there; its other slots are
// called only while it is there.
struct ServerShellHooks {
    // --- the login window
    std::function<bool()> LoginWindowOpen;
    std::function<LoginAccount()> ShownLoginAccount;
    std::function<void(const QString &User)> SetLoginUser;
    std::function<void(const QString &Password)> SetLoginPassword;
    std::function<void(const QString &Server)> SetLoginServer;
    std::function<void(int Base)> SetLoginBase;
    // The timer that starts the login by itself: stopped, or started unless
    // it has fired already (its first firing lets go of its handler).
    std::function<void()> StopLoginTimer;
    std::function<void()> StartLoginTimer;
    // The window's connect; true when the session is connected.
    std::function<bool()> ConnectLogin;
    std::function<void()> ShowAbout;
    // An error balloon of the window's tray icon; nothing without an icon.
    std::function<void(const QString &Title, const QString &Text)> ShowTrayBalloon;

    // --- the model-selection window
    std::function<bool()> ModelWindowOpen;
    // Triggers the window's action of that name.
    std::function<void(const QString &Action)> TriggerModelAction;
    // The catalogue's update state as the window shows it.
    std::function<QString()> ModelUpdateState;

    // --- the working session: makes its modules and windows, none shown.
    std::function<void()> CreateSessionInstances;
};

ServerShellHooks &ServerShell();

bool HasLoginWindow();
bool HasModelWindow();
// The hooks, with the window there; raise "{Функция недоступна}" when it is not.
const ServerShellHooks &RequireLoginWindow();
const ServerShellHooks &RequireModelWindow();
