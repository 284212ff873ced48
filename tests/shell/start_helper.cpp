// The data steps of a program start, as a program of their own, for tests
// that kill it at random moments and for several offices starting at once:
//
//   start_helper first-start FOLDER
//   start_helper login FOLDER USER
//   start_helper session FOLDER USER [SERVER PASSWORD]
//   start_helper constructions FOLDER USER
//
// Each prepares the data folder as the first start does (not on a
// SERVER, "host/port:", whose files are used as SYSDBA with PASSWORD); login
// then logs USER in there, and session also runs the schema steps and writes
// the version as a working session's start does. Both print the user's ID.
// constructions logs USER in on a folder where a session has started, prints
// "writing" and then posts constructions with model blobs through the orders
// provider, as the calculation saves them, until it is killed.

#include "data/brsrv.h"
#include "data/login/brsrv_login.h"
#include "foundation/connection_values.h"
#include "foundation/utils/crc32.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"
#include "shell/first_start.h"

#include <QApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QByteArray RandomModel()
{
    QByteArray model(int(QRandomGenerator::global()->bounded(500, 120000)), Qt::Uninitialized);
    for (char &byte : model)
        byte = char(QRandomGenerator::global()->bounded(256));
    return model;
}

void SetModel(DataSet &constructions)
{
    const QByteArray model = RandomModel();
    constructions.FieldByName(QStringLiteral("MODEL"))->SetAsBytes(model);
    constructions.FieldByName(QStringLiteral("CRCModel"))->SetAsInteger(qint32(CRC32OfBuffer(model)));
}

// Each round adds a construction to one of three orders, gives another a new
// model and, past 30 rows, removes the oldest, in one apply; the orders'
// renumbering trigger rewrites every row of the orders touched.
[[noreturn]] void PostConstructions(TBRSRV &module)
{
    DataSet constructions;
    constructions.SetName(QStringLiteral("constructions"));
    constructions.SetTag(dbOrders);
    constructions.SetProviderName(QStringLiteral("dsp_constructions"));
    module.AttachProvider(constructions);
    constructions.SetIndexFieldNames(QStringLiteral("ID"));
    constructions.Events().OnReconcileError = [](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) {
        return ReconcileAction::Abort;
    };
    constructions.Open();
    std::printf("writing\n");
    std::fflush(stdout);
    for (;;) {
        const int id = module.ReserveOId(QStringLiteral("CONSTRUCTIONS"), 1);
        constructions.Append();
        constructions.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        constructions.FieldByName(QStringLiteral("PID"))->SetAsInteger(1 + id % 3);
        constructions.FieldByName(QStringLiteral("UnCheckCRC"))->SetAsInteger(1);
        SetModel(constructions);
        constructions.Post();
        constructions.SetRecNo(1 + int(QRandomGenerator::global()->bounded(constructions.RecordCount())));
        constructions.Edit();
        SetModel(constructions);
        constructions.Post();
        if (constructions.RecordCount() > 30) {
            constructions.First();
            constructions.Delete();
        }
        constructions.ApplyUpdates(0);
    }
}

} // namespace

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
            module.FinishForcedWrites();
            module.SetBaseVersion(187);
        }
        if (mode == QLatin1String("constructions"))
            PostConstructions(module);
        std::printf("%d\n", module._UserId);
        return 0;
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
}
