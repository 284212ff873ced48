/*
 * Handles SIGTERM by restoring its default action, then raising it again.
 */
#include "foundation/end_on_term.h"

#include <csignal>

namespace {

void EndOnTerm(int)
{
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
}

} // namespace

void EndProcessOnTerm()
{
    std::signal(SIGTERM, EndOnTerm);
}
