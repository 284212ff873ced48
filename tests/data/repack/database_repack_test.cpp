#include "data/repack/database_repack.h"

#include "common/shared_template.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

// A charset-less domain as old databases have it (its bytes are Windows-1251),
// a Windows-1251 column, a binary column and a blob.
const QString Schema = QStringLiteral(R"(
CREATE DOMAIN DNAME AS VARCHAR(80);
CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME DNAME,
  NOTE VARCHAR(200) CHARACTER SET WIN1251, CODE VARCHAR(16) CHARACTER SET OCTETS, IMG BLOB SUB_TYPE 0);
COMMIT;
)");
constexpr int RowCount = 300;

const QString OthersAttached =
    QStringLiteral("{К базе данных %s подключены другие пользователи; отключите их и повторите}:\n%s");

QString Name(int id)
{
    return QStringLiteral("Окно ") + QString::number(id);
}

QByteArray Code(int id)
{
    return QByteArray("\x00\xff", 2) + QByteArray::number(id);
}

void CreateBase(const QString &file)
{
    FbConnection connection;
    connection.SetDatabaseName(file);
    connection.SetCharSet(QStringLiteral("WIN1251"));
    connection.CreateDatabase();
    FbTransaction &transaction = connection.DefaultTransaction();
    FbScript(transaction).Execute(Schema);
    FbStatement insert(transaction, QStringLiteral("insert into goods values (?, ?, ?, ?, ?)"));
    for (int id = 1; id <= RowCount; ++id) {
        insert.SetParam(0, id);
        insert.SetParam(1, Name(id));
        insert.SetParam(2, QString(QStringLiteral("Дверь ") + QString(id % 50, QChar(0x436))));
        insert.SetParam(3, Code(id));
        insert.SetParam(4, QByteArray(500 + id, char(id)));
        insert.Execute();
    }
    transaction.Commit();
    connection.Close();
}

// Every row as a text, read through a connection of that character set.
QStringList Rows(const QString &file, const QString &charSet = QStringLiteral("WIN1251"))
{
    FbConnection connection;
    connection.SetDatabaseName(file);
    connection.SetCharSet(charSet);
    FbStatement select(connection.DefaultTransaction(),
                       QStringLiteral("select id, name, note, code, img from goods order by id"));
    select.Execute();
    QStringList rows;
    while (select.Fetch()) {
        rows << select.Value(0).toString() + QLatin1Char('|') + select.Value(1).toString() + QLatin1Char('|') +
                    select.Value(2).toString() + QLatin1Char('|') + QString::fromLatin1(select.Value(3).toByteArray().toHex()) +
                    QLatin1Char('|') +
                    QString::fromLatin1(QCryptographicHash::hash(select.Value(4).toByteArray(), QCryptographicHash::Md5).toHex());
    }
    return rows;
}

QVariant SelectValue(const QString &file, const QString &sql)
{
    FbConnection connection;
    connection.SetDatabaseName(file);
    return FbSelectValue(connection.DefaultTransaction(), sql);
}

// RDB$CHARACTER_SET_ID of a column: 0 none, 1 octets, 4 UTF8, 52 Windows-1251.
int ColumnCharSet(const QString &file, const QString &column)
{
    return SelectValue(file, QStringLiteral("select f.rdb$character_set_id from rdb$relation_fields rf "
                                            "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                            "where rf.rdb$relation_name = 'GOODS' and rf.rdb$field_name = '") +
                                 column + QStringLiteral("'"))
        .toInt();
}

// The bytes of a database past its header page, which the repack's shutdown
// and the online after it rewrite.
QByteArray FileHash(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly) || !input.seek(8192))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&input);
    return hash.result();
}

