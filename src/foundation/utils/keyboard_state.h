#pragma once

#include <QtGlobal>

#include <optional>

// Whether that modifier key is held down right now (asked of the window
// system, not taken from the last event).
bool IsShiftDown();
bool IsAltDown();
bool IsCtrlDown();

// For tests: the modifiers the three report instead of the window system's;
// nullopt asks the window system again.
void SetKeyboardModifiersForTests(std::optional<Qt::KeyboardModifiers> modifiers);
