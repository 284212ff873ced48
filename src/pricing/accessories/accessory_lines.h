#pragma once

#include <functional>

class DataSet;
class Field;

// The kinds of curkompl lines (TIP) that the panel's accessory commands tell apart.
constexpr int FixedPaneType = -1;
constexpr int GlassUnitTemplateType = -2;
constexpr int OlderAccessoryType = 10;
constexpr int SpecialProfileType = 12;

// The field of that name of a line or catalogue record.
Field *FieldOf(const DataSet &DS, const char *Name);
// The TIP of the current line (or catalogue record).
int AccessoryType(const DataSet &Lines);
// Whether lines of that type are filled by the installation dialog.
bool IsDialogType(int Type);
// Cancels the row being edited or appended, if any.
void CancelPending(DataSet &DS);
// Lets Fill set the row being edited or appended and posts it; a failure
// cancels the row, so no half-filled line is left pending.
void PostLine(DataSet &Lines, const std::function<void()> &Fill);
