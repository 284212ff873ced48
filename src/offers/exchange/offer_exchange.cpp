/*
 * Writes the current order to an exchange file and loads orders from exchange files and the older
 * ".bro" files. Both readers follow one path: read and check the file, show its pages, ask the
 * user, append and post the order, add the positions, then edit the order again to take the file's
 * fields and post it a second time. From the moment the order is appended, a failure goes to
 * DiscardOrder and is raised again. LoadGuard surrounds each load, and FErrors, FWarnings and
 * FCreatedClient carry its state between the methods. File contents travel through the shared
 * WorkStream, PackStream and PagesStream buffers.
 */
#include "offers/exchange/offer_exchange.h"

#include "calc/stored/construction_check.h"
#include "data/batch_levels.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "data/settings/access_passwords.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/utils/crc32.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_file.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/exchange/stored_order_removal.h"
#include "offers/loaded_offers.h"
#include "offers/message_list.h"
#include "offers/offer_updates.h"
#include "offers/order_clients.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"
#include "platform/whole_file.h"
#include "pricing/saving/order_uniformity.h"

#include <QDate>
#include <QMap>
#include <QScopeGuard>

namespace {

// The installation whose orders carry the sender's payment code.
constexpr int PayCodeInstallation = 136;
// The guarded operation that lets orders of another year load.
constexpr int LastYearRight = 8;
// This and the next value are the action codes MakeOfferCH gets for the order's history.
constexpr int LoadedAction = -1;
constexpr int PositionErrorAction = 12;
const QString LoadQuestion = QStringLiteral("{Загрузить этот заказ?}");
const QString PagesNotShown = QStringLiteral("{Невозможно отобразить коммерческое предложение}!");

// For fields the code relies on; those an installation may lack go through SetIfAccepted instead.
Field &Of(DataSet &Set, const QString &Name)
{
    return *Set.FieldByName(Name);
}

QDateTime Today()
{
    return QDate::currentDate().startOfDay();
}

// Null and empty text count alike, which is what lets a file's value into a field.
bool IsEmpty(const Field &F)
{
    return F.IsNull() || F.AsString().isEmpty();
}

// Sets a field by name when the order has it; a value it does not take is skipped.
void SetIfAccepted(DataSet &Set, const QString &Name, const std::function<void(Field &)> &Set_)
{
    Field *field = Set.FindField(Name);
    if (!field)
        return;
    // Only the program's own Exception family is swallowed; any other exception type still reaches
    // the caller.
    try {
        Set_(*field);
    } catch (const Exception &) {
    }
}

// The sender's batches, statuses, colour mark and workshop are IDs of its
// own lists, and what was paid was paid to the sender: none of them holds
// for the order here.
void ClearSendersOwnFields(DataSet &Offers)
{
    const auto clear = [](Field &F) { F.Clear(); };
    for (int level = 1; level <= BatchLevelCount; ++level)
        SetIfAccepted(Offers, BatchLevelField(level, QStringLiteral("ID")), clear);
    for (const char *name :
         {"Color", "StatusID", "StatusNPID", "MANID", "ShiftID", "Pay_1C", "PAY1", "PAY2", "PAY3", "PAYDATE"})
        SetIfAccepted(Offers, QLatin1String(name), clear);
}

// NamedItem yields an item even for a name the record lacks, so a missing element reads as empty
// text. Where presence itself matters, the readers ask IndexOfName first.
QString Text(TXMLItem &Record, const char *Name)
{
    return Record.NamedItem(QLatin1String(Name))->Text();
}

// A file of a document stored here already (its GUID is a stored one's) is
// refused before anything is stored: the copy would keep the GUID, and each
// of the two would refuse the other's every change, whatever their kinds.
void RefuseStoredGuid(TDM &DM, TXMLItem &Fields)
{
    // A file without a GUID passes, as does any file when the DisableGuidCheck setting is on.
    const QString guid = Text(Fields, "GUID");
    if (guid.isEmpty() || DM.UserConfigDoc().Root()->NamedItem(QStringLiteral("DisableGuidCheck"))->AsBoolean())
        return;
    if (FbSelectValue(DM.Module().IBTransactionO(), QStringLiteral("select first 1 id from offers where guid = ?"),
                      {guid})
            .isValid())
        throw EDatabaseError(QStringLiteral("{Дублирование GUID заказов не допускается}!\r\r%s\r\r%s"),
                             {Text(Fields, "NO"), guid});
}

} // namespace

