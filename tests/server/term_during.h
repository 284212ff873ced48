#pragma once

#include <functional>

// Runs Work in the application's event loop, as the worker's daemon runs,
// with SIGTERM handled as the program handles it; the process sends itself
// the signal once Ready holds. What the signal changes for the process (its
// flag, its question handlers) is put back afterwards.
void RunWithTermWhen(const std::function<void()> &Work, const std::function<bool()> &Ready);
