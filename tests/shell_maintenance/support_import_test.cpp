/*
 * Drives SupportImport over packages a client might send: archives, loose reports and databases
 * that are to be filed under the client's numbered folder. The fixture lays out an input folder
 * and a target path and answers the program's dialogs by itself, recording what was asked. Some
 * archives are made with bsdtar or built byte by byte; where the archiver's own behaviour matters,
 * a shell script takes its place. The refusal tests then compare folder listings, so that a
 * leftover staging folder or a lost archive would show.
 */
#include "shell/maintenance/support_import.h"

#include "data_test_support.h"
#include "maintenance_test_support.h"

#include "data/settings/config_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include <QDir>
#include <QProcess>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

// An archive made by bsdtar in Folder from the given files of Folder, with
// bsdtar's Options (such as -s to rewrite member names).
void MakeZip(const QString &Folder, const QString &Archive, const QStringList &Files, const QStringList &Options = {})
{
    // With -a bsdtar picks the format from the archive's suffix. Options stand before the files,
    // since they have to come ahead of the members they apply to.
    const QStringList arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-cf"), Archive} + Options;
    QProcess tar;
    tar.setWorkingDirectory(Folder);
    tar.start(QStringLiteral("bsdtar"), arguments + Files);
    ASSERT_TRUE(tar.waitForFinished()) << "bsdtar";
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().constData();
    // The sources go once packed, so what the import finds later can have come from the archive
    // alone.
    for (const QString &file : Files)
        QFile::remove(Folder + QLatin1Char('/') + file);
}

// A tar archive with one member of that name, which may be longer than any
// file system takes: the name comes in a GNU long-name entry ahead of the
// member's own header.
QByteArray LongNameTar(const QByteArray &Name, const QByteArray &Content)
{
    // Tar data fills whole blocks of 512 bytes. The outer remainder keeps a full block from
    // gaining an empty one: 512 bytes get 0 zeros added, 513 get 511.
    const auto padded = [](QByteArray data) { return data.append(QByteArray((512 - data.size() % 512) % 512, '\0')); };
    // The fields lie at fixed offsets of the block, with numbers written as octal text; what is
    // not put stays zero.
    const auto header = [](const QByteArray &name, qsizetype size, char type) {
        QByteArray block(512, '\0');
        const auto put = [&block](qsizetype at, const QByteArray &field) { block.replace(at, field.size(), field); };
        put(0, name);
        put(100, "0000644");
        put(108, "0000000");
        put(116, "0000000");
        put(124, QByteArray::number(size, 8).rightJustified(11, '0'));
        put(136, "00000000000");
        // The checksum is taken with its own field holding eight spaces, so these go in before the
        // sum. The result then overwrites them as six octal digits, a zero and a space.
        put(148, "        ");
        block[156] = type;
        // Seven characters and the closing zero: the GNU form of the magic, which goes with the
        // long-name entry.
        put(257, QByteArray("ustar  ", 8));
        int sum = 0;
        for (const char byte : std::as_const(block))
            sum += uchar(byte);
        put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
        return block;
    };
    // The zero at the end belongs to the entry's data and is counted in its size.
    const QByteArray longName = Name + '\0';
    // The 'L' entry carries the name for the header after it, so "member" is never the name that
    // counts. Two empty blocks, 1024 bytes, end the archive.
    return header("././@LongLink", longName.size(), 'L') + padded(longName) + header("member", Content.size(), '0') +
           padded(Content) + QByteArray(1024, '\0');
}

