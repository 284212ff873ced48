#pragma once

struct DesignerSeams;

// Fills the designer window's seams of the impost and shtulp commands and of
// both conversions, on the program's calculation state, and the calculation's
// hinge check of classic constructions.
void InstallClassicToolSeams(DesignerSeams &Seams);
