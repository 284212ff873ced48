#include "term_during.h"

#include "app/termination_signals.h"
#include "foundation/process_flags.h"
#include "platform/message_dialog.h"

#include <QApplication>
#include <QTimer>

#include <csignal>

#include <unistd.h>

void RunWithTermWhen(const std::function<void()> &Work, const std::function<bool()> &Ready)
{
    // Read by setting them back at once.
    const MessageDialogHandler messages = SetMessageDialogHandler(nullptr);
    const InputQueryHandler queries = SetInputQueryHandler(nullptr);
    SetMessageDialogHandler(messages);
    SetInputQueryHandler(queries);
    {
        const TerminationSignals endOnSignals;
        QTimer signal;
        QObject::connect(&signal, &QTimer::timeout, [&signal, &Ready] {
            if (!Ready())
                return;
            signal.stop();
            kill(getpid(), SIGTERM);
        });
        signal.start(10);
        // The signal ends this loop as the daemon's; a Work that ends before
        // it ends the loop itself.
        QTimer::singleShot(0, [&Work] {
            Work();
            QCoreApplication::quit();
        });
        QApplication::exec();
    }
    Flags().EndingBySignal = false;
    SetMessageDialogHandler(messages);
    SetInputQueryHandler(queries);
}
