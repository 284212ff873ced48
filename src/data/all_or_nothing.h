#pragma once

#include <functional>

class FbTransaction;

// Runs Work inside a savepoint of the shared transaction and commits it; a
// failure undoes what Work wrote and goes on to the caller, so no later
// commit of the transaction keeps half of it.
void CommitAllOrNothing(FbTransaction &Transaction, const std::function<void()> &Work);
