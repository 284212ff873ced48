/*
 * Gives access to the session's global modules, raising where a pointer is still null, and
 * suspends rights checks for the length of a scope.
 */
#include "server/session_modules.h"

#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "platform/errors.h"

TDM &MainModule()
{
    if (!DM || !BRSRV)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

TDMr &CalcModule()
{
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
    return *DMr;
}

RightsSuspension::RightsSuspension(TDM &Module)
    : FModule(Module)
    , FWas(Module.RightsCheckSuspended())
{
    FModule.SetRightsCheckSuspended(true);
}

RightsSuspension::~RightsSuspension()
{
    // Restoring the earlier value keeps an outer suspension in force.
    FModule.SetRightsCheckSuspended(FWas);
}
