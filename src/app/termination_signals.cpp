#include "app/termination_signals.h"

#include "foundation/process_flags.h"
#include "platform/fb/fb_signals.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal only writes a byte here; the event loop reads it.
int SignalPipe[2] = {-1, -1};

void Notify()
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
    errno = saved;
}

void OnSignal(int)
{
    Notify();
}

} // namespace

TerminationSignals::TerminationSignals()
{
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TerminationSignals::Quit);
    // The engine chains a handler it finds to its own; its own refuses below.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &FPreviousInt);
    sigaction(SIGTERM, &action, &FPreviousTerm);
    TakeOverEngineSignals(Notify);
}

TerminationSignals::~TerminationSignals()
{
    if (!FNotifier)
        return;
    TakeOverEngineSignals(nullptr);
    sigaction(SIGINT, &FPreviousInt, nullptr);
    sigaction(SIGTERM, &FPreviousTerm, nullptr);
}

void TerminationSignals::Quit()
{
    char bytes[16];
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    Flags().EndingBySignal = true;
    // Nobody is there to answer: from now on every question takes its
    // cautious answer, so no closing step waits on a box.
    SetMessageDialogHandler(nullptr);
    SetInputQueryHandler(nullptr);
    // The windows close through their closing steps; one that keeps itself
    // open (a designer going back a step, say) must not keep the process.
    QCoreApplication::quit();
    QCoreApplication::exit(0);
}

int ExecUntilEnded()
{
    return Flags().EndingBySignal ? 0 : QCoreApplication::exec();
}
