/*
 * Checks RunConnectWork, which runs a slow piece of work off the window's thread while a gauge
 * moves and the user is asked about a long wait. The work and the message handler meet in one
 * counter, Declining::Questions, so the work can hold out until enough questions have come.
 */
#include "shell/connect_wait.h"

#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Answers every question No and counts them.
class Declining {
public:
    Declining()
        : FPrevious(SetMessageDialogHandler([this](const QString &, TMsgDlgType, TMsgDlgButtons) {
            ++Questions;
            return int(mrNo);
        }))
    {
    }
    ~Declining() { SetMessageDialogHandler(FPrevious); }
    // Atomic because the work polls the count from its own thread while the handler raises it.
    std::atomic<int> Questions = 0;

private:
    MessageDialogHandler FPrevious;
};

} // namespace

TEST(ConnectWait, TheWindowLivesWhileTheWorkWaitsAndASilentServerIsReported)
{
    Declining answers;
    QProgressBar gauge;
    gauge.setRange(0, 100);
    bool ticked = false;
    // The timer fires only if this thread's event loop runs during RunConnectWork; a blocking wait
    // would leave ticked false.
    QTimer::singleShot(10, [&] { ticked = true; });
    bool offThread = false;
    RunConnectWork(
        gauge, 20,
        [&] {
            // The cap of 10000 makes about 1000 sleeps of 10 ms, so a run without questions ends
            // in a failed check instead of hanging.
            offThread = QThread::currentThread() != gauge.thread();
            // Declined, the question comes again after the same time.
            for (int waited = 0; answers.Questions < 3 && waited < 10000; waited += 10)
                QThread::msleep(10);
        },
        100);
    EXPECT_TRUE(offThread);
    EXPECT_TRUE(ticked);
    EXPECT_GT(gauge.value(), 0);
    EXPECT_LT(gauge.value(), 20);
    EXPECT_GE(answers.Questions, 3);
}

TEST(ConnectWait, TheWorksFailureReachesTheCaller)
{
    Declining answers;
    QProgressBar gauge;
    EXPECT_THROW(RunConnectWork(gauge, 20, [] { throw EDatabaseError(QStringLiteral("refused")); }), EDatabaseError);
    EXPECT_EQ(answers.Questions, 0);
}
