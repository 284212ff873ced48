#pragma once

// Calculates the current product: the graphic model of the bound designer
// window with the panel's selections and the catalogue, stage by stage, into
// the material lists, panes, calculation document, manufacturing data and
// report data sets of the calculation state (Calc()). Returns at once while
// the results are up to date (CalcCurrent). Refusals raise; whatever is
// raised, the progress window is hidden, the additional items notify their
// controls again and CalcCurrent stays clear, so the next call calculates.
// Reached through TForm4::FormActivate; refuses to run inside another
// calculation (see CalculationGuard).
void CalcProduct();

// The joint counters of the impost stages as the product's global variables:
// КВОТСОЕДИВИЗДЕЛИИ the T-joints, КВОХСОЕДИВИЗДЕЛИИ the cross joints, each of
// which the stages meet from both of its lines.
void StoreJointCounts();
