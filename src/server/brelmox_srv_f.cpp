// The automation object: its life, the session and the orders.

#include "server/brelmox_srv_f.h"
#include "server/session_modules.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "calc/datamodule/dmr.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "reports/custom_functions.h"
#include "server/ole_fields.h"
#include "server/server_shell_hooks.h"
#include "server/unattended_messages.h"
#include "offers/ui/view_offers_f.h"

#include <QAction>

namespace {

// Positions Lookup on the row whose ID is Value; false when there is none.
bool LocateID(DataSet &Lookup, const QVariant &Value)
{
    // A closed data set counts as not found and is not searched. A hit moves the current row of
    // Lookup, and the callers read their fields from that row.
    return Lookup.Active() && Lookup.Locate(QStringLiteral("ID"), Value);
}

// The ready date (kept as text) as eight digits; empty without one.
QString ReadyDateDigits(const Field &ReadyDate)
{
    // The blank case returns before the conversion, and a text that is no date also ends as empty,
    // so a badly typed date does not fail the whole call. A date of 5 March 2024 gives "20240305".
    if (ReadyDate.AsString().trimmed().isEmpty())
        return {};
    try {
        return ReadyDate.AsDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    } catch (const EConvertError &) {
        return {};
    }
}

// A field of the order list's query; a column the list does not select
// reads as an empty text.
QVariant ListValue(const DataSet &Offers, const char *Name)
{
    const Field *field = Offers.FindField(QString::fromLatin1(Name));
    return field ? OleFieldValue(*field) : QVariant(QString());
}

int ListInteger(const DataSet &Offers, const char *Name)
{
    // A missing column gives 0, and the callers then search their lookup table for ID 0.
    const Field *field = Offers.FindField(QString::fromLatin1(Name));
    return field ? field->AsInteger() : 0;
}

// The order-info array of the current order.
OleVariantArray OfferInfo(TDM &Module)
{
    // The element numbers are what the client reads by, so they must not shift. Elements 1 to 23
    // are dealt with here and the rest stay as Bounded made them. On the way the current rows of
    // the clients, directions, managers, pane types and parts may move.
    DataSet &offers = *Module.offers;
    DataSet &constructions = *Module.constructions;
    OleVariantArray info = OleVariantArray::Bounded(1, 100);
    const auto field = [&offers](const char *Name) { return ListValue(offers, Name); };
    info.Set(1, field("ID"));
    const int count = constructions.RecordCount();
    info.Set(2, count);
    // Records count from 0 and elements from 1: three constructions fill elements 1 to 3. Without
    // constructions the bounds are 1 to 0 and the loop does not run.
    OleVariantArray ids = OleVariantArray::Bounded(1, count);
    for (int record = 0; record < count; ++record)
        ids.Set(record + 1, constructions.ValueAt(record, constructions.FieldByName(QStringLiteral("ID"))->Index()).toInt());
    info.Set(3, ids.ToVariant());
    info.Set(4, field("ClientID"));
    info.Set(5, field("FurnName"));

    DataSet &clients = *Module.Clients;
    // Elements 20 and 23 read this same row further down, so nothing in between may move the
    // clients data set.
    const bool client = LocateID(clients, ListInteger(offers, "ClientID"));
    info.Set(6, client ? OleFieldValue(clients, QStringLiteral("FTPID")) : QVariant(QString()));
    info.Set(7, field("ZREM"));

    DataSet &directions = *Module.Directions;
    const bool direction = LocateID(directions, ListInteger(offers, "DirectID"));
    // Without a direction the ID is 0 and the texts are empty, so the client still gets a number
    // and texts in these places. The manager below is treated alike.
    info.Set(8, direction ? OleFieldValue(directions, QStringLiteral("ID")) : QVariant(0));
    info.Set(9, direction ? OleFieldValue(directions, QStringLiteral("NAME")) : QVariant(QString()));
    info.Set(10, direction ? OleFieldValue(directions, QStringLiteral("CODE")) : QVariant(QString()));
    info.Set(11, field("PayCode"));
    info.Set(12, field("CUSTOMERADDR"));
    info.Set(13, field("CUSTOMERTEL"));
    // Unlike the values read through ListValue, the ready date and the sum are fetched with
    // FieldByName, so the order list is expected to select both columns.
    info.Set(14, ReadyDateDigits(*offers.FieldByName(QStringLiteral("ZREADYD"))));
    info.Set(15, offers.FieldByName(QStringLiteral("ZSUM"))->AsFloat());
    info.Set(16, HasModelWindow() ? ServerShell().ModelUpdateState() : QString());

    DataSet &managers = *Module.managers;
    const bool manager = LocateID(managers, ListInteger(offers, "ManagerID"));
    info.Set(17, manager ? OleFieldValue(managers, QStringLiteral("ID")) : QVariant(0));
    info.Set(18, manager ? OleFieldValue(managers, QStringLiteral("NAME")) : QVariant(QString()));
    info.Set(19, manager ? OleFieldValue(managers, QStringLiteral("CODE")) : QVariant(QString()));
    info.Set(20, client ? OleFieldValue(clients, QStringLiteral("CFROMID")) : QVariant(0));
    info.Set(21, field("PaneTypeName"));

    QString articul;
    DataSet &paneTypes = *Module.panetypes;
    // The article is reached in two steps: the order's pane type, then the part that its OR_ID
    // names. If DMr is not there or either step finds no row, the text stays empty.
    if (DMr && LocateID(paneTypes, ListInteger(offers, "PaneTypeID")) &&
        LocateID(*DMr->t_parts, paneTypes.FieldByName(QStringLiteral("OR_ID"))->AsInteger()))
        articul = DMr->t_parts->FieldByName(QStringLiteral("articul"))->AsString();
    info.Set(22, articul);
    // Without a client this element is left unset, while elements 6 and 20 get an empty text and
    // 0.
    if (client)
        info.Set(23, OleFieldValue(clients, QStringLiteral("NAME")));
    return info;
}

// Report scripts read an array as a list.
QVariant ScriptList(const OleVariantArray &Array)
{
    return QVariantList(Array.Items.begin(), Array.Items.end());
}

} // namespace

