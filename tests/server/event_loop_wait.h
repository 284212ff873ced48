#pragma once

// The tests' waits: in an event loop, which sleeps until something comes (a
// socket's data, a process's end, a timer) and serves the loopback servers,
// the processes and the panels under test meanwhile.

#include <QEventLoop>
#include <QTimer>

#include <functional>

// The bound of a wait for what comes at once: many times its time on a
// machine that other builds keep busy, so that only a hang runs into it.
constexpr int EventWaitLimit = 120000;

// Runs the event loop until Done holds, looking at it Look milliseconds
// after the last look ended, at most Limit milliseconds; whether it holds.
// Done may wait in a loop of its own.
inline bool WaitUntil(const std::function<bool()> &Done, int Limit = EventWaitLimit, int Look = 10)
{
    if (Done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, &loop, [&Done, &loop, &look] {
        if (Done())
            loop.quit();
        else
            look.start();
    });
    QTimer::singleShot(Limit, &loop, &QEventLoop::quit);
    look.start(Look);
    loop.exec();
    return Done();
}

// Runs the event loop for Milliseconds: a server's part after its client
// left, or the time in which something must not come.
inline void RunEventsFor(int Milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
