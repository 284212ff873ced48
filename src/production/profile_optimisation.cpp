/*
 * Each function returns a reference to its own static slot, so assigning through it installs the
 * hook.
 */
#include "production/profile_optimisation.h"

std::function<void()> &ProfileOptimisationHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(int Job)> &CutJobReportsHook()
{
    static std::function<void(int Job)> hook;
    return hook;
}