// Gives each test a package folder with an empty sub, and a client path that does not exist yet.
// Dialogs are answered by handlers: the client number is Answer, messages are confirmed, and both
// are recorded in Asked and Messages.
class SupportImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Package = Folder.Path(QStringLiteral("package"));
        // The path ends in a slash because the tests append names such as "007/REPORTS" to it
        // directly.
        Clients = Folder.Path(QStringLiteral("clients")) + QLatin1Char('/');
        QDir().mkpath(Package + QStringLiteral("/sub"));
        PreviousInput = SetInputQueryHandler([this](const QString &caption, const QString &, QString &value) {
            Asked << caption;
            value = Answer;
            return true;
        });
        PreviousMessage = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            Messages << text;
            return int(mrOk);
        });
    }
    // The handlers hold a pointer to this fixture, so they have to be taken out before it is
    // destroyed.
    void TearDown() override
    {
        SetInputQueryHandler(PreviousInput);
        SetMessageDialogHandler(PreviousMessage);
    }

    DataTestFolder Folder;
    QString Package;
    QString Clients;
    QString Answer = QStringLiteral("7");
    QStringList Asked;
    QStringList Messages;
    InputQueryHandler PreviousInput;
    MessageDialogHandler PreviousMessage;
};

} // namespace

TEST_F(SupportImportTest, ReportsFromAnArchiveAskForTheClientAndKeepReplacedFiles)
{
    WriteFile(Package + QStringLiteral("/sub/order.fr3"), "new template");
    WriteFile(Package + QStringLiteral("/sub/calc.pas"), "begin end.");
    MakeZip(Package + QStringLiteral("/sub"), QStringLiteral("pack.zip"), {QStringLiteral("order.fr3"), QStringLiteral("calc.pas")});
    QDir().mkpath(Clients + QStringLiteral("007/REPORTS"));
    WriteFile(Clients + QStringLiteral("007/REPORTS/order.fr3"), "old template");

    // The answer "7" is returned as the number 7 and becomes the folder "007", filled up to three
    // digits.
    EXPECT_EQ(SupportImport(Package, Clients).Run(), 7);

    EXPECT_EQ(Asked, QStringList{QStringLiteral("Введите номер клиента")});
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadFileBytes(Clients + QStringLiteral("007/REPORTS/order.fr3")), "new template");
    EXPECT_EQ(ReadFileBytes(Clients + QStringLiteral("007/REPORTS/calc.pas")), "begin end.");
    // The replaced report must live on beside the new one, under its own name with an underscore
    // and some ending. The ending is not fixed here, so the file is looked up by pattern.
    const QStringList kept = QDir(Clients + QStringLiteral("007/REPORTS")).entryList({QStringLiteral("order.fr3_*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ReadFileBytes(Clients + QStringLiteral("007/REPORTS/") + kept.first()), "old template");
    // Sources and the archive are gone.
    EXPECT_EQ(QDir(Package + QStringLiteral("/sub")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SupportImportTest, MemberLeavingTheFolderRefusesTheArchive)
{
    // The -s rule puts ../../ in front of the member's name, so unpacking it as named would write
    // outside the package.
    WriteFile(Package + QStringLiteral("/evil.pas"), "escape");
    MakeZip(Package, QStringLiteral("evil.zip"), {QStringLiteral("evil.pas")},
            {QStringLiteral("-s"), QStringLiteral("|^|../../|")});
    EXPECT_THROW(SupportImport(Package, Clients).Run(), EFileError);
    // Counted from a staging folder inside the package, ../../ leads to the test's own folder,
    // which is where an escaped file would lie.
    EXPECT_FALSE(QFile::exists(Folder.Path(QStringLiteral("evil.pas"))));
    EXPECT_TRUE(QFile::exists(Package + QStringLiteral("/evil.zip")));
}

TEST_F(SupportImportTest, AnEncryptedArchiveIsRefusedWithoutWaitingForAPassphrase)
{
    WriteFile(Package + QStringLiteral("/order.fr3"), "template");
    MakeZip(Package, QStringLiteral("locked.zip"), {QStringLiteral("order.fr3")},
            {QStringLiteral("--options"), QStringLiteral("zip:encryption=zipcrypt"), QStringLiteral("--passphrase"),
             QStringLiteral("secret")});
    // The unpacking step is called by itself, so the exception cannot have come from the filing
    // that Run does later.
    EXPECT_THROW(SupportImport(Package, Clients).UnpackArchives(), Exception);
    // "sub" was made by SetUp; beside it just the untouched archive may remain, with no
    // half-unpacked file.
    EXPECT_EQ(QDir(Package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("locked.zip"), QStringLiteral("sub")}));
}

TEST_F(SupportImportTest, AMemberWhoseNameIsNoUtf8RefusesTheArchiveWholeAndLeavesNoStaging)
{
    // Old archivers wrote names in the code page of their system.
    const QString sub = Package + QStringLiteral("/sub");
    QDir().mkpath(sub + QStringLiteral("/src"));
    WriteFile(sub + QStringLiteral("/src/calc.pas"), "begin end.");
    // Written through a byte path, because a name going through QString would be encoded anew as
    // UTF-8. The name is given as raw bytes that do not form valid UTF-8.
    std::ofstream(QFile::encodeName(sub).toStdString() + "/src/\x8e\xa1\xe0\xa0\xa7\xa5\xe6.fr3") << "template";
    QProcess tar;
    tar.setWorkingDirectory(sub);
    // Made as ustar whatever the suffix says: its header holds the name as plain bytes, with no
    // note of the code page.
    tar.start(QStringLiteral("bsdtar"), {QStringLiteral("--format"), QStringLiteral("ustar"), QStringLiteral("-cf"),
                                         QStringLiteral("cp866.zip"), QStringLiteral("src")});
    ASSERT_TRUE(tar.waitForFinished()) << "bsdtar";
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().constData();
    std::filesystem::remove_all(QFile::encodeName(sub).toStdString() + "/src");

    try {
        SupportImport(Package, Clients).UnpackArchives();
        ADD_FAILURE() << "the archive was taken";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("UTF-8"))) << error.Message().toStdString();
    }
    // Hidden and system entries are listed too, so a staging folder with a leading dot or a
    // dangling link would not be missed. calc.pas has a good name, yet it must not be unpacked
    // either.
    EXPECT_EQ(QDir(sub).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("cp866.zip")});
}

