#pragma once

#include <functional>

class TCtrl;

// Turns a panel into the dialog of the bulk change of order parameters: its
// selectors (each remembering its index in Tag and its text in Hint, so that
// a change shows), discounts and offer options only when ShowRed, OK and
// Cancel, no menu; the form fits its boxes.
void ChParamsToCTRL(TCtrl &CTRL, bool ShowRed);

// Turns a panel into the options dialog of a bulk change's capture pass: the
// discounts, mounting and offer options alone, OK and Cancel, no menu. The
// function returned makes the form the whole panel again.
std::function<void()> OptionsToCTRL(TCtrl &CTRL);