// While a load runs: the rights checks leave its own posts alone, and at
// every exit the insert permission goes and the collected errors and
// warnings are logged.
class OfferExchange::LoadGuard {
public:
    // The earlier suspension state is remembered before it is overwritten, so the destructor
    // restores it instead of simply switching the checks back on.
    explicit LoadGuard(OfferExchange &Exchange)
        : FExchange(Exchange)
        , FSuspended(Exchange.FDM.RightsCheckSuspended())
    {
        FExchange.FWarnings.clear();
        FExchange.FErrors.clear();
        // Zero means this load has created no client; DiscardOrder passes the value on so that a
        // client who existed before is not taken for a new one.
        FExchange.FCreatedClient = 0;
        FExchange.FDM.SetRightsCheckSuspended(true);
    }
    ~LoadGuard()
    {
        TDM &dm = FExchange.FDM;
        dm.SetRightsCheckSuspended(FSuspended);
        dm.AllowOfferInsert = false;
        const Session &session = FExchange.FSession;
        // The destructor may run while a load's exception is on its way up, and a second one
        // escaping here would end the program.
        try {
            // A server load does not log its errors here; its warnings are still logged.
            if (!FExchange.FErrors.isEmpty() && !Flags().ServerOfferLoad && session.Log)
                session.Log(FExchange.FErrors, MessageList::Error);
            if (FExchange.FWarnings.isEmpty())
                return;
            if (session.Log)
                session.Log(FExchange.FWarnings, MessageList::Warning);
            if (session.ShowWarnings)
                MessageDlg(TranslateText(FExchange.FWarnings), TMsgDlgType::mtWarning, mbOK);
        } catch (...) {
            // the load's own outcome stands
        }
    }
    // A copy would run the exit steps a second time, logging twice and restoring the checks too
    // early.
    LoadGuard(const LoadGuard &) = delete;
    LoadGuard &operator=(const LoadGuard &) = delete;

private:
    OfferExchange &FExchange;
    bool FSuspended;
};

OfferExchange::OfferExchange(TDM &DM, Session S)
    : FDM(DM)
    , FSession(std::move(S))
{
}

// --- writer ----------------------------------------------------------------------

void OfferExchange::SaveCurrOfToBXOFile(const QString &FileName)
{
    WorkStream().clear();
    PackStream().clear();
    PagesStream().clear();
    // On any exception the three shared buffers are emptied, so the caller never finds half an
    // order in them. Success dismisses the guard at the end.
    auto clearOnFailure = qScopeGuard([] {
        WorkStream().clear();
        PackStream().clear();
        PagesStream().clear();
    });
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    // Remembered because preparing the pages can move the orders set; the ID is how the order is
    // found again.
    const int orderID = Of(offers, QStringLiteral("ID")).AsInteger();
    // The comparison values come from the position the set stands on, so an order with no
    // positions has nothing to check.
    if (!positions.IsEmpty()) {
        CheckOrderSystemsUniform(orderID, Of(positions, QStringLiteral("ID")).AsInteger(),
                                 Of(positions, QStringLiteral("PSID")).AsInteger(),
                                 Of(positions, QStringLiteral("FSID")).AsInteger(),
                                 Of(positions, QStringLiteral("CTID")).AsInteger(),
                                 Of(positions, QStringLiteral("ColorName")).AsString(),
                                 Of(positions, QStringLiteral("PS_D_ID")).AsInteger(),
                                 Of(positions, QStringLiteral("U90")).AsInteger(),
                                 Of(positions, QStringLiteral("UTypeID")).AsInteger());
    }
    TECXMLParser document;
    TXMLItem *root = document.Root();
    root->SetName(QStringLiteral("BrelmoxOffer"));
    root->NamedItem(QStringLiteral("ClientID"))->SetText(FDM.UserConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->Text());

    const auto orderLost = [] {
        return EMathError(QStringLiteral("{Ошибка поиска заказа после подготовки предложения}! {Перезапустите программу}!"));
    };
    QByteArray pages;
    if (OffersReportHost *host = OffersReport()) {
        try {
            // The cursor is put back on a failure too. If the order can no longer be found, that
            // error replaces the one from the report; otherwise the report's own error goes on.
            pages = host->PrepareOfferPages();
        } catch (...) {
            if (!offers.Locate(QStringLiteral("ID"), orderID))
                throw orderLost();
            throw;
        }
    }
    if (!offers.Locate(QStringLiteral("ID"), orderID))
        throw orderLost();
    PagesStream() = pages;
    // Without a report host pages is empty, and the element is still written, from the compressed
    // empty block.
    root->NamedItem(QStringLiteral("PrintReport"))->SetText(StreamToHex(CompressBytes(pages)));

    int n = 0;
    for (FDM.ConstructionsFirst(); !positions.Eof(); positions.Next()) {
        // Runs before the model is read, so a position that fails its check stops the export
        // instead of entering the file.
        CheckConstructionCRC(true);
        WorkStream() = Of(positions, QStringLiteral("MODEL")).AsBytes();
        // Nodes are numbered from 1 in the order of the set: Node1, Node2 and so on.
        root->NamedItem(QStringLiteral("Constructions"))
            ->NamedItem(QStringLiteral("Node") + QString::number(++n))
            ->NamedItem(QStringLiteral("MODEL"))
            ->SetText(StreamToHex(WorkStream()));
    }
    LoadRecordFromDataSet(*root->NamedItem(QStringLiteral("OfferFields")), offers);
    if (FDM.Clients->Locate(QStringLiteral("ID"), Of(offers, QStringLiteral("ClientID")).AsInteger()))
        LoadRecordFromDataSet(*root->NamedItem(QStringLiteral("ClientFields")), *FDM.Clients);
    // Has to come after both records are copied in and before the document is compressed, since
    // prices added later would stay in the file.
    if (FDM.PricesHidden())
        OfferFile::BlankPrices(*root);

    WorkStream() = CompressBytes(document.SaveToBytes());
    // The image is left in PackStream even when a file is written; with an empty FileName that
    // buffer is the only output.
    PackStream() = OfferFile::Image(WorkStream());
    if (!FileName.isEmpty())
        SaveWholeFile(FileName, PackStream());
    clearOnFailure.dismiss();
}

// --- shared steps of the readers --------------------------------------------------

