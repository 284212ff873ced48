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
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (Done())
            loop.quit();
    });
    look.start(5ms);
    QTimer::singleShot(Limit, &loop, &QEventLoop::quit);
    loop.exec();
    return Done();
}
