/*
 * Holds one database attachment and drives what depends on it: the registered transactions, the
 * idle timer and the codec for texts. Open and CreateDatabase build a parameter block, attach and
 * finish in Attached, which starts a new attachment number and arms the timer. Close, the idle
 * timer and the destructor go through Detach, which ends the transactions before the attachment is
 * released. A dropped attachment takes its own way, DropLostAttachment, and meets the others again
 * in ReleaseAttachment. FHandle being nonzero is the one sign of being connected.
 */
#include "platform/fb/fb_connection.h"

#include "platform/fb/fb_api.h"
#include "platform/fb/fb_codec.h"
#include "platform/fb/fb_file_holders.h"
#include "platform/fb/fb_idle_timer.h"
#include "platform/fb/fb_transaction.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {

// Shared by the connections of all threads, hence atomic.
std::atomic<quint64> attachAttempts{0};

} // namespace

// FCodec is looked up from the default FCharSet, so FCharSet must stay declared before it. The
// default name is a known one, and SetCharSet refuses unknown ones, so FCodec is never null.
FbConnection::FbConnection()
    : FCodec(FbCodec::Find(FCharSet))
    , FDefaultTransaction(std::make_unique<FbTransaction>(*this))
{
}

// The connection owns only its default transaction. Others may outlive it, so those still in the
// list are told that it is gone and must not use it again.
FbConnection::~FbConnection()
{
    Detach(false);
    FDefaultTransaction.reset();
    for (FbTransaction *transaction : FTransactions)
        transaction->ConnectionGone();
}

void FbConnection::CheckClosed() const
{
    if (Connected())
        throw EDatabaseError(QStringLiteral("{Нельзя изменить параметры открытого соединения с базой %s}"), {FDatabaseName});
}

void FbConnection::SetDatabaseName(const QString &name)
{
    CheckClosed();
    FDatabaseName = name;
}

void FbConnection::SetUserName(const QString &name)
{
    CheckClosed();
    FUserName = name;
}

void FbConnection::SetPassword(const QString &password)
{
    CheckClosed();
    FPassword = password;
}

void FbConnection::SetRoleName(const QString &role)
{
    CheckClosed();
    FRoleName = role;
}

void FbConnection::SetCharSet(const QString &charSet)
{
    CheckClosed();
    // The codec is found before either field changes, so an unsupported name leaves both as they
    // were. FCharSet takes the codec's own spelling: " utf8 " is stored as "UTF8".
    const FbCodec *codec = FbCodec::Find(charSet);
    if (!codec)
        throw EDatabaseError(QStringLiteral("{Неподдерживаемая кодировка соединения: %s}"), {charSet});
    FCodec = codec;
    FCharSet = codec->Name();
}

int FbConnection::CharSetId() const
{
    return FCodec->Id();
}

int FbConnection::IdleTimer() const
{
    return FIdleTimer ? FIdleTimer->Interval() : 0;
}

void FbConnection::SetIdleTimer(int milliseconds)
{
    if (!FIdleTimer) {
        FIdleTimer = std::make_unique<FbIdleTimer>([this] { CloseWhenIdle(); });
        // Attached arms the timer only if it exists, so a timer made while the connection is open
        // has to be armed here.
        if (Connected())
            FIdleTimer->Arm();
    }
    FIdleTimer->SetInterval(milliseconds);
}

// pageSize counts only when forCreate is set. Forced writes are mentioned only to turn them off;
// otherwise the block leaves the setting alone. An empty password or role is left out, and a
// string over 255 bytes raises in ParamBlock.
QByteArray FbConnection::Dpb(bool forCreate, int pageSize, bool forcedWrites) const
{
    fbapi::ParamBlock dpb(isc_dpb_version1);
    dpb.String(isc_dpb_user_name, FUserName.toUtf8());
    if (!FPassword.isEmpty())
        dpb.String(isc_dpb_password, FPassword.toUtf8());
    if (!FRoleName.isEmpty())
        dpb.String(isc_dpb_sql_role_name, FRoleName.toUtf8());
    dpb.String(isc_dpb_lc_ctype, FCharSet.toLatin1());
    dpb.Int(isc_dpb_sql_dialect, 1);
    if (forCreate)
        dpb.Int(isc_dpb_page_size, pageSize);
    if (!forcedWrites)
        dpb.Int(isc_dpb_force_write, 0);
    // The size is passed because the block contains zero bytes (a page size of 8192 is stored as
    // 00 20 00 00 in hex), and a copy up to the first zero would cut it short.
    return QByteArray(dpb.Data(), dpb.Size());
}

