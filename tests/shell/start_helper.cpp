// The data steps of a program start, as a program of their own, for tests
// that kill it at random moments and for several offices starting at once:
//
//   start_helper first-start FOLDER
//   start_helper login FOLDER USER
//   start_helper session FOLDER USER [SERVER PASSWORD]
//
// Each prepares the data folder as the first start does (not on a SERVER,
// "host/port:", whose files are used as SYSDBA with PASSWORD); login then logs USER in
// there, and session also runs the schema steps and writes the version as a
// working session's start does. Both print the user's ID.

#include "data/brsrv.h"
#include "data/login/brsrv_login.h"
#include "foundation/connection_values.h"
#include "platform/errors.h"
#include "shell/first_start.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const QString mode = arguments.at(1);
    const QString folder = arguments.at(2);
    ConnectionValues &values = Connection();
    values.ServerPrefix = arguments.value(4);
    values.DataFolder = folder;
    values.OffersFolder = folder;
    if (arguments.size() > 5)
        values.DatabasePassword = arguments.at(5);
    try {
        if (values.ServerPrefix.isEmpty())
            PrepareFirstStart(folder, values.DatabaseUser, values.DatabasePassword);
        if (mode == QLatin1String("first-start"))
            return 0;
        TBRSRV module;
        if (Login(module, arguments.value(3), QStringLiteral("secret")) != 0)
            return 3;
        if (mode == QLatin1String("session")) {
            module.CreateBases();
            module.SetBaseVersion(187);
        }
        std::printf("%d\n", module._UserId);
        return 0;
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
}
