// A program that serves the automation interface alone, as the program does
// under "/automation", for the tests of activation and single instance.

#include "server/automation_server.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AutomationServer server(QDBusConnection::sessionBus());
    if (!server.Start())
        return 2;
    QObject::connect(&server, &AutomationServer::ClientLeft, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
