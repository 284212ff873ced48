#include "app/start_up.h"

#include "shell/about_box.h"
#include "shell/session_setup.h"

#include <QApplication>
#include <QtPlugin>

// Report pictures may be PCX files.
Q_IMPORT_PLUGIN(PcxImagePlugin)

int main(int argc, char **argv)
{
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // The daemons drive forms that nobody sees.
    if (RunsAsDaemon(given))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