// Another program on the database (see attach_child); it ends when it goes
// out of scope.
class OtherProgram {
public:
    explicit OtherProgram(const QStringList &arguments)
    {
        FProcess.start(QStringLiteral(ATTACH_CHILD), arguments);
        FProcess.waitForStarted();
    }
    ~OtherProgram()
    {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(60000)) {
            ADD_FAILURE() << "attach_child did not end";
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    // Waits for the program to print that line.
    bool Printed(const QByteArray &line)
    {
        while (!FOutput.contains(QByteArray(line + '\n'))) {
            if (!FProcess.waitForReadyRead(120000))
                return false;
            FOutput += FProcess.readAllStandardOutput();
        }
        return true;
    }
    qint64 Pid() const { return FProcess.processId(); }

private:
    QProcess FProcess;
    QByteArray FOutput;
};

class Repack : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const QString source = SharedTemplate(QStringLiteral("repack"), ProgramBuildKey(), CreateBase);
        ASSERT_TRUE(FFolder.isValid());
        FBase = FFolder.filePath(QStringLiteral("BRGLOBAL.FDB"));
        CopyTemplateFile(source, FBase);
        FFiles = RepackFiles::For(FBase);
        FRows = Rows(FBase);
        FHash = FileHash(FBase);
        ASSERT_EQ(FRows.size(), RowCount);
    }

    // The database is byte for byte what it was, it opens with every row,
    // and no previous file was set aside. (Opening a database writes to it,
    // so the bytes to compare next time are taken afresh.)
    void ExpectUntouched()
    {
        EXPECT_EQ(FileHash(FBase), FHash);
        EXPECT_FALSE(QFile::exists(FFiles.Old));
        EXPECT_EQ(Rows(FBase), FRows);
        FHash = FileHash(FBase);
    }

    // Left shut by a repack that died half-way: nobody attaches, and the
    // database is what it was.
    void ExpectShutAndWhole()
    {
        EXPECT_EQ(FileHash(FBase), FHash);
        EXPECT_FALSE(QFile::exists(FFiles.Old));
        try {
            Rows(FBase);
            ADD_FAILURE() << "attached to a database left shut";
        } catch (const EFbError &error) {
            EXPECT_TRUE(error.FbMessage().contains(QStringLiteral("shutdown"))) << error.what();
        }
    }

    // The repack refuses to start with Message, which names Holder.
    void ExpectRefused(const QString &message, const QString &holder = {})
    {
        try {
            DatabaseRepack().RepackAExecute(FBase, false);
            ADD_FAILURE() << "repacked while the database was held";
        } catch (const EDatabaseError &error) {
            EXPECT_EQ(error.RawMessage(), message);
            EXPECT_TRUE(error.Message().contains(holder)) << error.what();
        }
    }

    QTemporaryDir FFolder;
    QString FBase;
    RepackFiles FFiles;
    QStringList FRows;
    QByteArray FHash;
};

} // namespace

TEST(RepackFiles, AreNamedAfterTheDatabaseUpToItsFirstDot)
{
    const struct {
        QString base, copy, archive, fix, old;
    } cases[] = {
        {QStringLiteral("/data/BRGLOBAL.FDB"), QStringLiteral("/data/BRGLOBAL_copy.fdb"),
         QStringLiteral("/data/BRGLOBAL_copy.fdk"), QStringLiteral("/data/BRGLOBAL_fix.fdb"),
         QStringLiteral("/data/BRGLOBAL_old.fdb")},
        {QStringLiteral("/data/BRGLOBAL.IVANOV.FDB"), QStringLiteral("/data/BRGLOBAL_copy.fdb"),
         QStringLiteral("/data/BRGLOBAL_copy.fdk"), QStringLiteral("/data/BRGLOBAL_fix.fdb"),
         QStringLiteral("/data/BRGLOBAL_old.fdb")},
        {QStringLiteral("/my.data/BASE"), QStringLiteral("/my.data/BASE_copy.fdb"), QStringLiteral("/my.data/BASE_copy.fdk"),
         QStringLiteral("/my.data/BASE_fix.fdb"), QStringLiteral("/my.data/BASE_old.fdb")},
        {QStringLiteral("BROFFERS.FDB"), QStringLiteral("BROFFERS_copy.fdb"), QStringLiteral("BROFFERS_copy.fdk"),
         QStringLiteral("BROFFERS_fix.fdb"), QStringLiteral("BROFFERS_old.fdb")},
    };
    for (const auto &c : cases) {
        const RepackFiles files = RepackFiles::For(c.base);
        EXPECT_EQ(files.Base, c.base);
        EXPECT_EQ(files.Copy, c.copy) << c.base.toStdString();
        EXPECT_EQ(files.Archive, c.archive) << c.base.toStdString();
        EXPECT_EQ(files.Fix, c.fix) << c.base.toStdString();
        EXPECT_EQ(files.Old, c.old) << c.base.toStdString();
    }
}

