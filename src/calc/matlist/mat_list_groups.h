#pragma once

// CalcSpisok ordered so that the rows of one group (equal prof, nos, no,
// pos, pt and znach) stand together, the groups by those keys in turn and
// the rows of a group in their former order. Clears CalcCurrent; the
// pipeline sets it again at its end.
void BuildMatListGroups();
