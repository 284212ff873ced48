/*
 * Gives the calculation pipeline a step that changes nothing.
 */
#include "calc/fitting_option_items.h"

void CalcFittingOptionItems() {}
