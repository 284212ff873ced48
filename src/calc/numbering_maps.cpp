/*
 * Defines FillNumberingMaps with an empty body, so calling it changes nothing.
 */
#include "calc/numbering_maps.h"
void FillNumberingMaps() {}
