/*
 * Copies orders with their positions from another database file into the current one. Import walks
 * the source orders, and ImportOffer skips those already present, stores the order row, then hands
 * over to ImportPositions. Columns are matched by name, after which IDs, owner, client and
 * checksums are set anew for this database. An order that fails is removed again together with a
 * client created for it, and its exception ends the run.
 */
#include "offers/offers_import.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "offers/exchange/stored_order_removal.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/offer_updates.h"
#include "offers/order_clients.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>

namespace {

// The left join keeps orders that have no client. The client's name must stay the last column,
// because ImportOffer reads it by that place.
const QString SourceOffersSql =
    QStringLiteral("select offers.*,clients.name as ClientNameS from offers left join clients on "
                   "clients.id=offers.clientid order by id");
const QString SourcePositionsSql = QStringLiteral("select * from constructions where pid = ? order by id");

Field &Of(DataSet &Set, const char *Name)
{
    return *Set.FieldByName(QLatin1String(Name));
}

} // namespace

OffersImport::OffersImport(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

QString OffersImport::DefaultSourceFile()
{
    return QDir::current().filePath(QStringLiteral("data/broffers.fdb"));
}

int OffersImport::Import(const QString &FileName)
{
    FbConnection &source = FDM.Module().IBDatabaseImport();
    // The connection may still be open on an earlier file, so it is closed before the name
    // changes.
    source.Close();
    source.SetDatabaseName(FileName);
    const auto close = qScopeGuard([&source] { source.Close(); });
    source.Open();
    FbTransaction &transaction = source.DefaultTransaction();
    transaction.StartIfInactive();

    ControlsLock lock(FHost);
    // Order edits still pending are stored first, so they are not mixed with the imported records.
    FDM.offersApplyUpdates(-1);
    FbStatement offers(transaction, SourceOffersSql);
    // One statement serves all orders: ImportPositions sets its parameter, runs it and closes it
    // each time.
    FbStatement positions(transaction, SourcePositionsSql);
    offers.Execute();
    int added = 0;
    while (offers.Fetch()) {
        added += ImportOffer(offers, positions);
        // Lets the window repaint and handle input between orders during a long run.
        QCoreApplication::processEvents();
    }
    offers.Close();
    transaction.Commit();
    return added;
}

// Returns 1 for an order stored and 0 for one skipped, which Import adds up.
int OffersImport::ImportOffer(FbStatement &Source, FbStatement &Positions)
{
    const QVariant number = Source.Value(QStringLiteral("NOTEXT"));
    if (ImportedBefore(Source))
        return 0;

    TBRSRV &module = FDM.Module();
    DataSet &offers = *FDM.offers;
    QStringList failed;
    const int orderID = module.ReserveOId(QStringLiteral("offers"), 1);
    {
        // The permission is needed only while the record is appended, so the inner scope withdraws
        // it before the fields are filled.
        FDM.AllowOfferInsert = true;
        const auto forbid = qScopeGuard([this] { FDM.AllowOfferInsert = false; });
        offers.Append();
    }
    // Stays 0 unless ClientFor adds a client, so the cleanup never takes a client that existed
    // before.
    int createdClient = 0;
    try {
        // Copying comes first, so the assignments below replace the source's ID, group, client and
        // creator, which mean nothing in this database.
        CopyColumns(Source, offers, failed);
        Of(offers, "ID").SetAsInteger(orderID);
        Of(offers, "GRoup_ID").SetAsInteger(module._UserGroup);
        SetManager(FDM, module._UserName);
        // the client's name is the statement's last column
        const int client = ClientFor(Source.Value(Source.ColumnCount() - 1).toString(), createdClient);
        Of(offers, "ClientID").SetAsInteger(client);
        Of(offers, "CreatorID").SetAsInteger(module._UserId);
        offers.Post();
        // The order row is applied before its positions, which refer to it by PID.
        ApplyOrRaise(FDM, offers);
        ImportPositions(Positions, Source.Value(QStringLiteral("ID")).toInt(), orderID, failed);
    } catch (...) {
        // a refused order or position takes back all that was stored of this order
        if (offers.State() == DataSetState::Insert)
            offers.Cancel();
        // A failing cleanup is logged and not thrown, so the caller still receives the error that
        // stopped the import.
        try {
            RemoveStoredOrder(FDM, orderID, createdClient);
        } catch (const Exception &error) {
            FHost.Log(error.Message(), MessageList::Error);
        }
        throw;
    }
    if (!failed.isEmpty()) {
        // Each position can report the same field again, so the names are reduced to one mention
        // per order.
        failed.removeDuplicates();
        FHost.Log(TranslateText(QStringLiteral("{Заказ}")) + QLatin1Char(' ') + number.toString() + QStringLiteral(": ") +
                      TranslateText(QStringLiteral("{не перенесены поля}")) + QLatin1Char(' ') +
                      failed.join(QStringLiteral(", ")),
                  MessageList::Warning);
    }
    return 1;
}

// A number, when there is one, decides alone, and the GUID is asked only for orders without a
// number. Since stored orders are searched, a second source order with the same number is skipped
// too once the first is in.
bool OffersImport::ImportedBefore(const FbStatement &Source)
{
    FbTransaction &orders = FDM.Module().IBTransactionO();
    if (const QString number = Source.Value(QStringLiteral("NOTEXT")).toString(); !number.isEmpty())
        return FbSelectValue(orders, QStringLiteral("select first 1 id from offers where notext = ?"), {number}).isValid();
    // a copy keeps the GUID of its source; a source older than GUIDs has none
    const int guidColumn = Source.ColumnIndex(QStringLiteral("GUID"));
    const QString guid = guidColumn < 0 ? QString() : Source.Value(guidColumn).toString();
    return !guid.isEmpty() &&
           FbSelectValue(orders, QStringLiteral("select first 1 id from offers where guid = ?"), {guid}).isValid();
}

void OffersImport::ImportPositions(FbStatement &Positions, int SourceID, int OrderID, QStringList &Failed)
{
    DataSet &positions = *FDM.constructions;
    Positions.SetParam(0, SourceID);
    Positions.Execute();
    while (Positions.Fetch()) {
        AppendRecord(positions, [&] {
            CopyColumns(Positions, positions, Failed);
            // The two blobs are written again as raw bytes, with null for an empty one, and each
            // checksum is computed from those same bytes instead of being taken from the source.
            for (const auto &[blob, check] : {std::pair{"CONSTR", "CRCDrawing"}, std::pair{"MODEL", "CRCModel"}}) {
                const QByteArray bytes = Positions.Value(QLatin1String(blob)).toByteArray();
                Of(positions, blob).SetValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
                Of(positions, check).SetAsInteger(int(CRC32OfBuffer(bytes)));
            }
            // Set after the copy, which would otherwise leave the source's ID and order reference
            // in the row.
            Of(positions, "ID").SetAsInteger(FDM.Module().ReserveOId(QStringLiteral("constructions"), 1));
            Of(positions, "PID").SetAsInteger(OrderID);
        });
        ApplyOrRaise(FDM, positions);
    }
    Positions.Close();
}

// Reuses a client with a matching name before adding one, and reports through Created only a
// client it added itself.
int OffersImport::ClientFor(const QString &Name, int &Created)
{
    // an order without a client stays without one
    if (Name.isEmpty())
        return 0;
    if (const int same = FDM.Module().GetSameClientID(Name, 0); same > 0)
        return same;
    Created = AddClient(FDM, Name);
    return Created;
}

void OffersImport::CopyColumns(const FbStatement &Source, DataSet &Target, QStringList &Failed)
{
    for (int i = 0; i < Source.ColumnCount(); ++i) {
        const QString name = Source.Column(i).Name;
        Field *field = Target.FindField(name);
        // Columns with no counterpart here, and fields that cannot be written, are passed over
        // without a report; only a value the field refuses is listed in Failed, and the copy goes
        // on.
        if (!field || field->Kind() != FieldKind::Data || field->ReadOnly())
            continue;
        try {
            field->SetValue(Source.Value(i));
        } catch (const Exception &) {
            Failed << name;
        }
    }
}
