/*
 * Starts, ends and, after a dropped attachment, restarts one Firebird transaction through the
 * client's C API. Statement work goes through Run, which tries it a second time when the
 * attachment was lost without uncommitted changes. FChanged marks uncommitted work; AttachmentLost
 * turns it into FLostChanges, which ReportLostChanges raises once and clears. Commits pass through
 * Keep and rollbacks through Discard; both rest on Finish and differ in whether lost changes are
 * reported or forgotten.
 */
#include "platform/fb/fb_transaction.h"

#include "platform/fb/fb_api.h"
#include "platform/fb/fb_idle_timer.h"
#include "platform/fb/fb_names.h"

#include <QDebug>

FbTransaction::FbTransaction(FbConnection &connection, LockWait lockWait)
    : FConnection(&connection)
    , FLockWait(lockWait)
{
    connection.AddTransaction(this);
}

FbTransaction::~FbTransaction()
{
    // ConnectionGone has cleared the pointer, so there is no list left to leave.
    if (!FConnection)
        return;
    EndForDetach(false);
    FConnection->RemoveTransaction(this);
}

FbConnection &FbTransaction::Connection() const
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("{Соединение транзакции с базой данных уже закрыто}"));
    return *FConnection;
}

void FbTransaction::StartTransaction()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("{Транзакция уже активна}"));
    // Run repeats the start on a new attachment if the old one turns out to be dead.
    Run([this] { StartIfInactive(); });
}

void FbTransaction::EnsureActive()
{
    if (!Active())
        StartTransaction();
}

void FbTransaction::StartIfInactive()
{
    if (Active())
        return;
    FbConnection &connection = Connection();
    connection.Open();
    // The block is a version byte followed by one byte per option; only the last depends on
    // FLockWait.
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                        FLockWait == LockWait::Wait ? char(isc_tpb_wait) : char(isc_tpb_nowait)};
    fbapi::Status status;
    isc_start_transaction(&status, &FHandle, 1, &connection.Handle(), short(sizeof tpb), tpb);
    fbapi::Check(status);
    FChanged = false;
    if (FIdleTimer)
        FIdleTimer->Arm();
    connection.NoteWork();
}

void FbTransaction::Run(const std::function<void()> &work)
{
    // Stands outside the try block: raised inside, the report would be caught below as a fresh
    // connection loss and work would run in spite of it.
    ReportLostChanges();
    try {
        work();
        return;
    } catch (const EFbConnectionLost &) {
        // With lost changes this raises out of the handler, so the second attempt is not reached.
        // Otherwise the handle is 0 by then, and work has to start the transaction itself, which
        // is why callers begin it with StartIfInactive.
        ConnectionLost();
    }
    // Nothing uncommitted was lost: the statement runs again on a new attachment.
    try {
        work();
    } catch (const EFbConnectionLost &) {
        ConnectionLost();
        throw;
    }
}

void FbTransaction::ConnectionLost()
{
    if (FConnection)
        FConnection->DropLostAttachment();
    ReportLostChanges();
}

void FbTransaction::AttachmentLost()
{
    if (Active()) {
        // Frees what the client holds; the server rolled the work back.
        fbapi::Status status;
        isc_rollback_transaction(&status, &FHandle);
        FHandle = 0;
        // An earlier loss that is still unreported must survive a later one that took no changes.
        FLostChanges = FLostChanges || FChanged;
    }
    FChanged = false;
    if (FIdleTimer)
        FIdleTimer->Disarm();
}

void FbTransaction::ReportLostChanges()
{
    if (!FLostChanges)
        return;
    // Cleared before the throw, so the next use starts afresh instead of failing again.
    FLostChanges = false;
    const QString database = FConnection ? FConnection->DatabaseName() : QString();
    throw EFbConnectionLost(QStringLiteral("{Связь с сервером базы данных %s прервалась, и изменения, ещё не "
                                           "сохранённые в ней, пропали. Внесите их заново.}"),
                            {database}, -902, isc_lost_db_connection, QString());
}

bool FbTransaction::Finish(End how)
{
    if (!Active())
        return true;
    fbapi::Status status;
    switch (how) {
    case End::Commit:
        isc_commit_transaction(&status, &FHandle);
        break;
    case End::CommitRetaining:
        isc_commit_retaining(&status, &FHandle);
        break;
    case End::Rollback:
        isc_rollback_transaction(&status, &FHandle);
        break;
    case End::RollbackRetaining:
        isc_rollback_retaining(&status, &FHandle);
        break;
    }
    // Tested before Check, which would raise; callers need the false result to decide whether the
    // loss matters.
    if (status.ConnectionLost()) {
        if (FConnection)
            FConnection->DropLostAttachment();
        else
            AttachmentLost();
        return false;
    }
    fbapi::Check(status);
    FChanged = false;
    // A retaining end leaves the handle set, so the transaction is still active and its idle timer
    // keeps running.
    if (!Active() && FIdleTimer)
        FIdleTimer->Disarm();
    NoteWork();
    return true;
}