void OfferExchange::ShowPages(const QByteArray &Pages, int Answer, bool ShowAlways)
{
    // ShowAlways overrides the NotShowOffer setting: the ".bro" reader passes true, the exchange
    // reader false. Yes to all skips the pages in either case, since there is no question left for
    // them to inform.
    const bool hidden = !ShowAlways && FDM.UserConfigDoc().Root()->NamedItem(QStringLiteral("NotShowOffer"))->AsBoolean();
    OffersReportHost *host = OffersReport();
    if (hidden || Pages.isEmpty() || !host || Answer == YesToAll)
        return;
    try {
        host->ShowPages(Pages);
    } catch (const Exception &) {
        MessageDlg(TranslateText(PagesNotShown), TMsgDlgType::mtError, mbOK);
    }
}

// Only Yes to all is remembered as consent; after a plain Yes or No the next file asks again. No
// to all returns false here and, left in Answer, makes OfferBatch::Run stop.
bool OfferExchange::AskToLoad(int &Answer)
{
    if (Answer == YesToAll)
        return true;
    Answer = MessageDlg(TranslateText(LoadQuestion), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbNoToAll | mbYesToAll);
    return Answer == Yes || Answer == YesToAll;
}

// Leaves the new order in insert state, not yet posted, so that the callers can add date, number
// and margins before PostOrder. A ClientID of 0 or below is stored without filling in client data.
void OfferExchange::AppendOrder(int ClientID)
{
    DataSet &offers = *FDM.offers;
    TBRSRV &module = FDM.Module();
    FDM.AllowOfferInsert = true;
    {
        // the insert itself is checked as a new order of this user
        FDM.SetRightsCheckSuspended(false);
        // Suspends the checks again even when Append is refused, because the rest of the load
        // posts without them.
        const auto suspend = qScopeGuard([this] { FDM.SetRightsCheckSuspended(true); });
        offers.Append();
    }
    try {
        Of(offers, QStringLiteral("ID")).SetAsInteger(module.ReserveOId(QStringLiteral("offers"), 1));
        Of(offers, QStringLiteral("ZType")).SetAsInteger(FDM.CurrentOfferKind);
        Of(offers, QStringLiteral("GRoup_ID")).SetAsInteger(module._UserGroup);
        SetManager(FDM, module._UserName);
        Of(offers, QStringLiteral("ClientID")).SetAsInteger(ClientID);
        if (ClientID > 0 && FDM.Clients->Locate(QStringLiteral("ID"), ClientID))
            SetClientData(FDM);
        Of(offers, QStringLiteral("CreatorID")).SetAsInteger(module._UserId);
    } catch (...) {
        // The readers' own clean-up starts only after this method returns, so a failure in here
        // has to drop the unposted row itself.
        offers.Cancel();
        throw;
    }
}

// Node is the file's element for an exchange file and null for a ".bro" model. The new row's ID is
// returned so that the caller can find the position again after recalculation.
int OfferExchange::AppendPosition(const QByteArray &Model, TXMLItem *Node)
{
    DataSet &positions = *FDM.constructions;
    const int id = FDM.Module().ReserveOId(QStringLiteral("constructions"), 1);
    AppendRecord(positions, [&] {
        Of(positions, QStringLiteral("ID")).SetAsInteger(id);
        Of(positions, QStringLiteral("PID")).SetAsInteger(Of(*FDM.offers, QStringLiteral("ID")).AsInteger());
        Field &stored = Of(positions, QStringLiteral("MODEL"));
        stored.SetAsBytes(Model);
        // Model is stored first and replaced only if the node has a MODELXML element with
        // children; an empty one leaves the bytes as they came.
        if (Node && Node->IndexOfName(QStringLiteral("MODELXML")) >= 0
            && Node->NamedItem(QStringLiteral("MODELXML"))->Count() > 0) {
            TECXMLParser model;
            model.Root()->CopyFrom(Node->NamedItem(QStringLiteral("MODELXML")));
            model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
            if (const QString rpos = Node->NamedItem(QStringLiteral("RPOS"))->Text(); !rpos.isEmpty()) {
                // The position text goes into the model as well as into the RPOS field, so the two
                // agree.
                model.Root()->NamedItem(QStringLiteral("ManDSC"))->SetText(rpos);
                SetIfAccepted(positions, QStringLiteral("RPOS"), [&rpos](Field &F) { F.SetAsString(rpos); });
            }
            stored.SetAsBytes(model.SaveToBytesCompressed(0, 0, 0));
        }
        // Positions from an exchange file are marked to skip the checksum test. Those from a
        // ".bro" file get a checksum instead, taken from the bytes actually stored in the field.
        if (Node) {
            Of(positions, QStringLiteral("UnCheckCRC")).SetAsInteger(1);
        } else {
            Of(positions, QStringLiteral("CRCModel")).SetAsInteger(int(CRC32OfBuffer(stored.AsBytes())));
        }
    });
    ApplyOrRaise(FDM, positions);
    return id;
}

