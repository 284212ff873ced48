#pragma once

// The fitting options carried by the rows of CalcSpisok that belong to a
// sash are walked with that sash's variables into SashList.
void CalcFittingOptionItems();

// CalcSpisok ordered so that rows of one group stand together, and the
// group lists of the calculation data module built from it. Clears
// CalcCurrent; the pipeline sets it again at its end.
void BuildMatListGroups();
