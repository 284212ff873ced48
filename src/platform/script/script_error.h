#pragma once

#include "platform/errors.h"

// A place in a script as its author sees it: 1-based line and column.
struct ScriptPosition {
    int line = 0;
    int column = 0;
};

// A script that does not compile or fails while it runs. Errors raised below
// a statement carry no position yet; the statement that ran them gives its own.
class EScriptError : public Exception {
public:
    explicit EScriptError(QString message, QStringList arguments = {}, ScriptPosition position = {},
                          QString detail = {});

    int Line() const { return FPosition.line; }
    int Column() const { return FPosition.column; }
    bool HasPosition() const { return FPosition.line > 0; }
    void SetPosition(ScriptPosition position) { FPosition = position; }

private:
    ScriptPosition FPosition;
};

// A run stopped from outside the script (step limit, interrupt, call depth):
// no try/except of the script catches it.
BRELMOX_DECLARE_EXCEPTION(EScriptAbort, EScriptError)
