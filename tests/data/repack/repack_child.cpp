// Runs one repack in a process of its own, so that a test can kill it
// half-way: "repack_child <database> <line start>" prints the report and,
// on the first line after a line that begins with <line start>, prints
// "PAUSED" and waits to be killed.

#include "data/repack/database_repack.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: repack_child <database> <line start>\n");
        return 2;
    }
    const QString pauseAfter = QString::fromLocal8Bit(argv[2]);
    bool armed = false;
    DatabaseRepack repack;
    repack.SetLog([&](const QString &line) {
        std::printf("%s\n", line.toUtf8().constData());
        if (armed) {
            std::printf("PAUSED\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
        armed = line.startsWith(pauseAfter);
        std::fflush(stdout);
    });
    try {
        repack.RepackAExecute(QString::fromLocal8Bit(argv[1]), false);
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
