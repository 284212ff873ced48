#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// SIGINT and SIGTERM end the program as its own exit does: every event loop
// ends, so the session closes its windows and data modules and the database
// engine shuts down at exit. Nobody may be there to answer, so the windows
// close without their questions (Flags().EndingBySignal) and any question
// asked on the way takes its cautious answer. The engine's own handling of
// both is refused while this lives; the handlers before it come back
// afterwards.
class TerminationSignals : public QObject {
public:
    TerminationSignals();
    ~TerminationSignals() override;

private:
    void Quit();

    QSocketNotifier *FNotifier = nullptr;
    struct sigaction FPreviousInt {};
    struct sigaction FPreviousTerm {};
};

// The main event loop, until the program is told to end. A signal taken
// before it (while the start showed a box, say) ended only that box's loop:
// the program ends here instead of running on.
int ExecUntilEnded();
