#pragma once

#include <functional>

// The optimisation step of the production batch window, called without
// arguments after the optional stock copy and before the marks, with the
// window's jobs prepared. The optimiser fills the slot; unset, the step
// cuts nothing.
std::function<void()> &ProfileOptimisationHook();

// The reports of cut job Job (1..100) once the step stored it, unless the
// window's "Не формировать отчеты" is checked; the job reports fill it.
std::function<void(int Job)> &CutJobReportsHook();
