#pragma once

#include "platform/fb/fb_connection.h"

#include <QString>

#include <functional>
#include <memory>

// A transaction on one connection with the parameters read_committed,
// rec_version and nowait: readers see committed rows and never wait, a row
// that another transaction holds fails at once (EFbLockConflict). One made
// with LockWait::Wait waits instead until the holder ends.
//
// Statements start the transaction when it is not active. Ending an inactive
// transaction does nothing: an idle timer may already have committed it.
//
// When the server drops the attachment, a statement whose transaction holds
// no uncommitted changes attaches again and runs once more, invisibly. Where
// changes were lost with the attachment, the next use of this transaction
// (a statement, a start or a commit) raises EFbConnectionLost saying so,
// once; a rollback discards the report with the changes.
class FbTransaction {
public:
    enum class LockWait { NoWait, Wait };

    explicit FbTransaction(FbConnection &connection, LockWait lockWait = LockWait::NoWait);
    // Rolls back when still active.
    ~FbTransaction();
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    FbConnection &Connection() const;
    bool Active() const { return FHandle != 0; }

    // Opens the connection when needed; raises when already active.
    void StartTransaction();
    // Starts the transaction unless it is active.
    void EnsureActive();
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
    FbHandle &Handle() { return FHandle; }
    void NoteWork();
    // The statement run last wrote or changed the database.
    void NoteChange() { FChanged = true; }
    // Runs work, a single statement's calls: on a dropped attachment it drops
    // it here too and runs work once more, unless changes were lost.
    void Run(const std::function<void()> &work);
    // Starts the transaction unless active, without trying twice (inside Run).
    void StartIfInactive();
    // Handles a dropped attachment found outside Run; raises when this
    // transaction's changes went with it.
    void ConnectionLost();
    // The connection dropped its attachment: the handle is gone.
    void AttachmentLost();
    // Ends the transaction when its connection goes away (commit or rollback; errors fall back to rollback).
    void EndForDetach(bool commit);
    void ConnectionGone() { FConnection = nullptr; }

private:
    enum class End { Commit, CommitRetaining, Rollback, RollbackRetaining };
    // False when the server had dropped the attachment.
    bool Finish(End how);
    void Keep(End how);
    void Discard(End how);
    void ReportLostChanges();
    void CommitWhenIdle();

    FbConnection *FConnection;
    LockWait FLockWait;
    FbHandle FHandle = 0;
    // Uncommitted changes in the active transaction.
    bool FChanged = false;
    // Changes that a dropped attachment took with it, not yet reported.
    bool FLostChanges = false;
    std::unique_ptr<FbIdleTimer> FIdleTimer;
};
