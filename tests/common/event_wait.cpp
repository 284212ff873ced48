#include "common/event_wait.h"

#include <QEventLoop>
#include <QTimer>

bool ServeEventsUntil(const std::function<bool()> &Done, std::chrono::milliseconds Limit)
{
    using namespace std::chrono_literals;
    if (Done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setSingleShot(true);
    // The next look starts after this one ended, so a Done that runs a loop
    // of its own is never entered twice.
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (Done())
            loop.quit();
        else
            look.start();
    });
    look.start(5ms);
    QTimer::singleShot(Limit, &loop, &QEventLoop::quit);
    loop.exec();
    return Done();
}

void RunEventsFor(std::chrono::milliseconds Time)
{
    QEventLoop loop;
    QTimer::singleShot(Time, &loop, &QEventLoop::quit);
    loop.exec();
}
