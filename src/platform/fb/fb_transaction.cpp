#include "platform/fb/fb_transaction.h"

#include "platform/fb/fb_api.h"
#include "platform/fb/fb_idle_timer.h"
#include "platform/fb/fb_names.h"

#include <QDebug>

FbTransaction::FbTransaction(FbConnection &connection)
    : FConnection(&connection)
{
    connection.AddTransaction(this);
}

FbTransaction::~FbTransaction()
{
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
    FbConnection &connection = Connection();
    connection.Open();
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    fbapi::Status status;
    isc_start_transaction(&status, &FHandle, 1, &connection.Handle(), short(sizeof tpb), tpb);
    fbapi::Check(status);
    if (FIdleTimer)
        FIdleTimer->Arm();
    connection.NoteWork();
}

void FbTransaction::EnsureActive()
{
    if (!Active())
        StartTransaction();
}

void FbTransaction::Finish(End how)
{
    if (!Active())
        return;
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
    fbapi::Check(status);
    if (!Active() && FIdleTimer)
        FIdleTimer->Disarm();
    NoteWork();
}

void FbTransaction::Commit()
{
    Finish(End::Commit);
}

void FbTransaction::CommitRetaining()
{
    Finish(End::CommitRetaining);
}

void FbTransaction::Rollback()
{
    Finish(End::Rollback);
}

void FbTransaction::RollbackRetaining()
{
    Finish(End::RollbackRetaining);
}

void FbTransaction::EndForDetach(bool commit)
{
    if (!Active())
        return;
    try {
        Finish(commit ? End::Commit : End::Rollback);
        return;
    } catch (const Exception &error) {
        qWarning().noquote() << "Firebird transaction end failed:" << error.what();
    }
    fbapi::Status status;
    isc_rollback_transaction(&status, &FHandle);
    // Whatever is left dies with the attachment.
    FHandle = 0;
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
    EnsureActive();
    FbConnection &connection = Connection();
    const QByteArray text = connection.EncodeText(sql);
    fbapi::Status status;
    isc_dsql_execute_immediate(&status, &connection.Handle(), &FHandle, 0, text.constData(), 1, nullptr);
    fbapi::Check(status, sql);
    // COMMIT or ROLLBACK sent as a statement ends the transaction behind our back.
    if (!Active() && FIdleTimer)
        FIdleTimer->Disarm();
    NoteWork();
}

void FbTransaction::SetSavepoint(const QString &name)
{
    ExecuteImmediate(QStringLiteral("SAVEPOINT ") + CheckSqlName(name));
}

void FbTransaction::ReleaseSavepoint(const QString &name)
{
    ExecuteImmediate(QStringLiteral("RELEASE SAVEPOINT ") + CheckSqlName(name));
}

void FbTransaction::RollbackToSavepoint(const QString &name)
{
    ExecuteImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + CheckSqlName(name));
}
