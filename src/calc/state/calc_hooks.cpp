/*
 * Sends a warning down one path: a filled hook bypasses AddCalcMessage here.
 */
#include "calc/state/calc_hooks.h"

#include "calc/state/calc_state.h"

void AddCalcWarning(const QString &Text)
{
    CalcState &state = Calc();
    if (state.Hooks.AddCalcWarning)
        state.Hooks.AddCalcWarning(Text);
    else
        state.AddCalcMessage(Text);
}