TEST_F(Repack, RebuildsTheDatabaseWithEveryRowAndKeepsThePreviousFile)
{
    QStringList log{QStringLiteral("a line of before")};
    DatabaseRepack repack;
    repack.SetLog([&log](const QString &line) { log << line; });
    repack.SetClearLog([&log] { log.clear(); });
    ASSERT_TRUE(repack.RepackAExecute(FBase, false));

    EXPECT_EQ(Rows(FBase), FRows);
    EXPECT_NE(FileHash(FBase), FHash);
    EXPECT_EQ(FileHash(FFiles.Old), FHash);
    EXPECT_EQ(Rows(FFiles.Old), FRows);
    EXPECT_FALSE(QFile::exists(FFiles.Fix));
    EXPECT_EQ(SelectValue(FBase, QStringLiteral("select mon$forced_writes from mon$database")).toInt(), 1);
    // Without the conversion the character sets stay.
    EXPECT_EQ(ColumnCharSet(FBase, QStringLiteral("NAME")), 0);
    EXPECT_EQ(ColumnCharSet(FBase, QStringLiteral("NOTE")), 52);

    const QString report = log.join(QLatin1Char('\n'));
    for (const QString &step : QStringList{QStringLiteral("Начат процесс перепаковки базы данных \"") + FBase + QLatin1Char('"'),
                                QStringLiteral("Копирование файла \"") + FBase + QStringLiteral("\" -> \"") + FFiles.Copy,
                                QStringLiteral("Экспорт данных из \"") + FFiles.Copy + QStringLiteral("\" -> \"") +
                                    FFiles.Archive,
                                QStringLiteral("Создание базы \"") + FFiles.Fix + QStringLiteral("\" <- \"") +
                                    FFiles.Archive,
                                QStringLiteral("Процесс перепаковки базы данных \"") + FBase + QStringLiteral("\" завершен."),
                                QStringLiteral("GOODS")})
        EXPECT_TRUE(report.contains(step)) << step.toStdString() << "\n" << report.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(log.constLast()).hasMatch());

    // A second repack replaces the previous file set aside by the first,
    // and its log is its own.
    const QByteArray repacked = FileHash(FBase);
    repack.RepackAExecute(FBase, false);
    EXPECT_EQ(FileHash(FFiles.Old), repacked);
    EXPECT_TRUE(log.constFirst().startsWith(QStringLiteral("Начат процесс перепаковки"))) << log.constFirst().toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("Начат процесс перепаковки")).size(), 1);
    EXPECT_EQ(Rows(FBase), FRows);
}

TEST_F(Repack, ConvertsTheTextColumnsToUtf8)
{
    DatabaseRepack repack;
    repack.SetAnsiToUtf(true);
    QStringList log;
    repack.SetLog([&log](const QString &line) { log << line; });
    repack.RepackAExecute(FBase, false);

    EXPECT_EQ(ColumnCharSet(FBase, QStringLiteral("NAME")), 4);
    EXPECT_EQ(ColumnCharSet(FBase, QStringLiteral("NOTE")), 4);
    // Binary columns are no text.
    EXPECT_EQ(ColumnCharSet(FBase, QStringLiteral("CODE")), 1);
    EXPECT_EQ(Rows(FBase, QStringLiteral("UTF8")), FRows);
    EXPECT_EQ(SelectValue(FBase, QStringLiteral("select name from goods where id = 7")).toString(), Name(7));
    EXPECT_TRUE(log.contains(QStringLiteral("Converting GOODS.NOTE"))) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Converting GOODS.CODE")));
}

