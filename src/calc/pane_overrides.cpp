/*
 * Empty bodies: calling these functions leaves the calculation's state as it was.
 */
#include "calc/pane_overrides.h"

void ApplyKomplPaneOverrides() {}
void StorePaneNamesInConfig() {}
void AddDrawingsInOpenings() {}