int OfferExchange::ClientByName(const QString &Name, const QString &Addr, const QString &Tel, const QString &FtpID)
{
    // A match above 0 is used as it is. The local client list may not hold it yet, so a failed
    // search refreshes the list and tries once more; the ID is returned either way.
    if (const int same = FDM.Module().GetSameClientID(Name, 0); same > 0) {
        DataSet &clients = *FDM.Clients;
        if (!clients.Locate(QStringLiteral("ID"), same)) {
            clients.Refresh();
            clients.Locate(QStringLiteral("ID"), same);
        }
        return same;
    }
    // Recorded only on this path, so that taking the order back can also take back the client made
    // for it.
    FCreatedClient = AddClient(FDM, Name, [&](DataSet &Clients) {
        Of(Clients, QStringLiteral("ADDR")).SetAsString(Addr);
        Of(Clients, QStringLiteral("TEL")).SetAsString(Tel);
        SetIfAccepted(Clients, QStringLiteral("FTPID"), [&FtpID](Field &F) { F.SetAsString(FtpID); });
    });
    return FCreatedClient;
}

// Posts the order in up to three attempts and then applies it. An exception from the last attempt
// goes to the reader, which discards the order.
void OfferExchange::PostOrder()
{
    DataSet &offers = *FDM.offers;
    FDM.SuspendOfferRefresh = true;
    const auto resume = qScopeGuard([this] { FDM.SuspendOfferRefresh = false; });
    // a loaded order is one "loaded" entry in its history, not a list of field changes
    const auto post = [this, &offers] {
        // Switched off before each post rather than once, as every attempt is to stay out of the
        // field-by-field log.
        FDM.LogOfferChanges = false;
        offers.Post();
    };
    try {
        post();
    } catch (const Exception &) {
        // a second post below tells whether the order really cannot be stored
    }
    // The set having left edit and insert state means the row was posted, even if something after
    // the post raised; a second post would have nothing to store.
    if (offers.State() != DataSetState::Edit && offers.State() != DataSetState::Insert) {
        ApplyOrRaise(FDM, offers);
        return;
    }
    try {
        post();
    } catch (const Exception &) {
        // a date or a number of another installation may break this one's
        // rules: store without them, then put them back
        const QStringList kept{QStringLiteral("ACTDATE"), QStringLiteral("NONAKL"), QStringLiteral("NoText"),
                               QStringLiteral("GUID")};
        // The four values are saved, replaced by today's date and blanks, and written back in a
        // second edit. If that last post also fails, its exception leaves the method.
        QVariantList values;
        for (const QString &name : kept)
            values << Of(offers, name).Value();
        Of(offers, QStringLiteral("ACTDATE")).SetAsDateTime(Today());
        // The list is cut after its first name because ACTDATE has just been given today's date
        // and must not be cleared.
        for (const QString &name : kept.sliced(1))
            Of(offers, name).Clear();
        post();
        FDM.OffersEdit();
        for (int i = 0; i < kept.size(); ++i)
            Of(offers, kept[i]).SetValue(values[i]);
        post();
    }
    ApplyOrRaise(FDM, offers);
}

void OfferExchange::WritePayCode(int OrderID, const QString &PayCode)
{
    if (FDM.GetClientID() != PayCodeInstallation)
        return;
    try {
        FbTransaction &transaction = FDM.Module().IBTransactionO();
        FbStatement update(transaction, QStringLiteral("update offers set paycode=:paycode where id=") + QString::number(OrderID));
        // An empty code is stored as NULL; text that is not a whole number becomes 0 through
        // toInt.
        update.SetParam(QStringLiteral("paycode"), PayCode.isEmpty() ? QVariant() : QVariant(PayCode.toInt()));
        update.Execute();
        TBRSRV::CommitTransaction(transaction);
        // The update bypassed the orders set, so its current row is read again to show the new
        // value.
        FDM.OffersrefreshCurrentRecord(false, false);
    } catch (const Exception &) {
        // the code is a courtesy of this installation; the order is loaded
    }
}

// Called from the readers' catch blocks, which raise the first error again afterwards; an
// exception escaping from here would replace it.
void OfferExchange::DiscardOrder(int OrderID)
{
    try {
        RemoveStoredOrder(FDM, OrderID, FCreatedClient);
    } catch (const Exception &E) {
        // the refusal stays what the user is told; what could not be taken back is logged
        if (!FErrors.isEmpty())
            FErrors += QStringLiteral("\r\r");
        FErrors += E.Message();
    }
}

// Works on the order the set stands on, so the callers make sure that is the loaded one.
void OfferExchange::FinishLoad(int Positions, double Total)
{
    DataSet &offers = *FDM.offers;
    const int orderID = Of(offers, QStringLiteral("ID")).AsInteger();
    AddLoadedOffer(orderID, Of(offers, QStringLiteral("No")).AsString());
    // The shared change document must hold just this load's sum when MakeOfferCH takes it.
    OffersChangeDoc().Clear();
    OffersChangeDoc().Root()->NamedItem(QStringLiteral("OSUM"))->SetAsFloat(Total);
    FDM.MakeOfferCH(orderID, Positions, LoadedAction);
    // the list shows the order's joined fields (its client's name) at once,
    // not only when the history writer's refresh arrives
    FDM.OffersrefreshCurrentRecord(false, false);
}

// --- exchange file reader ----------------------------------------------------------

int OfferExchange::FindFileClient(TXMLItem &Root, int ClientID)
{
    DataSet &clients = *FDM.Clients;
    int client = ClientID;
    // The sender's number is tried as an FtpID first and as a local ID second, so "57" finds the
    // client with FtpID 57 before the one with ID 57. A hit overrides the client passed in; no hit
    // keeps it.
    if (const QString sent = Text(Root, "ClientID"); !sent.isEmpty()) {
        bool number = false;
        const int id = sent.toInt(&number);
        if (clients.Locate(QStringLiteral("FtpID"), sent, LocateOption::CaseInsensitive))
            client = Of(clients, QStringLiteral("ID")).AsInteger();
        else if (number && clients.Locate(QStringLiteral("ID"), id))
            client = id;
    }
    return client;
}

