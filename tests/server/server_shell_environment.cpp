// The server's code meets the session's windows as the program's start-up
// connects them.

#include "app/server_shell_install.h"

#include <gtest/gtest.h>

namespace {

class ServerShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallServerShellHooks(); }
};

[[maybe_unused]] ::testing::Environment *const ServerShellEnvironmentAdded =
    ::testing::AddGlobalTestEnvironment(new ServerShellEnvironment);

} // namespace
