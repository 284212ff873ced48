/*
 * Holds the state in a function-local static, built with its defaults on first use.
 */
#include "production/scan_state.h"

ScanState &StationScanState()
{
    static ScanState state;
    return state;
}
