#pragma once

// Gathers the stage lists of the calculation state into the position list
// KomPredList and the product's list CalcSpisok, combining piece rows per
// product copy and netting negative rows, and compacts SashList in place.
// A combining pass compares a row only with the rows it may combine with.
void MergeMatLists();

// Keeps the arrays of the element registry at least as long as its names,
// by the shared growth rule tested on the GPT array.
void ResizeSpecArrays();