TEST_F(SupportImportTest, AnArchiveUnpackingPastTheBoundsIsRefusedAndLeavesNothing)
{
    // Eight megabytes of zeros pack into some kilobytes.
    std::ofstream(QFile::encodeName(Package + QStringLiteral("/zeros.fdb")).toStdString(), std::ios::binary)
        << std::string(8 << 20, '\0');
    MakeZip(Package, QStringLiteral("bomb.zip"), {QStringLiteral("zeros.fdb")});
    QStringList scripts;
    // Five files, one past the bound of four set below.
    for (int i = 0; i < 5; ++i) {
        scripts << QStringLiteral("%1.pas").arg(i);
        WriteFile(Package + QStringLiteral("/sub/") + scripts.last(), "begin end.");
    }
    MakeZip(Package + QStringLiteral("/sub"), QStringLiteral("many.zip"), scripts);

    // The cases trip different bounds. 8 << 20 is 8388608 bytes against a limit of 1048576, and
    // five files stand against four. The second case starts in sub, so it meets many.zip alone.
    const struct {
        const char *Case;
        QString Folder;
        QStringList Left;
    } cases[] = {
        {"more bytes than the bound", Package, {QStringLiteral("bomb.zip"), QStringLiteral("sub")}},
        {"more files than the bound", Package + QStringLiteral("/sub"), {QStringLiteral("many.zip")}},
    };
    for (const auto &c : cases) {
        SupportImport import(c.Folder, Clients);
        import.MaxUnpackedBytes = 1 << 20;
        import.MaxUnpackedEntries = 4;
        try {
            import.UnpackArchives();
            ADD_FAILURE() << c.Case << ": the archive was taken";
        } catch (const EFileError &error) {
            // The message is made from the limits in force, 1 << 20 bytes being told as 1 МБ, and
            // it names both limits whichever was passed.
            EXPECT_TRUE(error.Message().contains(QStringLiteral("1 МБ и 4 файлов"))) << error.Message().toStdString();
        }
        EXPECT_EQ(QDir(c.Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  c.Left)
            << c.Case;
    }
}

// A small archive may list members without end, or a name without end: the
// listing is read as it comes and the archiver stopped at the first member
// past the bound, or once the name is too long for a path, long before it
// would have ended by itself.
TEST_F(SupportImportTest, AnEndlessListingStopsTheArchiverAtTheBound)
{
    // The contents do not matter, since a script plays the archiver; the suffix is enough to have
    // the file taken as an archive.
    WriteFile(Package + QStringLiteral("/endless.zip"), "listed by the stand-in");
    // A marker file the script creates after its listing command is over.
    const QByteArray ended = QFile::encodeName(Folder.Path(QStringLiteral("ended")));
    // No limits are set in this test, so 5000 files is the bound SupportImport starts with. The
    // second listing has no line break at all, so a reader waiting for a full line would gather
    // 400 million characters.
    const struct {
        const char *what;
        const char *listing;
        QString refusal;
    } cases[] = {
        {"members without end", "seq 1 100000000", QStringLiteral("5000 файлов")},
        {"a name without end", "head -c 400000000 /dev/zero | tr '\\0' a",
         QStringLiteral("длиннее, чем допускает файловая система")},
    };
    for (const auto &[what, listing, refusal] : cases) {
        const QString archiver = Folder.Path(QStringLiteral("archiver"));
        // The shell goes on to touch even if its listing command dies on a closed pipe. A missing
        // marker therefore tells that the script itself was stopped, and not just its output cut
        // off.
        WriteFile(archiver, QByteArray("#!/bin/sh\n") + listing + "\ntouch '" + ended + "'\n");
        // WriteFile leaves the script without the right to run, so that is added here.
        QFile::setPermissions(archiver, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SupportImport import(Package, Clients);
        import.ArchiveProgram = archiver;
        try {
            import.UnpackArchives();
            ADD_FAILURE() << what << ": the archive was taken";
        } catch (const EFileError &error) {
            EXPECT_TRUE(error.Message().contains(refusal)) << what << ": " << error.Message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(QFile::decodeName(ended))) << what << ": the archiver ran to its end";
        EXPECT_TRUE(QFile::exists(Package + QStringLiteral("/endless.zip"))) << what;
    }
}

// A member whose name could not be a path here is refused in the listing,
// before the archiver tries to unpack it, and named in one short line; the
// archive stays and nothing is unpacked.
TEST_F(SupportImportTest, AMemberNameTooLongForAPathIsRefusedInOneShortLine)
{
    // The first name is 256 + 4 = 260 bytes, past the usual 255 for one name. The second keeps its
    // folders at 200 but adds up to 21 * 201 + 9 = 4230 bytes, past the 4096 of a path. The third
    // passes both limits by far.
    const struct {
        const char *Case;
        QByteArray Name;
    } cases[] = {
        {"a name past a name's limit", QByteArray(256, 'n') + ".fr3"},
        {"a path past a path's limit", QByteArray(200, 'd').append('/').repeated(21) + "order.fr3"},
        {"a name of a million characters", QByteArray(1000000, 'a')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // A tar under a .zip name, so the archive has to be told by its content and not by its
        // suffix.
        WriteFile(Package + QStringLiteral("/long.zip"), LongNameTar(c.Name, "template"));
        try {
            SupportImport(Package, Clients).UnpackArchives();
            ADD_FAILURE() << "the archive was taken";
        } catch (const EFileError &error) {
            const QString message = error.Message();
            // The first 100 characters of the name must be quoted, enough to find the member,
            // while the size check below keeps the rest of a million characters out.
            EXPECT_TRUE(message.contains(QStringLiteral("длиннее, чем допускает файловая система: ") +
                                         QString::fromLatin1(c.Name.left(100))))
                << message.toStdString();
            EXPECT_FALSE(message.contains(QLatin1Char('\n')));
            EXPECT_LT(message.size(), 400);
        }
        EXPECT_EQ(QDir(Package).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("long.zip"), QStringLiteral("sub")}));
    }
}

// The archiver's complaints name members of any length, one a line: the
// refusal tells their beginning, in a few short lines.
TEST_F(SupportImportTest, TheArchiversComplaintsAreToldInAFewShortLines)
{
    WriteFile(Package + QStringLiteral("/pack.zip"), "unpacked by the stand-in");
    // The first script writes 12 lines of 200000 characters, the second 100000 short ones, so
    // neither a limit on line length nor one on the number of lines would do by itself.
    const std::pair<const char *, const char *> cases[] = {
        {"long lines", "for i in $(seq 12); do head -c 200000 /dev/zero | tr '\\0' e >&2; echo >&2; done"},
        {"many lines", "seq 100000 | sed 's/^/e: /' >&2"},
    };
    for (const auto &[what, complaints] : cases) {
        SCOPED_TRACE(what);
        const QString archiver = Folder.Path(QStringLiteral("archiver"));
        // Asked to list with -t, the script names one harmless member and succeeds. Called
        // otherwise it complains and ends with 1, so the failure comes at unpacking, after the
        // listing was accepted.
        WriteFile(archiver, QByteArray("#!/bin/sh\nif [ \"$1\" = -t ]; then echo order.fr3; exit 0; fi\n") + complaints +
                                "\nexit 1\n");
        QFile::setPermissions(archiver, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SupportImport import(Package, Clients);
        import.ArchiveProgram = archiver;
        try {
            import.UnpackArchives();
            ADD_FAILURE() << "the archive was taken";
        } catch (const Exception &error) {
            const QString message = error.Message();
            // Both scripts begin their complaints with an e, so one check fits both: the
            // archiver's path, then the start of what it said.
            EXPECT_TRUE(message.startsWith(archiver + QStringLiteral(": e"))) << message.left(200).toStdString();
            // Eight breaks allow nine lines at most.
            EXPECT_LE(message.count(QLatin1Char('\n')), 8);
            EXPECT_LT(message.size(), 2500);
        }
        EXPECT_TRUE(QFile::exists(Package + QStringLiteral("/pack.zip")));
    }
}

TEST_F(SupportImportTest, DatabaseWithItsClientNumberIsFiledWithoutAsking)
{
    Folder.Started();
    {
        TECXMLParser config;
        config.Root()->NamedItem(QStringLiteral("ClientID"))->SetAsInteger(42);
        FbConnection connection;
        connection.SetDatabaseName(Folder.Path(QStringLiteral("BRGLOBAL.FDB")));
        FbTransaction transaction(connection);
        // The statement replaces row 0 if the database has one and adds it otherwise, so the test
        // does not depend on what the database came with.
        FbExecute(transaction, QStringLiteral("update or insert into userconfig (id, b1) values (0, ?) matching (id)"),
                  {config.SaveToBytesCompressed(ConfigStartKey, ConfigMultKey, ConfigKey)});
        transaction.Commit();
        // Committed and closed before the file is moved, so the number is in the file and no
        // connection holds it under its old name.
        connection.Close();
    }
    ASSERT_TRUE(QFile::rename(Folder.Path(QStringLiteral("BRGLOBAL.FDB")), Package + QStringLiteral("/client.fdb")));

    // 42 comes from the database and not from the dialog, whose answer would have been 7.
    EXPECT_EQ(SupportImport(Package, Clients).Run(), 42);

    EXPECT_TRUE(Asked.isEmpty());
    // The file takes the fixed name brglobal.fdb in folder "042", whatever it was called in the
    // package.
    EXPECT_TRUE(QFile::exists(Clients + QStringLiteral("042/DATA/brglobal.fdb")));
    EXPECT_FALSE(QFile::exists(Package + QStringLiteral("/client.fdb")));
}

TEST_F(SupportImportTest, NothingToFileAsksNothing)
{
    WriteFile(Package + QStringLiteral("/readme.txt"), "text");
    // A text file is nothing to file, so the result is 0, no number is asked for and not even the
    // clients' folder is created.
    EXPECT_EQ(SupportImport(Package, Clients).Run(), 0);
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_FALSE(QDir(Clients).exists());
}
