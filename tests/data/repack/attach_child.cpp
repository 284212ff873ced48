// Another program on the database the repack's tests work on:
//
//   attach_child attach <database>
//     attaches, prints "ATTACHED", and detaches and ends when its input closes;
//   attach_child open <database> <ms>
//     holds the file as another program's engine does while it opens the
//     database (a refused attempt included), prints "OPENING", and lets go
//     and ends after <ms> milliseconds.

#include "platform/errors.h"
#include "platform/fb/fb_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void Say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("attach")) {
        FbConnection connection;
        connection.SetDatabaseName(arguments[2]);
        try {
            connection.Open();
        } catch (const Exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        Say("ATTACHED");
        while (std::getchar() != EOF) {
        }
        connection.Close();
        return 0;
    }
    if (arguments.size() == 4 && arguments[1] == QLatin1String("open")) {
        const int file = ::open(QFile::encodeName(arguments[2]).constData(), O_RDWR | O_CLOEXEC);
        if (file < 0 || ::flock(file, LOCK_EX | LOCK_NB) != 0) {
            std::perror("attach_child");
            return 1;
        }
        Say("OPENING");
        QThread::msleep(arguments[3].toULong());
        ::close(file);
        return 0;
    }
    std::fprintf(stderr, "usage: attach_child attach <database> | open <database> <ms>\n");
    return 2;
}
