#pragma once

#include <QString>

// The key of the worker's settings in both scopes.
inline const QString OrderServerKey = QStringLiteral("\\Software\\Qel\\BMS");

// The worker's login at its start: the session's login window takes User,
// the password Pas (kept scrambled), Server and Base of the machine scope (a
// Base that is no number leaves the window's) and connects, its start timer
// stopped. A failed login puts its message into Status of VX1 and saves that
// as ErrorFolder + "1.xml"; false then. Raises "{Функция недоступна}" when
// there is no login window.
bool LogInOrderServer(const QString &ErrorFolder);
