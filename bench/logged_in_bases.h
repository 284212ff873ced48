#pragma once

#include <QTemporaryDir>

#include <memory>

class TBRSRV;

// The catalogue, orders and prices databases as installed, in a temporary
// folder that also holds the registry, and the access module logged in on
// them as a new user (the login makes the personal and cutting databases).
struct LoggedInBases {
    QTemporaryDir dir;
    std::unique_ptr<TBRSRV> module;

    LoggedInBases();
    // Waits for the clean-up thread before the module goes.
    ~LoggedInBases();
};
