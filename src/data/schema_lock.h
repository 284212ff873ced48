#pragma once

#include <memory>

class FbConnection;
class FbTransaction;

// Lets one attachment at a time do a piece of work on a shared database:
// the holder keeps one row of SCHEMA_LOCK changed in a transaction of its
// own, and another attachment's Acquire waits on that row until the holder
// releases it or its attachment ends. The table and its rows are made by the
// first Acquire that misses them. Each kind of work has a row.
class SchemaLock {
public:
    enum Row { SchemaSteps = 1, OrderNumbers = 2 };

    explicit SchemaLock(Row Kind = SchemaSteps);
    ~SchemaLock();
    SchemaLock(const SchemaLock &) = delete;
    SchemaLock &operator=(const SchemaLock &) = delete;

    // Waits for any other holder on the connection's database, then holds the lock.
    void Acquire(FbConnection &connection);
    // Ends the hold; nothing when not held.
    void Release();
    // False again once the connection closed.
    bool Held() const;

private:
    void TakeRow();

    Row FRow;
    std::unique_ptr<FbTransaction> FTransaction;
};