// A commit of changes that a dropped attachment took along reports them.
void FbTransaction::Keep(End how)
{
    // After a loss noticed earlier the handle is 0 and Finish would return true, so without this
    // call the commit would seem to succeed.
    ReportLostChanges();
    if (!Finish(how))
        ReportLostChanges();
}

// A rollback wanted the changes gone: a dropped attachment took them.
void FbTransaction::Discard(End how)
{
    // Cleared on both sides of Finish: here for a loss noticed earlier, below for one that Finish
    // itself discovers.
    FLostChanges = false;
    Finish(how);
    FLostChanges = false;
}

void FbTransaction::Commit()
{
    Keep(End::Commit);
}

void FbTransaction::CommitRetaining()
{
    Keep(End::CommitRetaining);
}

void FbTransaction::Rollback()
{
    Discard(End::Rollback);
}

void FbTransaction::RollbackRetaining()
{
    Discard(End::RollbackRetaining);
}

void FbTransaction::EndForDetach(bool commit)
{
    if (!Active())
        return;
    try {
        // Changes lost with a dropped attachment stay to be reported on the next use.
        if (!Finish(commit ? End::Commit : End::Rollback) && !commit)
            FLostChanges = false;
        return;
    } catch (const Exception &error) {
        qWarning().noquote() << "Firebird transaction end failed:" << error.what();
    }
    // The failed call may have left the transaction open, so it is rolled back; the status is
    // ignored because the handle is given up either way.
    fbapi::Status status;
    isc_rollback_transaction(&status, &FHandle);
    // Whatever is left dies with the attachment.
    FHandle = 0;
    FChanged = false;
    if (FIdleTimer)
        FIdleTimer->Disarm();
}

void FbTransaction::CommitWhenIdle()
{
    // Runs from the event loop: nothing may escape.
    EndForDetach(true);
}

int FbTransaction::IdleTimer() const
{
    return FIdleTimer ? FIdleTimer->Interval() : 0;
}

void FbTransaction::SetIdleTimer(int milliseconds)
{
    if (!FIdleTimer) {
        FIdleTimer = std::make_unique<FbIdleTimer>([this] { CommitWhenIdle(); });
        // A transaction already running has passed the Arm in StartIfInactive, so the new timer is
        // armed here.
        if (Active())
            FIdleTimer->Arm();
    }
    FIdleTimer->SetInterval(milliseconds);
}

void FbTransaction::NoteWork()
{
    if (FIdleTimer)
        FIdleTimer->Touch();
    if (FConnection)
        FConnection->NoteWork();
}

void FbTransaction::ExecuteImmediate(const QString &sql)
{
    Run([&] {
        StartIfInactive();
        FbConnection &connection = Connection();
        const QByteArray text = connection.EncodeText(sql);
        fbapi::Status status;
        // Length 0 tells the client that the text ends at its null byte. The handle goes by
        // address, so the client can zero it when the statement ends the transaction.
        isc_dsql_execute_immediate(&status, &connection.Handle(), &FHandle, 0, text.constData(), 1, nullptr);
        fbapi::Check(status, sql);
    });
    // COMMIT or ROLLBACK sent as a statement ends the transaction behind our back.
    if (Active()) {
        // The text is not examined, so any statement that leaves the transaction active counts as
        // a change, a savepoint included. A later loss is then reported rather than the work
        // silently repeated.
        NoteChange();
    } else {
        FChanged = false;
        if (FIdleTimer)
            FIdleTimer->Disarm();
    }
    NoteWork();
}

void FbTransaction::SetSavepoint(const QString &name)
{
    // SQL takes no parameter for a savepoint name, so it becomes part of the text and has to pass
    // CheckSqlName first.
    ExecuteImmediate(QStringLiteral("SAVEPOINT ") + CheckSqlName(name));
}

void FbTransaction::ReleaseSavepoint(const QString &name)
{
    ExecuteImmediate(QStringLiteral("RELEASE SAVEPOINT ") + CheckSqlName(name));
}

void FbTransaction::RollbackToSavepoint(const QString &name)
{
    // FChanged stays set, since changes made before the savepoint are still uncommitted.
    ExecuteImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + CheckSqlName(name));
}
