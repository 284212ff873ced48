#pragma once

// From its first attachment on, the embedded engine catches SIGINT and
// SIGTERM and answers them with a shutdown of its own, which cuts the
// program's attachments and leaves the program running. After this call the
// engine asks first and is refused: Notify runs instead, on the engine's
// thread, and the program ends in its own order. With a null Notify the
// engine's shutdown goes ahead again. Notify must only do what a signal
// handler may.
void TakeOverEngineSignals(void (*Notify)());
