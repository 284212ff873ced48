#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// Files a customer's support package under the client's folder: the
// package's archives (".rar", ".zip", in its sub-folders too) are unpacked
// in place, then its catalogue database goes to ClientsFolder + "NNN/DATA/
// brglobal.fdb" and its report templates and scripts to "NNN/REPORTS/", NNN
// being the client number read from the database's configuration or asked
// for. Returns the client number (0 when nothing was filed); the login
// takes it as its database number.
class SupportImport {
public:
    SupportImport(QString Folder, QString ClientsFolder);

    int Run();

    // The archive program ("bsdtar" unless a test sets another).
    QString ArchiveProgram = QStringLiteral("bsdtar");
    // What the package's archives may unpack to, all together: a package
    // holds one catalogue database (the largest some hundred megabytes) and
    // some hundred templates and scripts; the bounds leave a wide margin.
    // An archive that would pass them is refused.
    qint64 MaxUnpackedBytes = qint64(2) << 30;
    qint64 MaxUnpackedEntries = 5000;
    // The longest member path the listing may give on average (a path's
    // limit on Linux): MaxUnpackedEntries of them bound the listing.
    static constexpr qint64 MaxMemberPathBytes = 4096;

    // Steps of Run, for tests.
    // Each archive is checked, unpacked into a staging folder, its regular
    // files moved into the archive's folder, and deleted; an archive with a
    // member whose path would leave the folder or could not be a path here
    // (a name or the whole too long), or one that unpacks past the bounds
    // above, is refused whole and leaves no staging folder. A refusal names
    // the member, and tells what the archiver complained of, in a few short
    // lines.
    void UnpackArchives();
    // "ClientID" of the one database's global configuration; 0 when it
    // cannot be read.
    static int ReadClientID(const QString &Database);

private:
    void Unpack(const QString &Archive);
    // Reads the archive's listing as the archiver writes it and stops the
    // archiver at the first member that would leave the folder or could not
    // be a path, the first past MaxUnpackedEntries or a listing past its
    // byte bound.
    void CheckMembers(const QString &Archive);
    // Watch is called again and again while the archiver runs and once more
    // after it ended; what it raises stops the archiver.
    void RunArchiver(const QStringList &Arguments, const std::function<void(QProcess &)> &Watch);
    int AskClientNumber(const QStringList &Bases, const QStringList &Reports, const QStringList &Scripts);
    void File(const QString &Source, const QString &Target);

    // Raises when the archive, having brought that much, passes the bounds.
    void CheckUnpacked(const QString &Archive, qint64 Bytes, qint64 Entries) const;
    [[noreturn]] void RefuseUnpacking(const QString &Archive) const;

    QString FFolder;
    QString FClientsFolder;
    // What the archives unpacked so far brought.
    qint64 FUnpackedBytes = 0;
    qint64 FUnpackedEntries = 0;
};

// The switch "GetSupport" of the login's creation: its value is the folder.
int RunSupportImport(const QString &Folder);
