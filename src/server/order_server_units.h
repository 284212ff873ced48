#pragma once

#include "platform/errors.h"

#include <QString>
#include <QStringList>

// A switch value that cannot go into a unit file.
BRELMOX_DECLARE_EXCEPTION(EUnitValueError, Exception)

// The exit code of a worker whose login failed: its unit lists it in
// RestartPreventExitStatus=, so systemd does not start it again every 60 ms.
constexpr int LoginFailedExitCode = 78;

// The two daemons of the order server as systemd units.
enum class OrderServerUnit { Worker, Control };

struct OrderServerUnitSetup {
    // The program's absolute path.
    QString Program;
    // The worker's "/server=" and "/user=" values; empty: not given.
    QString Server;
    QString User;
    // The account the worker runs as (the control daemon runs as root).
    QString Account;
};

// "BrelmoxMobileServer.service" or "BrelmoxMobileServerControl.service".
QString UnitFileName(OrderServerUnit Unit);
// The unit's whole text. A value with a control character raises
// EUnitValueError: the file is root's and read line by line.
QString UnitText(OrderServerUnit Unit, const OrderServerUnitSetup &Setup);
// One command-line word as ExecStart= reads it back: quoted when it holds a
// blank, a quote or a backslash, "%" and "$" doubled.
QString SystemdWord(const QString &Word);

// Writes the unit into Root + "/etc/systemd/system" (Root empty: the real
// one); raises EFileError when it cannot.
void WriteUnitFile(const QString &Root, OrderServerUnit Unit, const OrderServerUnitSetup &Setup);
// Removes it; a missing file is no error.
void RemoveUnitFile(const QString &Root, OrderServerUnit Unit);
QString UnitFolder(const QString &Root);