void OfferExchange::TakeMargins(TXMLItem &OfferFields)
{
    DataSet &offers = *FDM.offers;
    for (const int group : OrderMarginGroups) {
        const QString name = QStringLiteral("GI") + QString::number(group);
        // Groups count from 1 and the array from 0: group 3 is field GI3 and MinMargins[2]. A
        // negative local minimum counts as 0.
        const double local = std::max(0.0, FSession.MinMargins[size_t(group - 1)]);
        double sent = 0.0;
        try {
            sent = OfferFile::NumberOf(OfferFields.NamedItem(name)->Text());
        } catch (const Exception &) {
        }
        // The larger margin wins: a local 10 against a sent 7.5 gives 10. Text that cannot be read
        // as a number leaves sent at 0, so the local minimum stands.
        Of(offers, name).SetAsFloat(std::max(local, sent));
    }
    const int client = Of(offers, QStringLiteral("ClientID")).AsInteger();
    if (client > 0 && FDM.Clients->Locate(QStringLiteral("ID"), client))
        SetClientInc(FDM);
}

// Expects the positions set to stand on the position that failed. The history gets the message in
// every mode; the position itself is changed only in service mode.
void OfferExchange::RecordPositionError(const QString &Message)
{
    DataSet &positions = *FDM.constructions;
    if (Flags().ServiceMode) {
        TECXMLParser error;
        error.Root()->NamedItem(QStringLiteral("PT"))->SetAsInteger(-1);
        TXMLItem *line = error.Root()->NamedItem(QStringLiteral("OfferItems"))->New();
        line->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("{Ошибка}"));
        line->NamedItem(QStringLiteral("DSC"))->SetText(Message);
        line->NamedItem(QStringLiteral("PR"))->SetAsInteger(-1);
        const QByteArray block = error.SaveToBytesCompressed(0, 0, 0);
        // The same error block goes into both fields, so either one read later shows the message
        // in place of results.
        positions.Edit();
        Of(positions, QStringLiteral("OFFER")).SetAsBytes(block);
        Of(positions, QStringLiteral("INFO")).SetAsBytes(block);
        positions.Post();
    }
    OffersChangeDoc().Clear();
    OffersChangeDoc().Root()->NamedItem(QStringLiteral("CMake"))->SetText(Message);
    FDM.MakeOfferCH(Of(*FDM.offers, QStringLiteral("ID")).AsInteger(), -1, PositionErrorAction);
    ApplyOrRaise(FDM, positions);
}

// A failed calculation does not stop the load: it is collected in FErrors and the next position
// follows. Loaded is the position's number within the file, counted from 1.
void OfferExchange::RecalculatePosition(const QString &OrderNo, int Loaded)
{
    DataSet &positions = *FDM.constructions;
    QStringList warnings;
    QString failure;
    try {
        if (FSession.Recalculate)
            warnings = FSession.Recalculate();
    } catch (const Exception &E) {
        failure = E.Message();
    }
    if (!warnings.isEmpty()) {
        if (!FWarnings.isEmpty())
            FWarnings += QStringLiteral("\r\r");
        // Warnings of one position are joined into one line: order 125, POS 2 with warnings a and
        // b gives "125-2: a * b".
        FWarnings += OrderNo + u'-' + Of(positions, QStringLiteral("POS")).AsString() + QStringLiteral(": ")
                     + warnings.join(QStringLiteral(" * "));
    }
    if (failure.isEmpty())
        return;
    if (!FErrors.isEmpty())
        FErrors += QStringLiteral("\r\r");
    FErrors += OrderNo + u'-' + QString::number(Loaded) + QStringLiteral(": ") + failure;
    try {
        // Done outside the catch block above, with its own handler, so that failing to record the
        // error only adds to the text.
        RecordPositionError(failure);
    } catch (const Exception &E) {
        FErrors += QStringLiteral(" // ") + E.Message();
    }
}

// Must run after the reader has set its own values: a field that already holds something is left
// alone, so those values win over the file's.
void OfferExchange::FillEmptyFields(TXMLItem &OfferFields)
{
    DataSet &offers = *FDM.offers;
    for (int i = 0; i < OfferFields.Count(); ++i) {
        TXMLItem *child = OfferFields.SubItems(i);
        Field *field = offers.FindField(child->Name());
        // Hidden and read-only fields and those not written back to the database are passed over
        // along with filled ones.
        if (!field || !field->Visible() || field->ReadOnly() || !IsEmpty(*field)
            || !field->Flags().testFlag(ProviderFlag::InUpdate))
            continue;
        if (field->Kind() == FieldKind::Lookup) {
            // A lookup field has no value of its own to store, so the file's text is searched in
            // the lookup list and the key found there is written. Without a match the key stays
            // empty.
            DataSet *lookup = field->LookupDataSet();
            Field *key = offers.FindField(field->KeyFields());
            if (lookup && key && IsEmpty(*key)
                && lookup->Locate(field->LookupResultField(), child->Text(), LocateOption::CaseInsensitive))
                key->SetValue(Of(*lookup, field->LookupKeyFields()).Value());
            continue;
        }
        if (field->Kind() != FieldKind::Data || child->Text().isEmpty())
            continue;
        // the order and its positions are stored already: a value this
        // installation cannot read is left out rather than leaving the order
        // half filled and without its history
        try {
            if (field->DataType() == FieldType::Float) {
                field->SetAsFloat(OfferFile::NumberOf(child->Text()));
            } else if (IsDateTimeType(field->DataType())) {
                try {
                    // The date's text may follow another installation's format, so when it cannot
                    // be converted the day number beside it is used. A day number of 0 means there
                    // is none, and the field is left empty.
                    field->SetAsString(child->Text());
                } catch (const EConvertError &) {
                    const double days = child->NamedItem(QStringLiteral("datetime"))->AsFloat();
                    if (days == 0.0)
                        throw;
                    field->SetAsDateTime(OfferFile::DateOfDayNumber(days));
                }
            } else {
                field->SetAsString(child->Text());
            }
        } catch (const Exception &) {
        }
    }
}

