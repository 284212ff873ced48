#pragma once

#include <QString>

class FbTransaction;

// Runs schema scripts: statements end with ";" or with the terminator that
// "SET TERM" switches to (procedure and trigger bodies hold ";" themselves).
// COMMIT and ROLLBACK end the transaction; everything else goes to Firebird
// as written, without parameters. The first failing statement stops the run
// and raises.
class FbScript {
public:
    explicit FbScript(FbTransaction &transaction);

    void Execute(const QString &script);

private:
    FbTransaction &FTransaction;
};
