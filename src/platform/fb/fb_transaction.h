#pragma once

#include "platform/fb/fb_connection.h"

#include <QString>

#include <memory>

// A transaction on one connection with the parameters read_committed,
// rec_version and nowait: readers see committed rows and never wait, a row
// that another transaction holds fails at once (EFbLockConflict).
//
// Statements start the transaction when it is not active. Ending an inactive
// transaction does nothing: an idle timer may already have committed it.
class FbTransaction {
public:
    explicit FbTransaction(FbConnection &connection);
    // Rolls back when still active.
    ~FbTransaction();
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    FbConnection &Connection() const;
    bool Active() const { return FHandle != 0; }

    // Opens the connection when needed; raises when already active.
    void StartTransaction();
    void Commit();
    // Commits and keeps the transaction (and its open cursors) going.
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();

    // Savepoints inside the active transaction; names are checked identifiers.
    void SetSavepoint(const QString &name);
    void ReleaseSavepoint(const QString &name);
    void RollbackToSavepoint(const QString &name);

    // An active transaction with no work for this long commits. 0 (the default) never.
    int IdleTimer() const;
    void SetIdleTimer(int milliseconds);

    // Runs one statement without parameters or result rows (DDL, scripts).
    void ExecuteImmediate(const QString &sql);

    // For the layer's own classes.
    void EnsureActive();
    FbHandle &Handle() { return FHandle; }
    void NoteWork();
    // Ends the transaction when its connection goes away (commit or rollback; errors fall back to rollback).
    void EndForDetach(bool commit);
    void ConnectionGone() { FConnection = nullptr; }

private:
    enum class End { Commit, CommitRetaining, Rollback, RollbackRetaining };
    void Finish(End how);
    void CommitWhenIdle();

    FbConnection *FConnection;
    FbHandle FHandle = 0;
    std::unique_ptr<FbIdleTimer> FIdleTimer;
};
