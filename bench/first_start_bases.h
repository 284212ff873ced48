#pragma once

#include <QTemporaryDir>

#include <memory>

class TBRSRV;

// The five databases as a first start leaves them, in a temporary folder,
// with the access module open on them (schema version 187) and the
// connection values pointing there.
class FirstStartBases {
public:
    FirstStartBases();
    ~FirstStartBases();
    TBRSRV &Module() { return *FModule; }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TBRSRV> FModule;
};
