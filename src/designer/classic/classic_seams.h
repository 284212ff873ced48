#pragma once

struct DesignerSeams;

// Fills the designer window's seams of the region search, the dimension line
// and the arc with the classic routines, on the program's line model and
// classic drawing state.
void InstallClassicSeams(DesignerSeams &Seams);
