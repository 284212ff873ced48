#pragma once

#include <QString>

class TLoginF;

// The key of the worker's settings in both scopes.
inline const QString OrderServerKey = QStringLiteral("\\Software\\Qel\\BMS");

// The worker's login at its start: the login window takes User, Server and
// Base of the machine scope (a Base that is no number leaves the window's)
// and connects, its start timer stopped. A failed login puts its message
// into Status of VX1 and saves that as ErrorFolder + "1.xml"; false then.
bool LogInOrderServer(TLoginF &Login, const QString &ErrorFolder);
