#include "app/start_up.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setApplicationName(QStringLiteral("Brelmox"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    return StartUp(arguments);
}
