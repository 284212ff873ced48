#include "kill_experiment.h"

#include "foundation/connection_values.h"
#include "foundation/utils/crc32.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

namespace {

using Validation = KillSettings::Validation;

const QString Orders = QStringLiteral("BROFFERS.FDB");
const int ToolTimeout = 120000;

QString Gfix()
{
    return QStandardPaths::findExecutable(QStringLiteral("gfix"));
}

// Hands out lock folders: one for the whole run when they are shared, a
// fresh one for every process otherwise, kept until the run's cycle ends.
class LockFolders {
public:
    explicit LockFolders(bool shared)
        : FShared(shared)
    {
    }

    QString Next()
    {
        if (!FShared || FFolders.empty())
            FFolders.push_back(std::make_unique<QTemporaryDir>());
        return FFolders.back()->path();
    }

    // A killed process may have left the lock files in any state; the next
    // cycle gets folders of its own.
    void EndCycle()
    {
        if (!FShared)
            FFolders.clear();
    }

private:
    bool FShared;
    std::vector<std::unique_ptr<QTemporaryDir>> FFolders;
};

void Start(QProcess &process, const QString &program, const QStringList &arguments, const QString &lockFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
}

struct ToolRun {
    int ExitCode = -1;
    QString Output;
};

ToolRun Finish(QProcess &process)
{
    if (!process.waitForFinished(ToolTimeout)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("did not end within two minutes")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

void StartGfix(QProcess &process, const QStringList &switches, const QString &database, const QString &lockFolder)
{
    Start(process, Gfix(), switches + QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA"), database},
          lockFolder);
}

ToolRun RunGfix(const QStringList &switches, const QString &database, const QString &lockFolder)
{
    QProcess process;
    StartGfix(process, switches, database, lockFolder);
    return Finish(process);
}

// Every row of the constructions read twice, in stored order with all its
// columns and blobs and by the key's index, each model matching its
// checksum, through the program's own connection; the fault, or nothing.
QString ReadConstructions(const QString &database)
{
    try {
        const ConnectionValues defaults;
        FbConnection orders;
        orders.SetDatabaseName(database);
        orders.SetUserName(defaults.DatabaseUser);
        orders.SetPassword(defaults.DatabasePassword);
        FbStatement rows(orders.DefaultTransaction(), QStringLiteral("select * from constructions"));
        rows.Execute();
        int count = 0;
        while (rows.Fetch()) {
            ++count;
            for (int column = 0; column < rows.ColumnCount(); ++column)
                rows.Value(column);
            if (quint32(rows.Value(QStringLiteral("CRCMODEL")).toInt()) !=
                CRC32OfBuffer(rows.Value(QStringLiteral("MODEL")).toByteArray()))
                return QStringLiteral("the model of construction %1 does not match its checksum")
                    .arg(rows.Value(QStringLiteral("ID")).toInt());
        }
        rows.Close();
        const int indexed = FbSelectValue(orders.DefaultTransaction(),
                                          QStringLiteral("select count(*) from constructions where id > -2147483647"))
                                .toInt();
        if (indexed != count)
            return QStringLiteral("%1 rows in stored order, %2 by the key").arg(count).arg(indexed);
        return QString();
    } catch (const Exception &error) {
        return error.Message();
    }
}

// A tool's output as one line, without the run's own folder names and numbers.
QString Message(const QString &output, const QString &folder)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString kept = line.simplified();
        if (!kept.isEmpty() && !kept.startsWith(QLatin1String("QStandardPaths:")))
            lines << kept;
    }
    // Counts and page numbers differ from kill to kill; the kinds of message count.
    static const QRegularExpression number(QStringLiteral(R"(\b\d+\b)"));
    return lines.join(QStringLiteral(" | ")).replace(folder, QStringLiteral("FOLDER")).replace(number, QStringLiteral("N"));
}

class Run {
public:
    Run(const KillSettings &settings, QString helper, QString folder, QString user)
        : FSettings(settings)
        , FHelper(std::move(helper))
        , FTemplate(std::move(folder))
        , FUser(std::move(user))
        , FLocks(settings.SharedLockFolder)
    {
        FreshCopy();
    }

    void Cycle(int window)
    {
        Write(window);
        if (FSettings.Validate == Validation::Between)
            Validate({QStringLiteral("-v"), QStringLiteral("-full")}, QStringLiteral("validation"));
        else if (FSettings.Validate == Validation::Mend)
            Validate({QStringLiteral("-mend")}, QStringLiteral("mend"));
        if (!Whole()) {
            ++FFigures.Damaged;
            FreshCopy();
        }
        FLocks.EndCycle();
    }

    const KillFigures &Figures() const { return FFigures; }

private:
    QString Database() const { return FWork->filePath(Orders); }

