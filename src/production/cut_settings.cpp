/*
 * Holds the one settings object that models copy when constructed.
 */
#include "production/cut_settings.h"

CutSettings &UnitCutSettings()
{
    static CutSettings settings;
    return settings;
}
