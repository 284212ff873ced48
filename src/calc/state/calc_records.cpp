/*
 * Clears names and their parallel text columns together, keeping indexes aligned.
 */
#include "calc/state/calc_records.h"

void ElementRegistry::ClearTexts()
{
    Names.clear();
    for (QStringList *column : {&Directions, &Rev, &ArmSideP, &Makes, &Further})
        column->clear();
}
