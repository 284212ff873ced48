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

// Turns the whole panel of a bulk profile change's capture pass into the
// choice of the profiles' articles, the one choice of it that the change
// gives the other positions: every other choice is disabled and a note at
// the top says so. The function returned gives the panel back as it was.
std::function<void()> ArticlesToCTRL(TCtrl &CTRL);
