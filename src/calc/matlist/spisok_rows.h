#pragma once

// Rows of CalcSpisok whose effective quantity is positive but below 1e-7 and
// whose cost is below 1e-4 are dropped; a quantity of exactly 0 stays.
void RemoveNegligibleRows();

// Rows of a frame or sash whose contour is not a rectangle are marked
// IsNonStandart, unless their element is of a kind that is always standard.
void MarkNonStandardRows();
