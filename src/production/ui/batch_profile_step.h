#pragma once

class TAddToManf;

// The optimisation step of the batch window: each job's checked profile rows
// cut by the optimiser, the job stored with its stock moves, its "ProfRec"
// labels showing the waste, and its reports run unless the window says not to.
void RunBatchProfileStep(TAddToManf &Window);
