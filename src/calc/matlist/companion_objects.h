#pragma once

// The objects that the rows of CalcSpisok name in ocname ("name*var*var;
// name..."), walked with the sash variables of the row's sash; their rows
// land behind the end of FittingRowList, whose last index stays. The
// machining rows the walk collects are what counts. CalcRootNames is kept.
void CalcRowMachiningObjects();
