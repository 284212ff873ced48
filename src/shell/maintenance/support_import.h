#pragma once

#include <QString>
#include <QStringList>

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

    // Steps of Run, for tests.
    // Each archive is checked, unpacked into a staging folder, its regular
    // files moved into the archive's folder, and deleted; an archive with a
    // member whose path would leave the folder is refused whole.
    void UnpackArchives();
    // "ClientID" of the one database's global configuration; 0 when it
    // cannot be read.
    static int ReadClientID(const QString &Database);

private:
    void Unpack(const QString &Archive);
    QStringList ListMembers(const QString &Archive);
    void RunArchiver(const QStringList &Arguments, QByteArray *Output = nullptr);
    int AskClientNumber(const QStringList &Bases, const QStringList &Reports, const QStringList &Scripts);
    void File(const QString &Source, const QString &Target);

    QString FFolder;
    QString FClientsFolder;
};

// The switch "GetSupport" of the login's creation: its value is the folder.
int RunSupportImport(const QString &Folder);
