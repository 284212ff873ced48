#include "calc/state/calc_records.h"

void ElementRegistry::ClearTexts()
{
    for (QStringList *column : {&Names, &Directions, &Rev, &ArmSideP, &Makes, &Further})
        column->clear();
}
