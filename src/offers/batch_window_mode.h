#pragma once

// The production batch window's automatic mode: while the orders window
// optimises several selected batches, each batch window prepares and
// optimises by itself and closes; the answer "no question about marked
// orders" carries from one batch window to the next.
bool &AutomaticBatchMode();
bool &NoMarkWarningCarry();
