/*
 * Maps stored codes to price groups: -5 gives 4, -10 gives 9.
 */
#include "data/price_groups.h"

int PriceGroupOfCode(int Code)
{
    switch (Code) {
    case -1: return 1;
    case -4: return 2;
    case -2: return 3;
    default: return Code >= -10 && Code <= -5 ? -Code - 1 : 0;
    }
}
