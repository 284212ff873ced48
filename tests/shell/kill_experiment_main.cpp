// The full kill experiment: for each variation named on the command line (all
// when none) BRELMOX_KILLS writers (130 unless set) are killed at random
// moments, and the figures and every message seen are printed.
//
//   kill_experiment [VARIATION...]

#include "kill_experiment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using Validation = KillSettings::Validation;

const KillSettings Variations[] = {
    {.Name = QStringLiteral("plain")},
    {.Name = QStringLiteral("validate"), .Validate = Validation::Between},
    {.Name = QStringLiteral("validate-in-use"), .Validate = Validation::WhileWriting},
    {.Name = QStringLiteral("mend"), .Validate = Validation::Mend},
    {.Name = QStringLiteral("async"), .ForcedWrites = false},
    {.Name = QStringLiteral("async-validate"), .Validate = Validation::Between, .ForcedWrites = false},
    {.Name = QStringLiteral("buffers-validate"), .Validate = Validation::Between, .Buffers = 50},
    {.Name = QStringLiteral("shared-lock-validate"), .Validate = Validation::Between, .SharedLockFolder = true},
    {.Name = QStringLiteral("shared-lock-in-use"), .Validate = Validation::WhileWriting, .SharedLockFolder = true},
};

const QString User = QStringLiteral("ivanov");

// A data folder where a session of User has started, made by the helper
// with a lock folder of its own.
bool PrepareFolder(const QString &folder)
{
    QTemporaryDir lockFolder;
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral(BRELMOX_START_HELPER), {QStringLiteral("session"), folder, User});
    return start.waitForFinished(300000) && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // This process reads the databases itself, on a lock folder of its own.
    const QTemporaryDir lockFolder;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockFolder.path()));
    if (!KillExperiment::ToolsFound()) {
        std::fprintf(stderr, "gfix is not installed\n");
        return 2;
    }
    const int kills = qEnvironmentVariableIsSet("BRELMOX_KILLS") ? qEnvironmentVariableIntValue("BRELMOX_KILLS") : 130;
    const QStringList chosen = app.arguments().mid(1);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data/"));
    if (!PrepareFolder(folder)) {
        std::fprintf(stderr, "the data folder could not be prepared\n");
        return 1;
    }
    const KillExperiment experiment(QStringLiteral(BRELMOX_START_HELPER), folder, User);
    int damaged = 0;
    for (const KillSettings &settings : Variations) {
        if (!chosen.isEmpty() && !chosen.contains(settings.Name))
            continue;
        const KillFigures figures = experiment.Run(settings, kills, 1500);
        damaged += figures.Damaged;
        std::printf("%s: %d kills, %d damaged, %d validations refused, %d writers refused\n",
                    qPrintable(settings.Name), figures.Kills, figures.Damaged, figures.ValidationsRefused,
                    figures.WritersRefused);
        for (auto message = figures.Messages.cbegin(); message != figures.Messages.cend(); ++message)
            std::printf("  %dx %s\n", message.value(), qPrintable(message.key()));
        std::fflush(stdout);
    }
    return damaged > 0 ? 1 : 0;
}