    void Note(const QString &source, const QString &output)
    {
        const QString message = Message(output, FWork->path());
        if (!message.isEmpty())
            ++FFigures.Messages[source + QStringLiteral(": ") + message];
    }

    void FreshCopy()
    {
        FWork = std::make_unique<QTemporaryDir>();
        const QDir source(FTemplate);
        for (const QString &file : source.entryList({QStringLiteral("*.FDB")}, QDir::Files))
            QFile::copy(source.filePath(file), FWork->filePath(file));
        Note(QStringLiteral("write mode"),
             RunGfix({QStringLiteral("-write"), FSettings.ForcedWrites ? QStringLiteral("sync") : QStringLiteral("async")},
                     Database(), FLocks.Next())
                 .Output);
        if (FSettings.Buffers > 0)
            Note(QStringLiteral("buffers"),
                 RunGfix({QStringLiteral("-buffers"), QString::number(FSettings.Buffers)}, Database(), FLocks.Next()).Output);
    }

    // One writer, killed at a random moment of its writing; with validation
    // while writing, gfix starts at a random moment while the writer has the
    // database, so that how long the writer takes to start on a busy machine
    // decides nothing.
    void Write(int window)
    {
        QRandomGenerator &random = *QRandomGenerator::global();
        QProcess writer;
        Start(writer, FHelper, {QStringLiteral("constructions"), FWork->path() + QLatin1Char('/'), FUser}, FLocks.Next());
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        while (!output.contains("writing\n") && writer.state() != QProcess::NotRunning && clock.elapsed() < ToolTimeout) {
            writer.waitForReadyRead(5);
            output += writer.readAll();
        }
        const bool validateWhileWriting = FSettings.Validate == Validation::WhileWriting;
        QProcess validation;
        bool validationStarted = false;
        if (output.contains("writing\n")) {
            const qint64 killAt = clock.elapsed() + random.bounded(window + 1);
            const qint64 validationAt = clock.elapsed() + random.bounded(window + 1);
            while (clock.elapsed() < killAt && writer.state() != QProcess::NotRunning) {
                QThread::msleep(2);
                if (validateWhileWriting && !validationStarted && clock.elapsed() >= validationAt) {
                    StartGfix(validation, {QStringLiteral("-v"), QStringLiteral("-full")}, Database(), FLocks.Next());
                    validationStarted = true;
                }
            }
        }
        if (writer.state() != QProcess::NotRunning) {
            if (output.contains("writing\n"))
                ++FFigures.Kills;
            writer.kill();
            writer.waitForFinished();
        } else {
            ++FFigures.WritersRefused;
            Note(QStringLiteral("writer"), QString::fromLocal8Bit(output + writer.readAll()).remove(QStringLiteral("writing")));
        }
        if (validateWhileWriting) {
            if (!validationStarted)
                StartGfix(validation, {QStringLiteral("-v"), QStringLiteral("-full")}, Database(), FLocks.Next());
            const ToolRun run = Finish(validation);
            if (run.Output.contains(QLatin1String("already opened")))
                ++FFigures.ValidationsRefused;
            Note(QStringLiteral("validation while writing"), run.Output);
        }
    }

    void Validate(const QStringList &switches, const QString &source)
    {
        Note(source, RunGfix(switches, Database(), FLocks.Next()).Output);
    }

    // Read-only validation of every page and record, then a reading of every
    // row and blob in this process.
    bool Whole()
    {
        const ToolRun validation =
            RunGfix({QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n")}, Database(), FLocks.Next());
        Note(QStringLiteral("check"), validation.Output);
        const QString fault = ReadConstructions(Database());
        Note(QStringLiteral("reading"), fault);
        // Page warnings are pages a killed writer had allocated and not yet
        // linked: lost space, not damage.
        static const QRegularExpression errors(QStringLiteral(R"(errors\s*:\s*[1-9])"));
        return validation.ExitCode == 0 && !errors.match(validation.Output).hasMatch() && fault.isEmpty();
    }

    KillSettings FSettings;
    QString FHelper;
    QString FTemplate;
    QString FUser;
    LockFolders FLocks;
    std::unique_ptr<QTemporaryDir> FWork;
    KillFigures FFigures;
};

} // namespace

KillExperiment::KillExperiment(QString helper, QString folder, QString user)
    : FHelper(std::move(helper))
    , FFolder(std::move(folder))
    , FUser(std::move(user))
{
}

bool KillExperiment::ToolsFound()
{
    return !Gfix().isEmpty();
}

KillFigures KillExperiment::Run(const KillSettings &settings, int kills, int window) const
{
    ::Run run(settings, FHelper, FFolder, FUser);
    // A writer refused every time must not keep the run going for ever.
    for (int cycle = 0; run.Figures().Kills < kills && cycle < 3 * kills; ++cycle)
        run.Cycle(window);
    return run.Figures();
}
