#pragma once

#include <QString>

class CalcState;

// The product's global formula variables, the parallel lists
// CalcState::GlobalVarNames and GlobalVarValues, found through a name index
// rather than a scan: a product of many constructions holds thousands of
// them. Variables are added here only; the index follows the lists when
// they are emptied or replaced as a whole.

// The first variable whose name equals Name regardless of case; -1 if none.
int FindGlobal(const CalcState &State, const QString &Name);
// The first variable named exactly Name; -1 if none.
int FindGlobalExact(const CalcState &State, const QString &Name);
// A variable after the others, even when its name is taken.
void AppendGlobal(CalcState &State, const QString &Name, const QString &Value);
// The value of FindGlobal's variable, added with Initial when missing.
QString &GlobalValueSlot(CalcState &State, const QString &Name, const QString &Initial);
