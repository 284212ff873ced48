// Another program on the database the repack's tests work on:
//
//   attach_child attach <database>
//     attaches, prints "ATTACHED", and detaches and ends when its input closes.

#include "platform/errors.h"
#include "platform/fb/fb_connection.h"

#include <QCoreApplication>

#include <cstdio>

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
    std::fprintf(stderr, "usage: attach_child attach <database>\n");
    return 2;
}
