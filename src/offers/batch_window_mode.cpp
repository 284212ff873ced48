/*
 * Holds two process-wide flags, both false until a caller writes through the reference.
 */
#include "offers/batch_window_mode.h"

bool &AutomaticBatchMode()
{
    static bool automatic = false;
    return automatic;
}

bool &NoMarkWarningCarry()
{
    static bool carry = false;
    return carry;
}
