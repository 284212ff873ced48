// A login to a local data folder as the program runs it: the first-start
// check of the folder, the login window, the connect (server field,
// credentials, the user's login) and the working session's data modules and
// windows, until the orders window shows. The folder is as a first start
// and one earlier login of the user left it. The first login of the run also
// pays for loading the database engine, as every start of the program does;
// the logins of the benchmark's table find it loaded. A program's next start
// loads it again: after the table two logins run in processes of their own,
// as the program's next starts would. Target: under 1 s. The first login
// on the fresh folder, which makes the databases and their schema, is
// printed with its own target: under 3 s on a quiet machine. The output
// gives the time of each step, by the login window's gauge marks.

#include "bench_support.h"

#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "offers/ui/view_offers_f.h"
#include "platform/message_dialog.h"
#include "shell/first_start.h"
#include "shell/login_f.h"
#include "shell/session_setup.h"
#include "shell/work_session.h"

#include <QApplication>
#include <QProcess>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// What the login window's gauge showed, and when (ms since the start).
struct Mark {
    int Gauge;
    double Ms;
};

struct LoginRun {
    double TotalMs = 0;
    std::vector<Mark> Marks;
};

// Ends the session as soon as the orders window shows, noting the time.
class SessionWatch : public QObject {
public:
    SessionWatch(const QElapsedTimer &Clock, LoginRun &Run)
        : FClock(Clock)
        , FRun(Run)
    {
        qApp->installEventFilter(this);
    }
    ~SessionWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *session = qobject_cast<TViewOffersF *>(watched)) {
                FRun.TotalMs = double(FClock.nsecsElapsed()) / 1e6;
                QTimer::singleShot(0, session, &QDialog::accept);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &FClock;
    LoginRun &FRun;
};

QString &Folder()
{
    static QString folder;
    return folder;
}

LoginRun LogIn()
{
    LoginRun run;
    QElapsedTimer clock;
    clock.start();
    SessionWatch watch(clock, run);
    const ConnectionValues &values = Connection();
    PrepareFirstStart(Folder(), values.DatabaseUser, values.DatabasePassword);
    {
        TLoginF login;
        QObject::connect(login.PB, &QProgressBar::valueChanged, [&](int Value) {
            run.Marks.push_back({Value, double(clock.nsecsElapsed()) / 1e6});
        });
        login.UServer->setEditText(Folder());
        login.UBase->setValue(0);
        login.UUser->setEditText(QStringLiteral("1"));
        login.UPsw->clear();
        login.ConnectA->trigger();
    }
    // As at the program's end.
    Session().TearDown();
    WaitForClearThread();
    FreeBRSRV();
    return run;
}

std::vector<LoginRun> &Runs()
{
    static std::vector<LoginRun> runs;
    return runs;
}

void BM_LoginToLocalFolder(benchmark::State &state)
{
    for (auto _ : state) {
        const LoginRun run = LogIn();
        state.SetIterationTime(run.TotalMs / 1000);
        Runs().push_back(run);
    }
}
BENCHMARK(BM_LoginToLocalFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Set in the environment of a login run as a process of its own: the folder
// of the run that started it.
const char *const HomeVariable = "BRELMOX_LOGIN_BENCH_HOME";

void PrintSteps(const char *Title, const LoginRun &Run)
{
    std::printf("%s: %.0f ms to the orders window\n", Title, Run.TotalMs);
    double before = 0;
    for (const Mark &mark : Run.Marks) {
        std::printf("  gauge %3d at %7.1f ms (+%.1f)\n", mark.Gauge, mark.Ms, mark.Ms - before);
        before = mark.Ms;
    }
    std::printf("  window   at %7.1f ms (+%.1f)\n", Run.TotalMs, Run.TotalMs - before);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setApplicationName(QStringLiteral("Brelmox"));
    QTemporaryDir ownHome;
    const QString home = qEnvironmentVariableIsSet(HomeVariable) ? qEnvironmentVariable(HomeVariable) : ownHome.path();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, home + QStringLiteral("/machine"));
    Folder() = home + QStringLiteral("/data/");
    InstallUiHandlers();
    InstallSessionFactories();
    // A message would stop the run: it is printed and answered.
    SetMessageDialogHandler([](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Text));
        return int(mrOk);
    });

    if (qEnvironmentVariableIsSet(HomeVariable)) {
        PrintSteps("login in a process of its own", LogIn());
        return 0;
    }
    // The user's first login makes the personal databases and the schema.
    const LoginRun first = LogIn();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    PrintSteps("first login on the fresh folder", first);
    std::printf("first login on the fresh folder: %.0f ms (target under 3000 ms on a quiet machine): %s\n",
                first.TotalMs, Outcome(first.TotalMs < 3000));
    if (!Runs().empty()) {
        PrintSteps("next login (engine loaded)", Runs().front());
        PrintSteps("last login", Runs().back());
    }
    for (int start = 0; start < 2; ++start) {
        QProcess next;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(HomeVariable), ownHome.path());
        next.setProcessEnvironment(environment);
        next.setProcessChannelMode(QProcess::ForwardedChannels);
        next.start(QCoreApplication::applicationFilePath(), {});
        next.waitForFinished(-1);
    }
    return 0;
}
