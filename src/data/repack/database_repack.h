#pragma once

#include <QString>

#include <functional>

// The files of one repack, derived from the database file: with P its folder
// and N its name up to the first ".", the working copy P + N + "_copy.fdb",
// the archive P + N + "_copy.fdk", the rebuilt file P + N + "_fix.fdb" and,
// once the rebuilt file has taken the database's place, the previous database
// kept as P + N + "_old.fdb".
struct RepackFiles {
    QString Base;
    QString Copy;
    QString Archive;
    QString Fix;
    QString Old;

    static RepackFiles For(const QString &base);
};

// The repack of a database file (the logic of the window TFixBaseF): the file
// is copied, the copy validated and mended, backed up to the archive and
// restored from it into a new file, whose text columns are optionally
// converted to UTF8 and whose writes become synchronous. Only when all of that
// succeeded does the new file take the database's name, with the previous
// file kept beside it; a failure leaves the database file as it was.
//
// The database is shut for every attachment from the copy to the swap, and a
// repack refuses to start while anyone else is attached, naming them. Should
// the process end half-way, the database stays shut, whole, until the next
// repack, which takes it as it is.
//
// The database must be a local file. With an empty server the services run in
// this process (embedded engine), otherwise on that server (e.g. "localhost").
class DatabaseRepack {
public:
    using Log = std::function<void(const QString &line)>;

    explicit DatabaseRepack(QString server = {});

    // CheckBoxAnsiToUTF: convert the text columns to UTF8.
    bool AnsiToUtf() const { return FAnsiToUtf; }
    void SetAnsiToUtf(bool convert) { FAnsiToUtf = convert; }
    // Receives each line of the repack's report as it comes (MemoStatus).
    void SetLog(Log log) { FLog = std::move(log); }
    // Runs as a confirmed repack starts, before its first line: the log
    // shows one run at a time.
    void SetClearLog(std::function<void()> clear) { FClearLog = std::move(clear); }

    // RepackAExecute: with Confirm the user is asked first, and anything but
    // OK ends here (false). Raises with the reason when a step fails.
    bool RepackAExecute(const QString &Base, bool Confirm);

    // The last database chosen, kept for the next window (registry value "BaseFix").
    static QString LoadBaseFix();
    static void SaveBaseFix(const QString &Base);

private:
    void Run(const RepackFiles &files);
    void Add(const QString &line);
    void AddElapsed();
    void CopyBase(const RepackFiles &files);
    void ConvertAnsiToUtf(const QString &database);
    void SwapIn(const RepackFiles &files);
    QString ServiceName(const QString &file) const;

    QString FServer;
    bool FAnsiToUtf = false;
    Log FLog;
    std::function<void()> FClearLog;
    qint64 FStart = 0;
    // The size of the database as it was copied.
    qint64 FBaseSize = -1;
};
