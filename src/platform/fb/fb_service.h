#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>

using FbHandle = unsigned int;

// The Firebird services API for maintenance of a database file: backup,
// restore, validation and the write mode. An empty server works in this
// process (embedded engine); otherwise the services of that server are used.
// Each call runs to the end before it returns; the service's report reaches
// the output handler line by line as it comes. A database file that another
// process's engine has open raises EFbDatabaseInUse.
class FbService {
public:
    enum class BackupOption {
        IgnoreChecksums = 0x01,
        IgnoreLimbo = 0x02,
        NoGarbageCollection = 0x04,
    };
    Q_DECLARE_FLAGS(BackupOptions, BackupOption)

    enum class RestoreOption {
        NoValidityCheck = 0x01,
        // Replaces an existing database file; without it an existing file is an error.
        Replace = 0x02,
    };
    Q_DECLARE_FLAGS(RestoreOptions, RestoreOption)

    enum class ValidateOption {
        IgnoreChecksum = 0x01,
        // Repairs what validation finds.
        Mend = 0x02,
        // Changes nothing, not even pages found allocated and unused. Mend overrides it.
        ReadOnly = 0x04,
    };
    Q_DECLARE_FLAGS(ValidateOptions, ValidateOption)

    enum class WriteMode { Async, Sync };

    using Output = std::function<void(const QString &line)>;

    FbService(QString server, QString userName, QString password);

    // With an output handler the services report verbosely.
    void Backup(const QString &database, const QString &backupFile, BackupOptions options, const Output &output = {});
    void Restore(const QString &backupFile, const QString &database, int pageSize, RestoreOptions options,
                 const Output &output = {});
    // Validates every page and record; what it finds reaches the output
    // handler. Unless mended, damage (an error, or a damaged record) raises
    // EDatabaseError; page warnings alone (lost space) do not.
    void Validate(const QString &database, ValidateOptions options, const Output &output = {});
    void SetWriteMode(const QString &database, WriteMode mode);
    // Full shutdown: no one may attach until Online, and the engine lets go
    // of the file. Refused at once (EFbError, isc_shutfail) while anyone else
    // is attached. False when the database already was in full shutdown.
    bool Shutdown(const QString &database);
    // Ends a shutdown: everyone may attach again.
    void Online(const QString &database);
    // The server's root folder (where it keeps its own files), as the server
    // reports it.
    QString RootDirectory();

    // Backup and restore with the backup file on this computer, whatever
    // computer the server runs on: the service streams the backup to this
    // process, or reads it from it. Raises EFileError when the local file
    // cannot be written or read, EDatabaseError when the service fails or
    // cannot stream (a server older than Firebird 2.5).
    void BackupToLocalFile(const QString &database, const QString &localFile, BackupOptions options);
    void RestoreFromLocalFile(const QString &localFile, const QString &database, int pageSize, RestoreOptions options);

private:
    // What a validation found, as the service reported it.
    struct Findings {
        QStringList lines;
        bool damage = false;
    };

    void Attach(FbHandle &handle, const QString &database);
    // A validation reports its findings as the failure of the service; they
    // are returned instead of raised.
    Findings Run(const QString &database, const QByteArray &request, const Output &output);
    // Starts the request and queries the service until it ends: Answer
    // reads each answer and says whether the service has more to say; Send
    // gives what goes to the service with the next query.
    void Stream(const QString &database, const QByteArray &request, const QByteArray &items,
                const std::function<QByteArray()> &send, const std::function<bool(const char *, qsizetype)> &answer);

    QString FServer;
    QString FUserName;
    QString FPassword;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FbService::BackupOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(FbService::RestoreOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(FbService::ValidateOptions)
