#pragma once

// The sash assemblies of the product: for every sash of SashTable its
// STVORKI entry of CalcXML, the opening-type refusals and the walk of the
// assembly objects into SashList. A refusal raises EMathError; the sashes
// before it keep their entries and rows.
void CalcSashFittings();
