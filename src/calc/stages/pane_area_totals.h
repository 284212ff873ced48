#pragma once

// The construction's thermal figures from the material rows and the panes:
// ConstrRNPK (reduced thermal resistance; 0 when some value is missing) and
// ConstrKGlass (area-weighted heat-transfer coefficient of the glazing).
// Only panes the designer marks active count. It never raises.
void CalcPaneAreaTotals();
