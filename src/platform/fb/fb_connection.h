#pragma once

#include <QString>

#include <memory>
#include <vector>

class FbCodec;
class FbIdleTimer;
class FbTransaction;

using FbHandle = unsigned int;

// One attachment to a Firebird database through the C client library. A name
// without a host ("/data/BROFFERS.FDB") opens the file in this process
// (embedded engine); "host:/data/BROFFERS.FDB" goes to a server. Every
// attachment uses SQL dialect 1 and the character set of CharSet().
//
// Statements open the connection and start its transaction when needed, so an
// idle timer that closed them is invisible to callers. An attachment that the
// server dropped (a restart, a cut network) is attached again the same way on
// the next use (see FbTransaction). Objects of one connection belong to the
// thread that uses it.
class FbConnection {
public:
    FbConnection();
    ~FbConnection();
    FbConnection(const FbConnection &) = delete;
    FbConnection &operator=(const FbConnection &) = delete;

    // Connection settings; changing one while connected raises.
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &name);
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &name);
    const QString &Password() const { return FPassword; }
    void SetPassword(const QString &password);
    const QString &RoleName() const { return FRoleName; }
    void SetRoleName(const QString &role);
    // "UTF8" (the default) or "WIN1251": how texts travel between the program and the server.
    const QString &CharSet() const { return FCharSet; }
    void SetCharSet(const QString &charSet);

    // An open connection with no work for this long is closed; its active
    // transactions commit first. 0 (the default) keeps it open.
    int IdleTimer() const;
    void SetIdleTimer(int milliseconds);

    void Open();
    // Rolls back active transactions (work not committed is not kept), then detaches.
    void Close();
    bool Connected() const { return FHandle != 0; }

    // Creates the database file DatabaseName (page size in bytes) and stays
    // connected. Without forced writes the engine leaves its page writes to
    // the system's cache instead of waiting for each to reach the disk.
    void CreateDatabase(int pageSize = 8192, bool forcedWrites = true);
    // Drops the database (connecting first when needed); the connection is closed afterwards.
    void DropDatabase();

    FbTransaction &DefaultTransaction() { return *FDefaultTransaction; }

    // How often this process has asked to attach or create a database,
    // successful or not: over a network each one is a round trip.
    static quint64 AttachAttempts();

    // For the layer's own classes.
    FbHandle &Handle() { return FHandle; }
    // Counts attachments, so statements know when their prepared handles died.
    quint64 Attachment() const { return FAttachment; }
    void NoteWork();
    int CharSetId() const;
    QString DecodeText(const char *data, qsizetype size) const;
    QByteArray EncodeText(const QString &text) const;
    void AddTransaction(FbTransaction *transaction);
    void RemoveTransaction(FbTransaction *transaction);
    // Forgets an attachment that the server dropped: its transactions end,
    // remembering lost changes, and the next use attaches again.
    void DropLostAttachment();

private:
    void CheckClosed() const;
    QByteArray Dpb(bool forCreate, int pageSize, bool forcedWrites = true) const;
    void Attached();
    void Detach(bool commit);
    void ReleaseAttachment();
    void CloseWhenIdle();

    QString FDatabaseName;
    QString FUserName = QStringLiteral("SYSDBA");
    QString FPassword;
    QString FRoleName;
    QString FCharSet = QStringLiteral("UTF8");
    const FbCodec *FCodec;
    FbHandle FHandle = 0;
    quint64 FAttachment = 0;
    std::unique_ptr<FbIdleTimer> FIdleTimer;
    std::vector<FbTransaction *> FTransactions;
    std::unique_ptr<FbTransaction> FDefaultTransaction;
};