TBrelmoxSRV::TBrelmoxSRV()
{
    // The slots are shared by the process and the lambdas hold no object, as the functions they
    // call are static. The destructor empties the slots whoever filled them, so a second object
    // would take the answers away from the first when it ends.
    CustomFunctionSlots().PriceInfoByArticul = [](const QString &Articul) {
        return ScriptList(cf_GetPriceInfoByArticul(Articul));
    };
    CustomFunctionSlots().PriceInfoByID = [](int ID) { return ScriptList(cf_GetPriceInfoByID(ID)); };
}

TBrelmoxSRV::~TBrelmoxSRV()
{
    CustomFunctionSlots().PriceInfoByArticul = nullptr;
    CustomFunctionSlots().PriceInfoByID = nullptr;
}

// --- session ------------------------------------------------------------------

AutomationStatus TBrelmoxSRV::Started(bool &Value)
{
    return AutomationCall([&] { Value = Flags().SessionStarted; });
}

AutomationStatus TBrelmoxSRV::SetServerName(const QString &Param1)
{
    return AutomationCall([&] { RequireLoginWindow().SetLoginServer(Param1); });
}

AutomationStatus TBrelmoxSRV::SetLoginData(const QString &Param1, const QString &Param2)
{
    return AutomationCall([&] {
        const ServerShellHooks &login = RequireLoginWindow();
        login.SetLoginUser(Param1);
        login.SetLoginPassword(Param2);
    });
}

AutomationStatus TBrelmoxSRV::Start()
{
    return AutomationCall([&] { RequireLoginWindow().StartLoginTimer(); });
}

AutomationStatus TBrelmoxSRV::ConnectToBase()
{
    return AutomationCall([&] {
        const ServerShellHooks &login = RequireLoginWindow();
        // Set before ConnectLogin, so it already holds while the login runs; a failed connection
        // does not reset it here.
        Flags().SessionByAutomation = true;
        // Must exist before ConnectLogin and still be alive at the throw, which uses its text as
        // the reason for the failure. If it gathered none, the general text is used.
        // AutomationCall translates either one into the status message.
        const UnattendedMessages messages;
        if (!login.ConnectLogin())
            throw EDatabaseError(messages.Text().isEmpty() ? QStringLiteral("{Нет соединения с базой данных}")
                                                           : messages.Text());
        // The client reads orders and recalculates their constructions: the
        // session's instances are made, none of them shown.
        login.CreateSessionInstances();
    });
}

// --- orders -----------------------------------------------------------------------

void TBrelmoxSRV::ClientsRefresh()
{
    TDM &module = MainModule();
    DataSet &clients = *module.Clients;
    // Closed before the command changes, then opened with the ID bound as a parameter. Afterwards
    // the data set holds just the current order's client, so a lookup of another client finds
    // nothing.
    clients.Close();
    clients.SetCommandText(QStringLiteral("select * from clients where id = :ID"));
    clients.ClearParams();
    clients.SetParam(QStringLiteral("ID"), module.offers->FieldByName(QStringLiteral("ClientID"))->AsInteger());
    clients.Open();
}

