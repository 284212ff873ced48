#pragma once

#include <functional>

class QString;

class FbTransaction;

// Runs Work inside a savepoint of the shared transaction and commits it; a
// failure undoes what Work wrote and goes on to the caller, so no later
// commit of the transaction keeps half of it.
void CommitAllOrNothing(FbTransaction &Transaction, const std::function<void()> &Work);
// Takes back what the transaction wrote since the savepoint Name. False when
// a commit came in between and took the savepoint: what was written stays.
bool UndoToSavepoint(FbTransaction &Transaction, const QString &Name);
