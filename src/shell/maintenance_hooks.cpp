/*
 * Keeps the one process-wide set of hooks, created empty on first use.
 */
#include "shell/maintenance_hooks.h"

MaintenanceHooks &ShellMaintenanceHooks()
{
    static MaintenanceHooks hooks;
    return hooks;
}
