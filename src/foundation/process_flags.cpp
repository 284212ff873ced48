/*
 * Hands out one shared ProcessFlags instance, built on the first call.
 */
#include "foundation/process_flags.h"

ProcessFlags &Flags()
{
    static ProcessFlags flags;
    return flags;
}
