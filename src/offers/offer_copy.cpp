/*
 * Duplicates orders row by row through the data module's sets. CopySelectedOffers walks the
 * selection, CopyCurrentOffer writes the order row and then calls CopyPosition for each saved
 * position, which rewrites the embedded documents and copies the child tables. The sets' cursors
 * are shared state: source rows are saved in memory before anything is appended, because an append
 * moves the cursor away from them. A parent row is applied before the rows that refer to it.
 * FillBuffer copies nothing and only collects position IDs for a later paste.
 */
#include "offers/offer_copy.h"

#include "calc/document/man_data.h"
#include "calc/matlist/form4.h"
#include "calc/model_file/model_reader.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/loaded_offers.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScopeGuard>

namespace {

Field &Of(DataSet &Set, const char *Name)
{
    return *Set.FieldByName(QLatin1String(Name));
}

// Reads the field's present bytes, so it has to be called after the blob was rewritten. The cast
// fits a 32-bit checksum into a signed column: 4294967295 is stored as -1.
int BlobCRC(DataSet &Set, const char *Name)
{
    return int(CRC32OfBuffer(Of(Set, Name).AsBytes()));
}

// The position's stored document of a blob with the prefix replaced; an
// empty blob stays empty.
void ReplaceInBlob(Field &Blob, const QString &OldPrefix, const QString &NewPrefix,
                   const std::function<void(TECXMLParser &)> &More = {})
{
    if (Blob.IsNull() || Blob.AsBytes().isEmpty())
        return;
    TECXMLParser document;
    LoadFromBlob(document, Blob, 0, 0, 0);
    document.Root()->ReplaceAll(OldPrefix, NewPrefix);
    // More sees the document with the prefix already replaced, and its changes go into the same
    // save.
    if (More)
        More(document);
    SaveToBlob(document, Blob, 0, 0, 0);
}

void LogDone(OfferCommandHost &Host)
{
    Host.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

} // namespace

QString PositionPrefix(int PositionID)
{
    QString digits;
    IntToBase36(0, digits, PositionID);
    return digits + QLatin1Char('_');
}

QString CopyNoText(const QString &NoText)
{
    if (NoText.isEmpty())
        return NoText;
    return NoText + QLatin1Char('-') + TranslateText(QStringLiteral("{копия}"));
}

const QList<PositionChildTable> &PositionChildTables()
{
    // The names are put into SQL text as they stand, so they must stay constants. RemovePosition
    // walks the same list: a table added here is both copied and cleaned up.
    static const QList<PositionChildTable> tables = {
        {"calcrep", "PID", ""},
        {"calcrepU", "PID", "BID"},
        {"constructions_ugols", "PID", ""},
        {"constructions_npos", "CONSTRUCTIONS_ID", "IDS"},
        {"constructions_nvpos", "CONSTRUCTIONS_ID", ""},
        {"constructions_arc", "CONSTRUCTIONS_ID", ""},
        {"constructions_nonstandart", "CONSTRUCTIONS_ID", ""},
        {"constructions_kompl", "PID", ""},
        {"constructions_constr", "PID", ""},
        {"constructions_sprofs", "PID", "ID"},
        {"constructions_oc", "PID", "NAME"},
        {"barsparams", "PID", "BID"},
    };
    return tables;
}

QList<int> &OfferCopyBuffer()
{
    // Created at the first call and handed out by reference, so all callers change the same list.
    static QList<int> buffer;
    return buffer;
}

OfferCopy::OfferCopy(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

void OfferCopy::CopySelectedOffers()
{
    ControlsLock lock(FHost);
    LoadedOffersDoc().Clear();
    // Runs on failure too, which is how the copies made so far get selected. Declared after the
    // lock, it finishes before the controls are unlocked.
    const auto selectCopies = qScopeGuard([this] {
        if (FDM.constructions->Active())
            FDM.constructions->First();
        if (SelectOffers)
            SelectOffers(LoadedOfferIDs());
    });
    // Pending order changes are applied first, before the copying moves the cursor and adds rows.
    FDM.offersApplyUpdates(-1);
    FDM.CollectSelectedOfferIds();
    const QStringList selected = FDM.SelectedOffers;
    for (int i = 0; i < selected.size(); ++i) {
        // Put back each time from the local list, so that index i means the same order even if
        // copying changed the selection.
        FDM.SelectedOffers = selected;
        FDM.LocateSelectedOffer(i);
        const int copyID = CopyCurrentOffer();
        // Reads the copy's number and not the source's: CopyCurrentOffer leaves the cursor on the
        // new order.
        AddLoadedOffer(copyID, FDM.offers->FieldByName(QStringLiteral("No"))->AsString());
        // Lets the window repaint between orders; its controls are still locked meanwhile.
        QCoreApplication::processEvents();
    }
}

void OfferCopy::FillBuffer()
{
    QList<int> &buffer = OfferCopyBuffer();
    // Each call replaces the buffer's content; nothing is added to an earlier selection.
    buffer.clear();
    FDM.CollectSelectedOfferIds();
    DataSet &positions = *FDM.constructions;
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        for (positions.First(); !positions.Eof(); positions.Next())
            buffer << Of(positions, "ID").AsInteger();
    }
    LogDone(FHost);
}

OfferCopy::SavedRow OfferCopy::SaveRow(const DataSet &Set)
{
    SavedRow row;
    for (const auto &field : Set.Fields()) {
        // Only stored, writable fields are kept, since AssignRow later sets every saved one.
        if (field->Kind() == FieldKind::Data && !field->ReadOnly())
            row.Values.append({field->FieldName(), field->Value()});
    }
    return row;
}

void OfferCopy::AssignRow(DataSet &Set, const SavedRow &Row)
{
    for (const auto &[name, value] : Row.Values)
        Set.FieldByName(name)->SetValue(value);
}

int OfferCopy::CopyCurrentOffer()
{
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    const SavedRow order = SaveRow(offers);
    QList<SavedRow> saved;
    // All positions are read now, because the positions shown follow the current order, and the
    // append below makes another one current.
    for (positions.First(); !positions.Eof(); positions.Next())
        saved << SaveRow(positions);

    TBRSRV &module = FDM.Module();
    // Reserved ahead of the insert, so the order row and the positions' PID can use the same ID.
    const int orderID = module.ReserveOId(QStringLiteral("offers"), 1);
    {
        // Inserting is permitted for the Append alone; the inner block withdraws it before the
        // fields are filled.
        FDM.AllowOfferInsert = true;
        const auto forbid = qScopeGuard([this] { FDM.AllowOfferInsert = false; });
        offers.Append();
    }
    try {
        // The whole source row goes in first and the lines below overwrite what must differ. Done
        // the other way round, the source's ID and number would come back.
        AssignRow(offers, order);
        Of(offers, "ID").SetAsInteger(orderID);
        Field &number = Of(offers, "NoText");
        number.SetAsString(CopyNoText(number.AsString()));
        // where numbers are unique the copy cannot keep its source's
        if (FDM.Numbering().UniqueNumbers)
            FDM.GetNewOfNo();
        Of(offers, "GUID").SetAsString(QString());
        Of(offers, "Pay_1C").SetAsInteger(0);
        Of(offers, "CreatorID").SetAsInteger(0);
        Of(offers, "GRoup_ID").SetAsInteger(module._UserGroup);
        Of(offers, "StatusNPID").SetAsInteger(0);
        // a copy is in no state and no batch yet
        for (const char *name : {"StatusID", "PartID", "Part1ID", "Part2ID", "Part3ID", "Part4ID"})
            Of(offers, name).SetAsInteger(0);
        // a copy is one new order in the history, not a list of field changes
        FDM.LogOfferChanges = false;
        offers.Post();
    } catch (...) {
        FDM.LogOfferChanges = true;
        // A failed Post can leave the set inserting; the half-filled row is cancelled so that the
        // set is usable again.
        if (offers.State() == DataSetState::Insert)
            offers.Cancel();
        throw;
    }
    ApplyOrRaise(FDM, offers);
    // the positions' apply recomputes the summary of the order they stand on
    offers.Locate(QStringLiteral("ID"), orderID);
    for (const SavedRow &position : saved)
        CopyPosition(position, orderID);
    // Runs last, when all the positions are in place.
    FDM.UpdateOffersNonStandart(orderID);
    return orderID;
}

void OfferCopy::CopyPosition(const SavedRow &Source, int OrderID)
{
    DataSet &positions = *FDM.constructions;
    int oldID = 0;
    for (const auto &[name, value] : Source.Values) {
        // Field names are compared without case, since the name is taken as the set spells it.
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            oldID = value.toInt();
    }
    const int newID = FDM.Module().ReserveOId(QStringLiteral("constructions"), 1);
    // The documents are rewritten inside the append, while the new row can still be edited, so
    // blobs and checksums are saved together with it.
    AppendRecord(positions, [&] {
        AssignRow(positions, Source);
        Of(positions, "ID").SetAsInteger(newID);
        Of(positions, "PID").SetAsInteger(OrderID);
        RewriteDocuments(oldID, newID, OrderID);
    });
    // The position is applied before its child rows are copied, as those link to newID.
    ApplyOrRaise(FDM, positions);
    // Each table commits on its own: a failure part way takes the position
    // and what was copied for it away again, so no half copy stays.
    try {
        for (const PositionChildTable &table : PositionChildTables())
            FDM.CopyConstructionsTable(QLatin1String(table.Table), QLatin1String(table.PrefixColumn), newID, oldID,
                                       QLatin1String(table.LinkColumn));
    } catch (...) {
        RemovePosition(newID);
        throw;
    }
}

// The order of the steps matters: OFFER and INFO are rewritten first, then MODEL takes in their
// checksums, and CRCModel is computed last over the finished MODEL. A checksum taken earlier would
// describe the source's bytes.
void OfferCopy::RewriteDocuments(int OldID, int NewID, int OrderID)
{
    DataSet &positions = *FDM.constructions;
    const QString oldPrefix = PositionPrefix(OldID);
    const QString newPrefix = PositionPrefix(NewID);

    ReplaceInBlob(Of(positions, "OFFER"), oldPrefix, newPrefix);
    Of(positions, "CRCOffer").SetAsInteger(BlobCRC(positions, "OFFER"));

    // ManData lies packed inside a text of INFO, where the outer replacement cannot reach the
    // prefixes. It is unpacked, replaced and packed again; if it is absent or empty, the rest of
    // INFO is still saved with the new prefix.
    ReplaceInBlob(Of(positions, "INFO"), oldPrefix, newPrefix, [&](TECXMLParser &Info) {
        const int index = Info.Root()->IndexOfName(QStringLiteral("ManData"));
        TXMLItem *packed = index >= 0 ? Info.Root()->SubItems(index) : nullptr;
        if (!packed || packed->Text().isEmpty())
            return;
        TECXMLParser manData;
        UnpackManData(packed->Text(), manData);
        manData.Root()->ReplaceAll(oldPrefix, newPrefix);
        packed->SetText(PackManData(manData));
    });

    Field &model = Of(positions, "MODEL");
    if (!model.IsNull() && !model.AsBytes().isEmpty()) {
        TECXMLParser document;
        ReadModelDocument(model.AsBytes(), document);
        // Only this branch of the model changes: the IDs of the new order and position and the
        // checksums of three blobs. The drawing itself is copied unchanged, so its checksum is
        // simply taken again.
        TXMLItem *crc = document.Root()->NamedItem(QStringLiteral("CRC"));
        crc->NamedItem(QStringLiteral("OID"))->SetAsInteger(OrderID);
        crc->NamedItem(QStringLiteral("CID"))->SetAsInteger(NewID);
        const auto blobCRC = [&positions](const char *Name) {
            return QString::number(CRC32OfBuffer(Of(positions, Name).AsBytes()));
        };
        crc->NamedItem(QStringLiteral("OFFER"))->SetText(blobCRC("OFFER"));
        crc->NamedItem(QStringLiteral("INFO"))->SetText(blobCRC("INFO"));
        crc->NamedItem(QStringLiteral("DRAWING"))->SetText(blobCRC("Constr"));
        SaveToBlob(document, model, 0, 0, 0);
    }
    Of(positions, "CRCModel").SetAsInteger(BlobCRC(positions, "MODEL"));
}

// Called while another exception is being handled, so its own failure is only logged and the first
// one goes on to the caller.
void OfferCopy::RemovePosition(int PositionID)
{
    try {
        FbTransaction &transaction = FDM.Module().IBTransactionO();
        transaction.StartIfInactive();
        // Tables the copy had not reached yet have no rows for this ID, and their delete does
        // nothing. Child rows go before the position, and one commit covers all the deletes.
        for (const PositionChildTable &table : PositionChildTables())
            FbExecute(transaction,
                      QStringLiteral("delete from ") + QLatin1String(table.Table) + QStringLiteral(" where ") +
                          QLatin1String(table.LinkColumn) + QStringLiteral(" = ?"),
                      {PositionID});
        FbExecute(transaction, QStringLiteral("delete from constructions where id = ?"), {PositionID});
        TBRSRV::CommitTransaction(transaction);
        // The deletes bypassed the set, which would otherwise go on showing the removed row.
        FDM.constructions->Refresh();
    } catch (const Exception &error) {
        // the copy's own failure is the one the user sees
        qWarning() << "removing the half-copied position" << PositionID << error.what();
    }
}
