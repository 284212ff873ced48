/*
 * Keeps one shared set of hooks for the whole process and answers through it whether a window is
 * open; the Require functions raise instead of handing out hooks for a window that is not.
 */
#include "server/server_shell_hooks.h"

#include "platform/errors.h"

namespace {

bool ShellWindowOpen(const std::function<bool()> &Open)
{
    // Calling an empty std::function would raise bad_function_call.
    return Open && Open();
}

} // namespace

ServerShellHooks &ServerShell()
{
    static ServerShellHooks hooks;
    return hooks;
}

bool HasLoginWindow()
{
    return ShellWindowOpen(ServerShell().LoginWindowOpen);
}

bool HasModelWindow()
{
    return ShellWindowOpen(ServerShell().ModelWindowOpen);
}

const ServerShellHooks &RequireLoginWindow()
{
    if (!HasLoginWindow())
        throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QStringLiteral("TLoginF")});
    return ServerShell();
}

const ServerShellHooks &RequireModelWindow()
{
    if (!HasModelWindow())
        throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QStringLiteral("Tmain")});
    return ServerShell();
}
