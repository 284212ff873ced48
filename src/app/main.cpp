#include "app/start_up.h"

#include "shell/about_box.h"
#include "shell/session_setup.h"

#include <QApplication>
#include <QtPlugin>

// Report pictures may be PCX files.
Q_IMPORT_PLUGIN(PcxImagePlugin)

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setApplicationName(QStringLiteral("Brelmox"));
    const DragCopyCursorScope dragCopyCursor;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // Messages of start-up show on screen from the first one.
    InstallUiHandlers();
    return StartUp(arguments);
}