TEST_F(Repack, AFailedStepLeavesTheDatabaseAsItWas)
{
    // A folder in the place of a file the repack writes makes that step fail.
    for (const QString *blocked : {&FFiles.Copy, &FFiles.Archive, &FFiles.Fix}) {
        ASSERT_TRUE(QDir().mkdir(*blocked));
        DatabaseRepack repack;
        EXPECT_THROW(repack.RepackAExecute(FBase, false), Exception) << blocked->toStdString();
        ExpectUntouched();
        QDir(*blocked).removeRecursively();
    }
}

// A connection attached to the database keeps the repack from starting and
// goes on as before; one that comes while the repack runs is refused. Every
// row committed through them is in the database afterwards.
TEST_F(Repack, NoOtherAttachmentWritesWhileTheDatabaseIsRebuilt)
{
    const auto insert = [](FbConnection &connection, int id) {
        FbExecute(connection.DefaultTransaction(), QStringLiteral("insert into goods (id) values (?)"), {id});
        connection.DefaultTransaction().Commit();
    };
    FbConnection attached;
    attached.SetDatabaseName(FBase);
    insert(attached, RowCount + 1);
    ExpectRefused(OthersAttached, QStringLiteral("SYSDBA, PID ") + QString::number(QCoreApplication::applicationPid()));
    EXPECT_FALSE(QFile::exists(FFiles.Copy));
    insert(attached, RowCount + 2);
    attached.Close();

    QString refusal;
    DatabaseRepack repack;
    repack.SetLog([&](const QString &line) {
        if (!line.startsWith(QStringLiteral("Экспорт данных")))
            return;
        FbConnection late;
        late.SetDatabaseName(FBase);
        try {
            insert(late, RowCount + 3);
        } catch (const EFbError &error) {
            refusal = error.FbMessage();
        }
    });
    ASSERT_TRUE(repack.RepackAExecute(FBase, false));
    EXPECT_TRUE(refusal.contains(QStringLiteral("shutdown"))) << refusal.toStdString();
    FbConnection after;
    after.SetDatabaseName(FBase);
    insert(after, RowCount + 4);
    after.Close();
    const QStringList rows = Rows(FBase);
    ASSERT_EQ(rows.size(), RowCount + 3);
    EXPECT_TRUE(rows[RowCount + 1].startsWith(QString::number(RowCount + 2) + QLatin1Char('|')));
    EXPECT_TRUE(rows[RowCount + 2].startsWith(QString::number(RowCount + 4) + QLatin1Char('|')));
}

TEST_F(Repack, AMissingFileOrACancelledQuestionChangesNothing)
{
    DatabaseRepack repack;
    const QString missing = FFolder.filePath(QStringLiteral("MISSING.FDB"));
    try {
        repack.RepackAExecute(missing, false);
        ADD_FAILURE() << "no error";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.Message().contains(missing)) << error.what();
    }
    EXPECT_THROW(repack.RepackAExecute(QString(), false), EFileError);
    EXPECT_FALSE(QFile::exists(FFolder.filePath(QStringLiteral("MISSING_copy.fdb"))));

    bool cleared = false;
    repack.SetClearLog([&cleared] { cleared = true; });
    QString question;
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&question](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            question = text;
            return int(mrCancel);
        });
    EXPECT_FALSE(repack.RepackAExecute(FBase, true));
    SetMessageDialogHandler(previous);
    EXPECT_EQ(question, QStringLiteral("{Начать процесс перепаковки файла} \"") + FBase + QStringLiteral("\" ?"));
    EXPECT_FALSE(cleared) << "the log of the last run stays until a repack starts";
    EXPECT_FALSE(QFile::exists(FFiles.Copy));
    ExpectUntouched();
}