void OfferExchange::LoadOfferFromXMLFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID,
                                         bool NewNumber, bool CurrentDate)
{
    // Created first so that every way out, early returns included, passes through its destructor.
    const LoadGuard guard(*this);
    DataSet &offers = *FDM.offers;
    // The name "stream" means the packed order is already in PackStream; nothing is read from disk
    // then, and the checksum question is not asked.
    if (FileName.compare(QStringLiteral("stream"), Qt::CaseInsensitive) != 0) {
        WorkStream() = ReadFileWithin(FileName, OfferFile::Limits().MaxImage());
        const OfferFile::Received received = OfferFile::Split(WorkStream());
        PackStream() = received.Payload;
        // Only Yes goes on with a damaged file; OK, Cancel and closing the box all end the load
        // with nothing stored.
        if (received.CheckFails()
            && MessageDlg(FillPlaceholders(TranslateText(QStringLiteral(
                                               "{CRC сумма файла \"%s\" не совпадает}. {Файл заказа поврежден}! {Продолжить?}")),
                                           {FileName}),
                          TMsgDlgType::mtError, mbYes | mbOK | mbCancel)
                   != mrYes)
            return;
    }
    TECXMLParser document;
    OfferFile::ReadDocument(PackStream(), document);
    TXMLItem &root = *document.Root();
    TXMLItem &fields = *root.NamedItem(QStringLiteral("OfferFields"));
    TXMLItem &clientFields = *root.NamedItem(QStringLiteral("ClientFields"));

    const double sentDate = fields.NamedItem(QStringLiteral("ActDate"))->NamedItem(QStringLiteral("datetime"))->AsFloat();
    // A sent date of 0 means the file has none, and such an order is not treated as one of another
    // year.
    const bool otherYear =
        sentDate != 0.0 && OfferFile::DateOfDayNumber(sentDate).date().year() != QDate::currentDate().year();
    const bool yearsAllowed = AccessGranted(LastYearRight);
    // Another year's order is refused unless service mode, the user's right or the LoadLastYear
    // setting allows it.
    if (!Flags().ServiceMode && otherYear && !yearsAllowed
        && !FDM.UserConfigDoc().Root()->NamedItem(QStringLiteral("LoadLastYear"))->AsBoolean())
        throw Exception(QStringLiteral("{Загрузка заказов с прошлогодней датой не допускается}!"));
    RefuseStoredGuid(FDM, fields);

    // every position's model is read before anything is appended
    QList<QByteArray> models;
    // Runs parallel to models, and its pointers lead into document, which therefore has to live
    // until the last position is appended.
    QList<TXMLItem *> nodes;
    if (root.IndexOfName(QStringLiteral("Constructions")) >= 0) {
        TXMLItem *list = root.NamedItem(QStringLiteral("Constructions"));
        for (int i = 0; i < list->Count(); ++i) {
            nodes << list->SubItems(i);
            models << OfferFile::ModelOf(*nodes.last());
        }
    }

    QByteArray pages;
    try {
        // Damaged pages cost only the preview: the user is told, pages stays empty and the load
        // continues.
        pages = OfferFile::PagesOfHex(root.NamedItem(QStringLiteral("PrintReport"))->Text());
    } catch (const EDamagedOfferFile &) {
        MessageDlg(TranslateText(PagesNotShown), TMsgDlgType::mtError, mbOK);
    }
    WorkStream() = pages;
    ShowPages(pages, Answer, false);
    if (!AskToLoad(Answer))
        return;

    int client = FindFileClient(root, ClientID);
    if (client == 0) {
        client = FSession.PickClient ? FSession.PickClient() : -1;
        // Written back through the reference, so the rest of a batch uses the same choice. A
        // client recognised from the file is not written back, as the next file may come from
        // someone else.
        ClientID = client;
    }
    AppendOrder(client);
    const int orderID = Of(offers, QStringLiteral("ID")).AsInteger();
    // a refusal anywhere below takes back all the load stored
    try {
        if (FSession.OrderStoring)
            FSession.OrderStoring(orderID);
        TakeMargins(fields);
        if (NewNumber)
            FDM.GetNewOfNo();
        // When another year's order got in by service mode or the setting rather than by the
        // user's right, it keeps its sent date even if the current date was asked for.
        if (CurrentDate && !(otherYear && !yearsAllowed))
            Of(offers, QStringLiteral("ACTDATE")).SetAsDateTime(Today());
        else if (sentDate != 0.0)
            // the first post would date the order today before its fields arrive
            Of(offers, QStringLiteral("ACTDATE")).SetAsDateTime(OfferFile::DateOfDayNumber(sentDate));
        if (Flags().ServerOfferLoad && root.IndexOfName(QStringLiteral("UserMont")) >= 0) {
            TXMLItem *mounting = FDM.UserConfigDoc().Root()->NamedItem(QStringLiteral("UserMont"));
            // Switched off before the merge, so an Enable left by an earlier order does not carry
            // over to a file that does not state its own.
            mounting->NamedItem(QStringLiteral("Enable"))->SetAsInteger(0);
            mounting->Merge(root.NamedItem(QStringLiteral("UserMont")));
        }
        // the order is stored first so its positions have an order to belong to
        PostOrder();
        // the positions list follows the new order
        FDM.ds_offersDataChange();
        // Read after the post, so messages about positions quote the number the order was stored
        // with.
        const QString orderNo = Of(offers, QStringLiteral("No")).AsString();

        double total = 0.0;
        for (int i = 0; i < models.size(); ++i) {
            const int position = AppendPosition(models[i], nodes[i]);
            RecalculatePosition(orderNo, i + 1);
            // Recalculation may move the positions set, so the row is found by ID before its sum
            // is added.
            if (FDM.constructions->Locate(QStringLiteral("ID"), position))
                total += Of(*FDM.constructions, QStringLiteral("ZSUMB")).AsFloat();
        }

        // The work on positions may have moved the orders set too; without this the edit below
        // could change another order.
        if (!offers.Locate(QStringLiteral("ID"), orderID))
            throw EDatabaseError(QStringLiteral("{Не обнаружена выделенная запись в наборе данных}!"));
        FDM.OffersEdit();
        SetIfAccepted(offers, QStringLiteral("COID"), [&](Field &F) { F.SetAsInteger(ContractorID); });
        // Reached with no known client, for instance when the picker returned -1. The name in the
        // file then finds or creates one, and a file without a name leaves the order with client
        // 0.
        if (client < 1) {
            const QString name = Text(fields, "ClientName");
            client = name.isEmpty() ? 0
                                    : ClientByName(name, Text(clientFields, "FullAddr"), Text(clientFields, "Tel"),
                                                   Text(clientFields, "FtpID"));
        }
        Of(offers, QStringLiteral("ClientID")).SetAsInteger(client);
        // The sender's sum, number and client name go into separate fields, beside the values this
        // installation gives the order.
        SetIfAccepted(offers, QStringLiteral("ZSUMO"), [&](Field &F) { F.SetAsFloat(OfferFile::NumberOf(Text(fields, "ZSUM"))); });
        SetIfAccepted(offers, QStringLiteral("NoTextO"), [&](Field &F) { F.SetAsString(Text(fields, "NO")); });
        SetIfAccepted(offers, QStringLiteral("ClientNameS"), [&](Field &F) { F.SetAsString(Text(fields, "ClientName")); });
        Of(offers, QStringLiteral("CreatorID")).SetAsInteger(FDM.Module()._UserId);
        Of(offers, QStringLiteral("ZType")).SetAsInteger(FDM.CurrentOfferKind);
        SetIfAccepted(offers, QStringLiteral("SCDATE"), [this](Field &F) { F.SetAsDateTime(FDM.Module().GetServerTime()); });
        // Emptied so that FillEmptyFields, which passes over filled fields, can put the file's
        // GUID there.
        SetIfAccepted(offers, QStringLiteral("GUID"), [](Field &F) { F.Clear(); });
        const QString sentAddr = Text(fields, "CUSTOMERADDR");
        // The sent address is taken here only if the client's own full address begins with an
        // asterisk.
        if (client > 0 && FDM.Clients->Locate(QStringLiteral("ID"), client)
            && Of(*FDM.Clients, QStringLiteral("FULLADDR")).AsString().startsWith(u'*') && !sentAddr.isEmpty())
            Of(offers, QStringLiteral("CUSTOMERADDR")).SetAsString(sentAddr);
        FillEmptyFields(fields);
        if (IsEmpty(Of(offers, QStringLiteral("ACTDATE"))))
            Of(offers, QStringLiteral("ACTDATE")).SetAsDateTime(Today());
        // Has to follow FillEmptyFields, which may just have copied these very values from the
        // file.
        ClearSendersOwnFields(offers);
        Of(offers, QStringLiteral("ZType")).SetAsInteger(FDM.CurrentOfferKind);
        PostOrder();
        // only a stored order is listed as loaded and has its load in its history
        FinishLoad(int(models.size()), total);
    } catch (...) {
        // Removes the order with its positions and a client created for it, then the first error
        // continues to the caller.
        DiscardOrder(orderID);
        throw;
    }
    // Outside the try block, so nothing that happens from here on takes the stored order back.
    WritePayCode(orderID, Text(fields, "PayCode"));
    if (FSession.ProcessSource && FileName.compare(QStringLiteral("stream"), Qt::CaseInsensitive) != 0)
        FSession.ProcessSource(FileName);
}