bool TBrelmoxSRV::FindOffer(const std::function<void()> &Filter, const QString &KeyField, const QVariant &KeyValue,
                            QVariant &Info)
{
    // Both order searches run through here: drop the local filter, let Filter set the selection,
    // reopen the list, reload the client, then locate the order. The found order stays current for
    // the calls that work on the current order, such as SetOfferStatus. The new selection is not
    // undone, even when nothing is found.
    TDM &module = MainModule();
    DataSet &offers = *module.offers;
    offers.SetFiltered(false);
    Filter();
    offers.Close();
    BRSRV->SetConstructionsFLT(-1);
    offers.Open();
    // The orders window may not exist; the search then goes on without its action.
    if (ViewOffersF)
        ViewOffersF->SelectAllA->trigger();
    ClientsRefresh();
    // Letter case does not matter here: "ab-12" also finds "AB-12". A miss returns before Info is
    // written.
    if (!offers.Locate(KeyField, KeyValue, LocateOption::CaseInsensitive))
        return false;
    Info = OfferInfo(module).ToVariant();
    return true;
}

AutomationStatus TBrelmoxSRV::GetOfferInfo(const QString &Param1, QVariant &Param2, bool &Value)
{
    return AutomationCall([&] {
        // Param1 serves twice, to narrow the list and to find the row in it. An unknown number is
        // no failure: the status is success, Value is false and Param2 keeps what it had.
        Value = FindOffer([&] { BRSRV->FilterOffersByTextNO(Param1); }, QStringLiteral("NOTEXT"), Param1, Param2);
    });
}

AutomationStatus TBrelmoxSRV::GetOfferInfoByID(int Param1, QVariant &Param2, bool &Value)
{
    return AutomationCall(
        [&] { Value = FindOffer([&] { BRSRV->FilterOffersByID(Param1); }, QStringLiteral("ID"), Param1, Param2); });
}

AutomationStatus TBrelmoxSRV::SetOfferStatus(int Param1)
{
    return AutomationCall([&] {
        // The change applies to the order that is current in the list, so the client has to find
        // its order first.
        TDM &module = MainModule();
        // An order takes only a status of the statuses list.
        if (module.status_offers->Lookup(QStringLiteral("ID"), Param1, QStringLiteral("ID")).isNull())
            throw ERangeError(QStringLiteral("{Нет такого статуса заказа}: %s"), {QString::number(Param1)});
        DataSet &offers = *module.offers;
        {
            // The suspension ends with this block, so the rights are back before the updates are
            // applied below.
            const RightsSuspension suspended(module);
            offers.Edit();
            try {
                offers.FieldByName(QStringLiteral("StatusID"))->SetAsInteger(Param1);
                offers.Post();
            } catch (...) {
                // Takes the data set out of edit mode, so that a failed change is not left half
                // entered for the next call; the rethrown exception becomes the status.
                offers.Cancel();
                throw;
            }
        }
        module.offersApplyUpdates(-1);
    });
}

AutomationStatus TBrelmoxSRV::DeleteOfferByTextNo(const QString &Param1, bool &Value)
{
    return AutomationCall([&] {
        // Set first, so that an order not found or an exception leaves it false.
        Value = false;
        TDM &module = MainModule();
        DataSet &offers = *module.offers;
        offers.SetFiltered(false);
        // Pending changes are discarded before the rows are read again. Unlike FindOffer this sets
        // no new selection, so an order outside the present list is not found.
        offers.CancelUpdates();
        offers.Refresh();
        ClientsRefresh();
        if (!offers.Locate(QStringLiteral("NOTEXT"), Param1, LocateOption::CaseInsensitive))
            return;
        if (!ViewOffersF)
            throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QStringLiteral("TViewOffersF")});
        // Lives to the end of the body and so covers the deletion; the destructor restores the
        // state on an exception too.
        const RightsSuspension suspended(module);
        // As without a sender: no question is asked.
        ViewOffersF->DeleteAExecute(false);
        // Reached when DeleteAExecute returns without raising; the row itself is not looked up
        // again.
        Value = true;
    });
}

AutomationStatus TBrelmoxSRV::MakeOfferCH(int oid, int cid, int action, const QString &fields)
{
    return AutomationCall([&] {
        TDM &module = MainModule();
        // The change document is shared, so it is cleared before the new fields go in; otherwise
        // those of an earlier call could remain. It is not an argument of the free MakeOfferCH and
        // must be filled before that call. The leading :: selects the free function over this
        // method of the same name.
        TECXMLParser &change = OffersChangeDoc();
        change.Clear();
        change.Root()->SetAsString(fields);
        ::MakeOfferCH(module.Module(), oid, cid, action, module.constructions);
    });
}