TEST_F(Repack, KillingTheProcessHalfWayLeavesTheDatabaseWhole)
{
    // The child stops inside the step that follows each of these lines.
    for (const QString &after : {QStringLiteral("Копирование файла"), QStringLiteral("Подготовка к экспорту"),
                                 QStringLiteral("Экспорт данных"), QStringLiteral("Создание базы")}) {
        // A lock folder of its own: the child dies holding what it holds
        // there, which would freeze every later attachment through it.
        QTemporaryDir lockFolder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(REPACK_CHILD), {FBase, after});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        while (!output.contains("PAUSED\n") && child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains("PAUSED\n")) << after.toStdString() << "\n"
                                                 << output.constData() << child.readAllStandardError().constData();
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        ExpectShutAndWhole();
    }
    // What the killed repacks left behind does not stand in the way of the next one.
    DatabaseRepack repack;
    repack.RepackAExecute(FBase, false);
    EXPECT_EQ(Rows(FBase), FRows);
    EXPECT_EQ(Rows(FFiles.Old), FRows);
}

// Another program attached in its own engine keeps the repack from
// starting; the refusal names it, and the database stays as it was.
TEST_F(Repack, AnotherProgramAttachedInItsOwnEngineIsNamed)
{
    {
        OtherProgram other({QStringLiteral("attach"), FBase});
        ASSERT_TRUE(other.Printed("ATTACHED"));
        ExpectRefused(OthersAttached, QStringLiteral("attach_child (PID %1)").arg(other.Pid()));
    }
    EXPECT_FALSE(QFile::exists(FFiles.Copy));
    EXPECT_FALSE(QFile::exists(FFiles.Old));
    EXPECT_EQ(Rows(FBase), FRows);
}

// A program that cannot be found holding the file (here it holds it under
// another name, a link) still keeps the repack from starting, which says
// that the database is open in another program.
TEST_F(Repack, AProgramHoldingTheDatabaseUnseenIsToldAsAnotherProgram)
{
    const QString link = FFolder.filePath(QStringLiteral("LINK.FDB"));
    ASSERT_EQ(::link(QFile::encodeName(FBase).constData(), QFile::encodeName(link).constData()), 0);
    {
        OtherProgram other({QStringLiteral("open"), link, QStringLiteral("6000")});
        ASSERT_TRUE(other.Printed("OPENING"));
        ExpectRefused(QStringLiteral("{База данных %s открыта другой программой; закройте её и повторите}"));
    }
    EXPECT_FALSE(QFile::exists(FFiles.Copy));
    EXPECT_EQ(Rows(FBase), FRows);
}

// Another program that opens the database just as the rebuilt file takes
// its place (a workstation retrying its login, refused while the database is
// shut) holds the previous file for a moment. The repack is done all the
// same: the previous file opens again once the other program lets go; when
// it does not let go in time, the log says the previous file stays shut, and
// a repack of that file opens it.
TEST_F(Repack, AnotherProgramOpeningTheDatabaseAtTheSwapLeavesTheRepackDone)
{
    const struct {
        const char *Case;
        int HoldMs;
        QString LastLine;
    } cases[] = {
        {"lets go soon", 1000, QStringLiteral("Прежняя база данных сохранена в файле \"") + FFiles.Old + QLatin1Char('"')},
        {"holds on", 6000,
         QStringLiteral("Прежняя база данных сохранена в файле \"") + FFiles.Old +
             QStringLiteral("\", но осталась закрытой для подключений; перепаковка этого файла откроет её")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        std::optional<OtherProgram> other;
        QStringList log;
        DatabaseRepack repack;
        repack.SetLog([&](const QString &line) {
            log << line;
            // The last step before the swap.
            if (!line.startsWith(QStringLiteral("Setting SYNC WRITES MODE")))
                return;
            other.emplace(QStringList{QStringLiteral("open"), FBase, QString::number(c.HoldMs)});
            EXPECT_TRUE(other->Printed("OPENING"));
        });
        try {
            EXPECT_TRUE(repack.RepackAExecute(FBase, false));
        } catch (const Exception &error) {
            ADD_FAILURE() << error.what();
        }
        other.reset();
        EXPECT_EQ(Rows(FBase), FRows);
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log[log.size() - 2], c.LastLine) << log.join(QLatin1Char('\n')).toStdString();
    }
    // The previous file of the last run stayed shut.
    EXPECT_THROW(Rows(FFiles.Old), EFbError);
    const QString old = FFiles.Old;
    DatabaseRepack().RepackAExecute(old, false);
    EXPECT_EQ(Rows(old), FRows);
}