// --- older ".bro" file reader -------------------------------------------------------

void OfferExchange::LoadOfferFromFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID,
                                      bool NewNumber, bool CurrentDate)
{
    const LoadGuard guard(*this);
    DataSet &offers = *FDM.offers;
    const OfferFile::BroContent file = OfferFile::ReadBro(ReadFileWithin(FileName, OfferFile::Limits().MaxBro()));
    WorkStream() = file.Pages;
    ShowPages(file.Pages, Answer, true);
    if (!AskToLoad(Answer))
        return;
    // The choice goes back to the batch, so the picker is shown once and not for every file.
    if (ClientID == 0)
        ClientID = FSession.PickClient ? FSession.PickClient() : -1;

    AppendOrder(ClientID);
    const int orderID = Of(offers, QStringLiteral("ID")).AsInteger();
    // Keys are upper case, so later searches by name do not depend on the file's spelling.
    // Declared outside the try block because the pay code and the sum are read from it afterwards.
    QMap<QString, QString> named;
    // a refusal anywhere below takes back all the load stored
    try {
        if (NewNumber)
            FDM.GetNewOfNo();
        if (CurrentDate)
            Of(offers, QStringLiteral("ACTDATE")).SetAsDateTime(Today());
        PostOrder();
        FDM.ds_offersDataChange();
        // These positions are not recalculated, which is why the sum reported at the end comes
        // from the file.
        for (const QByteArray &model : file.Models)
            AppendPosition(model, nullptr);
        if (!offers.Locate(QStringLiteral("ID"), orderID))
            throw EDatabaseError(QStringLiteral("{Не обнаружена выделенная запись в наборе данных}!"));

        FDM.OffersEdit();
        for (const auto &[name, value] : file.Pairs) {
            const QString upper = name.toUpper();
            named.insert(upper, value);
            // The sender's direction ID means nothing in the local list; the direction is searched
            // by name further down.
            if (upper == QLatin1String("DIRECTID") || upper == QLatin1String("DIRECTNAME"))
                continue;
            Field *field = offers.FindField(name);
            // For a name that occurs twice, the field keeps the first value it accepted, while
            // named keeps the last.
            if (field && field->Kind() == FieldKind::Data && IsEmpty(*field))
                SetIfAccepted(offers, name, [&value = value](Field &F) { F.SetAsString(value); });
        }
        ClearSendersOwnFields(offers);
        Of(offers, QStringLiteral("ZType")).SetAsInteger(FDM.CurrentOfferKind);
        // AppendOrder set the current user as manager; that is dropped here, and the file's
        // manager is entered below if the local list has the name.
        Of(offers, QStringLiteral("ManagerID")).SetAsInteger(0);
        SetIfAccepted(offers, QStringLiteral("COID"), [&](Field &F) { F.SetAsInteger(ContractorID); });
        // A local copy, so a client found by name for this order does not become the batch's
        // choice for the files after it.
        int client = ClientID;
        if (client < 1) {
            const QString name = named.value(QStringLiteral("CLIENTNAME"));
            // Address and phone are read from the order, because the loop above has already filled
            // them from the file.
            client = name.isEmpty() ? 0
                                    : ClientByName(name, Of(offers, QStringLiteral("CUSTOMERADDR")).AsString(),
                                                   Of(offers, QStringLiteral("CUSTOMERTEL")).AsString(),
                                                   named.value(QStringLiteral("CLIENTS.FTPID")));
        }
        Of(offers, QStringLiteral("ClientID")).SetAsInteger(client);
        const QString direction = named.value(QStringLiteral("DIRECTNAME"));
        if (Of(offers, QStringLiteral("DirectID")).AsInteger() == 0 && !direction.isEmpty()
            && FDM.Directions->Locate(QStringLiteral("NAME"), direction, LocateOption::CaseInsensitive))
            Of(offers, QStringLiteral("DirectID")).SetValue(Of(*FDM.Directions, QStringLiteral("ID")).Value());
        const QString manager = named.value(QStringLiteral("MANAGERNAME"));
        if (!manager.isEmpty() && FDM.managers->Locate(QStringLiteral("NAME"), manager, LocateOption::CaseInsensitive))
            Of(offers, QStringLiteral("ManagerID")).SetValue(Of(*FDM.managers, QStringLiteral("ID")).Value());
        if (named.contains(QStringLiteral("ZSUM")))
            SetIfAccepted(offers, QStringLiteral("ZSUMO"),
                          [&](Field &F) { F.SetAsFloat(OfferFile::NumberOf(named.value(QStringLiteral("ZSUM")))); });
        Of(offers, QStringLiteral("CreatorID")).SetAsInteger(FDM.Module()._UserId);
        // With a filter field set, the order takes the session's filter value in it.
        if (!FSession.FilterField.isEmpty())
            SetIfAccepted(offers, FSession.FilterField, [this](Field &F) { F.SetAsString(FSession.FilterValue); });
        PostOrder();
    } catch (...) {
        DiscardOrder(orderID);
        throw;
    }
    WritePayCode(orderID, named.value(QStringLiteral("PAYCODE")));
    // An order that cannot be found again stays stored, but is not listed as loaded, gets no
    // history entry and its file is not passed on.
    if (!offers.Locate(QStringLiteral("ID"), orderID))
        return;
    double sum = 0.0;
    // A missing or unreadable sum is reported as 0 and does not fail a load that is already
    // stored.
    try {
        sum = OfferFile::NumberOf(named.value(QStringLiteral("ZSUM")));
    } catch (const Exception &) {
    }
    FinishLoad(int(file.Models.size()), sum);
    if (FSession.ProcessSource)
        FSession.ProcessSource(FileName);
}
