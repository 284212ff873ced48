/*
 * Supplies two functions with empty bodies, so calling them changes nothing.
 */
#include "calc/spisok_rows.h"

void RemoveNegligibleRows() {}
void MarkNonStandardRows() {}
