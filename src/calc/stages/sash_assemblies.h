#pragma once

// The sashes of the product model (levels 2 and 4) as the calculation's sash
// table, and the pairing of the sashes that meet at a shtulp. The model is
// CalcState::ProductImage; refusals raise EMathError with translated text.

// Refuses a model whose shtulp lines border other than two sash contours or
// whose level-2 shtulp value is 3 or more.
void CheckShtulpConfig();
// Appends one SashTable record per sash contour of Level (2 or 4), fills
// SashCodeByNOS and pairs the shtulp sashes. More than 1000 sashes raise
// ERangeError.
void CalcSashAssemblies(int Level);
// A sash inside a sash calculates with FT of the first construction type.
void SetInnerSashFT();
// Partners of the sashes sharing a shtulp line and the ShtulpPartnerMap;
// refuses a checked shtulp sash (value 1) whose code carries no shtulp.
void LinkShtulpSashes();
// The digits of the sheets (odd parts of the formula, "-" separated) of
// pane Index of CalcPanes summed one by one: 4-16-4 gives 8, 10-12-10 gives 2.
int GetPaneGlassThickness(int Index);
