#include "production/profile_optimisation.h"

std::function<void()> &ProfileOptimisationHook()
{
    static std::function<void()> hook;
    return hook;
}
