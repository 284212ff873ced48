#pragma once

// Whether that modifier key is held down right now (asked of the window
// system, not taken from the last event).
bool IsShiftDown();
bool IsAltDown();
bool IsCtrlDown();
