#pragma once

#include "server/order_server_units.h"

class CommandLine;
class ServiceManager;

// The install switches of the daemons: "/install" or "/uninstall" with
// "/bms" (the worker) or "/bmscontrol" (the control panel).
class OrderServerInstall {
public:
    // Root: the folder that stands for "/" (empty: the real one).
    OrderServerInstall(ServiceManager &Manager, QString Root = QString());

    // Whether the command line asks for an install or a removal.
    static bool Asked(const CommandLine &Arguments);
    // Runs it; the result is the exit code, and a failure says why on the
    // terminal.
    int Run(const CommandLine &Arguments, OrderServerUnit Unit);

    // Writes and enables the unit. The worker runs as the user who asked
    // (PKEXEC_UID under pkexec, else this process's user), whose
    // "\Software\Qel\BMS" values are copied into the machine scope, which
    // that user cannot write.
    void Install(OrderServerUnit Unit, const QString &Server, const QString &User);
    void Uninstall(OrderServerUnit Unit);

private:
    ServiceManager &FManager;
    QString FRoot;
};

// The user who asked for the install: PKEXEC_UID's name, else this process's.
QString InstallingAccount();