void FbConnection::Open()
{
    if (Connected())
        return;
    if (FDatabaseName.isEmpty())
        throw EDatabaseError(QStringLiteral("{Не задано имя базы данных}"));
    fbapi::PrepareClient();
    const QByteArray dpb = Dpb(false, 0);
    const QByteArray name = fbapi::FileName(FDatabaseName);
    fbapi::Status status;
    // The handle goes into a local first, so a failed attach leaves FHandle at 0 and the
    // connection closed.
    FbHandle handle = 0;
    ++attachAttempts;
    isc_attach_database(&status, short(name.size()), name.constData(), &handle, short(dpb.size()), dpb.constData());
    if (status.Failed()) {
        // Another engine holds the file: the user can end the program that does.
        const QStringList holders = status.Contains(isc_already_opened) ? FileHolders(FDatabaseName) : QStringList();
        if (!holders.isEmpty())
            fbapi::Raise(status, QStringLiteral("{Не удалось открыть базу данных %s}. {Она открыта другой программой}: %s"),
                         {FDatabaseName, holders.join(QStringLiteral(", "))});
        fbapi::Raise(status, QStringLiteral("{Не удалось открыть базу данных %s}"), {FDatabaseName});
    }
    FHandle = handle;
    Attached();
}

void FbConnection::CreateDatabase(int pageSize, bool forcedWrites)
{
    CheckClosed();
    if (FDatabaseName.isEmpty())
        throw EDatabaseError(QStringLiteral("{Не задано имя базы данных}"));
    fbapi::PrepareClient();
    const QByteArray dpb = Dpb(true, pageSize, forcedWrites);
    const QByteArray name = fbapi::FileName(FDatabaseName);
    fbapi::Status status;
    FbHandle handle = 0;
    ++attachAttempts;
    isc_create_database(&status, short(name.size()), name.constData(), &handle, short(dpb.size()), dpb.constData(), 0);
    if (status.Failed())
        fbapi::Raise(status, QStringLiteral("{Не удалось создать базу данных %s}"), {FDatabaseName});
    FHandle = handle;
    Attached();
}

void FbConnection::DropDatabase()
{
    // The client drops the database it is attached to, so a connection is needed first. The drop
    // also ends the attachment, which is why ReleaseAttachment is not called afterwards.
    Open();
    for (FbTransaction *transaction : FTransactions)
        transaction->EndForDetach(false);
    fbapi::Status status;
    isc_drop_database(&status, &FHandle);
    if (status.Failed())
        fbapi::Raise(status, QStringLiteral("{Не удалось удалить базу данных %s}"), {FDatabaseName});
    FHandle = 0;
    if (FIdleTimer)
        FIdleTimer->Disarm();
}

void FbConnection::Close()
{
    Detach(false);
}

void FbConnection::Attached()
{
    // A statement prepared under attachment 1 that now finds 2 knows that its handle is dead, even
    // if the new FHandle happens to have the same value.
    ++FAttachment;
    if (FIdleTimer)
        FIdleTimer->Arm();
}

void FbConnection::Detach(bool commit)
{
    if (!Connected())
        return;
    // The transactions end first, as the engine refuses to detach while one is active.
    // EndForDetach must not add or remove transactions, since that would break this walk over the
    // list.
    for (FbTransaction *transaction : FTransactions)
        transaction->EndForDetach(commit);
    ReleaseAttachment();
}

void FbConnection::DropLostAttachment()
{
    if (!Connected())
        return;
    // The server can no longer commit or roll back here, so the transactions are told of the loss
    // instead of being ended through EndForDetach.
    for (FbTransaction *transaction : FTransactions)
        transaction->AttachmentLost();
    ReleaseAttachment();
}

void FbConnection::ReleaseAttachment()
{
    fbapi::Status status;
    // The engine's detach of a database's last attachment loops for ever
    // when it finds EINTR in errno, as a signal that interrupted a wait leaves it.
    errno = 0;
    isc_detach_database(&status, &FHandle);
    // A failed detach (a lost server) leaves nothing we could still use; for
    // a dropped attachment it frees what the client holds.
    FHandle = 0;
    if (FIdleTimer)
        FIdleTimer->Disarm();
}

quint64 FbConnection::AttachAttempts()
{
    return attachAttempts;
}

void FbConnection::CloseWhenIdle()
{
    // Commits, unlike Close: the caller did not ask for this end, so its work must not be lost.
    Detach(true);
}

void FbConnection::NoteWork()
{
    if (FIdleTimer)
        FIdleTimer->Touch();
}

QString FbConnection::DecodeText(const char *data, qsizetype size) const
{
    return FCodec->Decode(data, size);
}

QByteArray FbConnection::EncodeText(const QString &text) const
{
    QByteArray bytes;
    // Raises rather than sending a text with characters replaced; the message quotes at most the
    // first 60 characters.
    if (!FCodec->Encode(text, bytes))
        throw EDatabaseError(QStringLiteral("{Текст нельзя передать в кодировке %s: %s}"), {FCharSet, text.left(60)});
    return bytes;
}

void FbConnection::AddTransaction(FbTransaction *transaction)
{
    // The list holds bare pointers, so a transaction has to be removed before it is destroyed.
    FTransactions.push_back(transaction);
}

void FbConnection::RemoveTransaction(FbTransaction *transaction)
{
    FTransactions.erase(std::remove(FTransactions.begin(), FTransactions.end(), transaction), FTransactions.end());
}
