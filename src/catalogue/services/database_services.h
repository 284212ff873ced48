#pragma once

#include "catalogue/services/service_log.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TBRSRV;

// Where the packing commands look for files: the program's own folders and
// the client's, each with a trailing "/".
struct PackedFileFolders {
    QString Reports;
    QString Scripts;
    QString ClientReports;
    QString ClientScripts;
};

// The maintenance commands of the databases behind the catalogue editor:
// wiping and cleaning the orders database, the cutting history, the report
// templates and scripts stored in userparams, the update number, the least
// program build and dated backups. Questions belong to the caller; these
// only do the work and write the log.
class DatabaseServices {
public:
    DatabaseServices(TBRSRV &Module, ServiceLog Log);

    // Every order, batch and cut history row deleted and the order, batch
    // and construction numbering restarted, as one transaction: all of it
    // or, after a failure, nothing.
    void WipeOrders();
    // Drops the day of the last orphan clean-up and runs the clean-up
    // again, waiting for the running one and for the new one.
    void CleanOrders();
    // Deletes the stored report templates (Templates) or scripts, one log
    // line a file; returns how many went.
    int ClearStoredFiles(bool Templates);
    void ClearOptHistory();

    // Packs one template (compressed) or script (as it is) from the
    // program's folder and then from the client's, which wins; a missing
    // file is skipped. Returns how many files were stored.
    int LoadRep(int ID, const QString &FileName, const PackedFileFolders &Folders);
    int LoadScript(int ID, const QString &FileName, const PackedFileFolders &Folders);
    // Every template of the ID table, then the report list's (10001 ...
    // 10499, named by ReportFileName).
    void CompactForms(const PackedFileFolders &Folders, const std::function<QString(int ReportID)> &ReportFileName);
    void CompactScripts(const PackedFileFolders &Folders);

    // The stored update number; 0 when there is none or it does not read.
    int UpdateNumber();
    // Stores the typed update number with the time stamp of Now ("hh:mm -
    // d.MM.yyyy"); a text that is no integer raises before anything is written.
    void SetUpdateNumber(const QString &Typed, const QDateTime &Now);
    // The least build that may open the catalogue as stored; empty when none.
    QString MinimumBuild();
    void SetMinimumBuild(const QString &Typed);

    // Backs up the catalogue and prices databases into the folder "archive"
    // beside them and restores each as "_BRGLOBAL_<stamp>.fdb" and
    // "_BRPRICES_<stamp>.fdb"; returns the two restored files. A failure
    // raises with the server's message and removes what it had restored.
    QStringList MakeBackup(const QDateTime &ServerTime);

private:
    void StoreFile(int ID, const QString &FileName, const QByteArray &Contents, const QString &Path);
    int Pack(int ID, const QString &FileName, const QStringList &Folders, bool Compressed);

    TBRSRV &FModule;
    ServiceLog FLog;
};

// The stamp of a backup: the date and time without ":".
QString BackupStamp(const QDateTime &Time);
// The text as an integer; otherwise raises the translated Message with the
// text for its "%s".
int TypedInteger(const QString &Text, const QString &Message);
