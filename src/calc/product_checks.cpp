/*
 * Supplies four functions with empty bodies, so calling them changes nothing.
 */
#include "calc/product_checks.h"

void CheckFrameContours() {}
void CheckConstructionTypes(bool) {}
void CheckElementCounts() {}
void CheckFrameVertices() {}
