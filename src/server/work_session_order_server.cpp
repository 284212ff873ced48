/*
 * Carries out the order server worker's requests on the logged-in session's own global modules and
 * windows, so its calls share their state with the rest of the process. An order goes through
 * LoadOrder, which returns its ID, and SelectOrder, which makes that row current; the PDF,
 * position and field calls take no ID and read whatever is current. The catalogue calls share one
 * connection in BRSRV, which is closed and pointed at another file by name. Failures come out as
 * exceptions or as special results such as -1, false or an empty array.
 */
#include "server/work_session_order_server.h"

#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/check_updates_thread.h"
#include "data/maintenance/clear_thread.h"
#include "data/settings/proxy_settings.h"
#include "data/settings/settings_values.h"
#include "foundation/connection_values.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/exchange/stored_order_removal.h"
#include "offers/loaded_offers.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "reports/current_documents.h"
#include "data/dmc/dmc.h"
#include "server/catalogue_database_copy.h"
#include "server/catalogue_document.h"
#include "server/order_server_protocol.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The order warnings of one order's differing choices (profile systems,
// fittings, colours, seals).
constexpr int OrderWarningSettings[] = {56, 57, 58, 59};

// The keep_alive of an upload: whether the remote side may edit others' orders.
constexpr int KeepAliveSetting = 1204;

// Loads of the orders window that neither ask nor preview.
constexpr int LoadWithoutQuestions = 14;

QString FieldText(DataSet &Set, const QString &Name)
{
    return Set.FieldByName(Name)->AsString();
}

} // namespace

QString WorkSessionOrderServer::DatabaseFolder()
{
    return Connection().DataFolder;
}

QString WorkSessionOrderServer::MainCatalogueFile()
{
    return DatabaseFolder() + QStringLiteral("BRGLOBAL.FDB");
}

ProxyParams WorkSessionOrderServer::Proxy()
{
    ProxyParams proxy;
    ApplyProxySettings(*BRSRV, proxy);
    return proxy;
}

int WorkSessionOrderServer::ClientID()
{
    return DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->AsInteger();
}

QString WorkSessionOrderServer::CatalogueMarker(const QString &FileName)
{
    // Closed before the name is switched, so that the query below opens FileName instead of
    // reading on from the catalogue that was open.
    BRSRV->CloseGBase();
    BRSRV->IBDatabaseG().SetDatabaseName(Connection().ServerPrefix + FileName);
    // Closed in every case: the next statement on the catalogue opens the
    // file named last.
    struct Closer {
        ~Closer() { BRSRV->CloseGBase(); }
    } closer;
    // The result is computed before closer is destroyed, so the marker is read while the file is
    // still open.
    return TBRSRV::GetObnGUI(BRSRV->wq());
}

QString WorkSessionOrderServer::SessionCatalogueMarker()
{
    return TBRSRV::GetObnGUI(BRSRV->wq());
}

void WorkSessionOrderServer::StoreCatalogueCopy(const QString &Written, const QString &FileName)
{
    const ConnectionValues &values = Connection();
    if (values.ServerPrefix.isEmpty()) {
        // With no server prefix the copy is put in place as a local file. The check opens it by
        // reading its marker; the value is dropped, as only an exception can report an unreadable
        // file.
        ReplaceWithCheckedFile(Written, FileName, [this](const QString &Checked) { CatalogueMarker(Checked); });
        return;
    }
    // The server's folder is not this computer's: the copy goes through it.
    const auto removeWritten = qScopeGuard([&Written] { QFile::remove(Written); });
    QString server = values.ServerPrefix;
    server.chop(1); // the prefix ends with ":"
    CatalogueDatabaseCopy(server, values.DatabaseUser, values.DatabasePassword).Place(Written, FileName);
}

void WorkSessionOrderServer::UpdateCatalogueCopy(const QString &FileName)
{
    BRSRV->CloseGBase();
    BRSRV->IBDatabaseG().SetDatabaseName(Connection().ServerPrefix + FileName);
    // Comes after the switch of file and before CreateBases, so that a schema version remembered
    // from the previous catalogue is not taken for this one's.
    BRSRV->ResetSchemaVersionCache();
    BRSRV->CreateBases();
}

void WorkSessionOrderServer::RefreshCalcBase(const QString &Marker)
{
    CurrentUpdateMarker = Marker;
    DM->IfRefreshCalcBase();
}

void WorkSessionOrderServer::SwitchOffWarnings()
{
    // The warnings are held in three places: the orders window's box, the calculation state and
    // the session's settings. Nothing here puts the old values back.
    ViewOffersF->CheckBox1->setChecked(false);
    Calc().ShowCalcWarnings = false;
    for (const int setting : OrderWarningSettings)
        DM->Values().Value<bool>(setting) = false;
}

void WorkSessionOrderServer::ShowOrders()
{
    LoadedOffersDoc().Clear();
    ViewOffersF->ShowOffers(1, -1);
}

void WorkSessionOrderServer::LoadLanguage(const QString &Code)
{
    // Set before the early return below, because two languages can share a dictionary: going from
    // "ru" to "en" changes the language but keeps "LNG", while going to "de" also loads "LNG_AAN".
    // FDictionary starts empty, so the first call loads a dictionary whatever the code.
    SetCurrentLanguage(Code);
    const QString dictionary = Code == QLatin1String("de") ? QStringLiteral("LNG_AAN") : QStringLiteral("LNG");
    // Read again only when the language changes: the program's dictionary
    // is large, and orders come mostly in one language.
    if (dictionary == FDictionary)
        return;
    LoadLanguageResource(dictionary);
    // Remembered only after the load has returned; if it throws, the next call tries again.
    FDictionary = dictionary;
}

int WorkSessionOrderServer::RegionOfName(const QString &RegionName)
{
    DataSet &regions = *DM->Regions;
    DM->ReopenDS(regions);
    // 0 means there is nothing to choose: no name was given, or there is at most one region. With
    // a single region even an unknown name gives 0, whereas with two or more it gives -1 below.
    if (regions.RecordCount() <= 1 || RegionName.isEmpty())
        return 0;
    if (!regions.Locate(QStringLiteral("NAME"), RegionName, LocateOption::CaseInsensitive))
        return -1;
    return regions.FieldByName(QStringLiteral("ID"))->AsInteger();
}

void WorkSessionOrderServer::SetRegionOverride(int RegionID)
{
    Calc().RequestRegionID = RegionID;
}

int WorkSessionOrderServer::LoadOrder(const QByteArray &Document, const std::function<void(int OrderID)> &Storing)
{
    // The new order is recognised by the list growing: with 3 IDs before and 4 after, the last one
    // is returned. No growth counts as a failed load.
    const QList<int> before = LoadedOfferIDs();
    // The document travels in the shared PackStream; the name "stream" passed to the loader stands
    // in for a file path.
    PackStream() = Document;
    int answer = LoadWithoutQuestions;
    int client = -1;
    ViewOffersF->OrderStoring = Storing;
    // The callback may refer to the caller's locals, so it is taken off the window even when the
    // load throws.
    const auto forget = qScopeGuard([] { ViewOffersF->OrderStoring = nullptr; });
    ViewOffersF->LoadOfferFromXMLFile(QStringLiteral("stream"), answer, 0, client, false, false);
    const QList<int> after = LoadedOfferIDs();
    if (after.size() <= before.size())
        throw Exception(QStringLiteral("{Заказ не загружен}"));
    return after.last();
}

void WorkSessionOrderServer::DiscardOrder(int OrderID)
{
    RemoveStoredOrder(*DM, OrderID, 0);
}

void WorkSessionOrderServer::SelectOrder(int OrderID)
{
    // Locate moves the current row and the selection below works on that row, so a failed search
    // must stop here, or another order would be selected.
    if (!DM->offers->Locate(QStringLiteral("ID"), OrderID))
        throw EDatabaseError(QStringLiteral("{Заказ \"%s\" не найден}!"), {QString::number(OrderID)});
    ViewOffersF->SelectOnlyCurrentOffer();
}

// The PDF writer embeds the subsets of the fonts it uses in every document,
// so the request's font option changes nothing here.
QByteArray WorkSessionOrderServer::OfferPdf(bool)
{
    ViewOffersF->SetOfferButtonAction(ViewOffersF->StandartReport_5);
    // Emptied first, so that pages left from an earlier order cannot be rendered as this one's
    // when nothing new is written.
    PagesStream().clear();
    ViewOffersF->SaveCurrOfToBXOFile(QString());
    OffersReportHost *report = OffersReport();
    // An empty result tells the caller that there is no report host or that the order gave no
    // pages.
    if (!report || PagesStream().isEmpty())
        return QByteArray();
    return report->PdfOfPages(PagesStream());
}

void WorkSessionOrderServer::ForEachConstruction(const std::function<void()> &Visit)
{
    DataSet &positions = *DM->constructions;
    // Visit gets no argument and reads the current row of constructions. It must leave the cursor
    // where it is, since Next goes on from there.
    for (DM->ConstructionsFirst(); !positions.Eof(); positions.Next())
        Visit();
}

void WorkSessionOrderServer::LoadCurrOffer(TXMLItem &Into)
{
    // The shared document has to be refilled for the current position before its root is copied,
    // or Into would get the contents of an earlier load.
    CurrentDocuments &documents = CurrentPositionDocuments();
    documents.LoadCurrOfferToXML();
    Into.CopyFrom(documents.CurrOffer.Root());
}

void WorkSessionOrderServer::LoadCurrModel(TXMLItem &Into)
{
    CurrentDocuments &documents = CurrentPositionDocuments();
    documents.LoadCurrModelToXML();
    Into.CopyFrom(documents.CurrModel.Root());
}

QString WorkSessionOrderServer::ConstructionRPOS()
{
    return FieldText(*DM->constructions, QStringLiteral("RPOS"));
}

void WorkSessionOrderServer::AddOrderFields(TXMLItem &Root)
{
    DataSet &offers = *DM->offers;
    LoadRecordFromDataSet(*Root.NamedItem(QStringLiteral("OfferFields")), offers);
    // ClientFields is filled only when the order's client is found. The search also moves the
    // current row of Clients.
    if (DM->Clients->Locate(QStringLiteral("ID"), offers.FieldByName(QStringLiteral("ClientID"))->AsInteger()))
        LoadRecordFromDataSet(*Root.NamedItem(QStringLiteral("ClientFields")), *DM->Clients);
}

// The request names its user and carries no password: the order server
// vouches for its employee, so a row of that name is enough.
bool WorkSessionOrderServer::FindUser(const QString &UserName, QString &RowName)
{
    DataSet &users = BRSRV->usersI();
    users.Open();
    struct Closer {
        DataSet &Users;
        ~Closer() { Users.Close(); }
    } closer{users};
    if (UserName.isEmpty() || !users.Locate(QStringLiteral("NAME"), UserName, LocateOption::CaseInsensitive))
        return false;
    // The search ignores case, so the stored spelling is handed back: a request for "ivanov" may
    // give "Ivanov". It is read before closer closes the set; when no user is found, RowName keeps
    // its old value.
    RowName = FieldText(users, QStringLiteral("NAME"));
    return true;
}

QString WorkSessionOrderServer::SessionUserName()
{
    return BRSRV->_UserName;
}

void WorkSessionOrderServer::SetSessionUserName(const QString &UserName)
{
    BRSRV->_UserName = UserName;
}

void WorkSessionOrderServer::ClearDatabase()
{
    // The clearing runs in its own thread, but the wait makes the call return only after it has
    // ended.
    StartClearThread(*BRSRV);
    WaitForClearThread();
}

void WorkSessionOrderServer::WriteCatalogueLists(TXMLItem &Root)
{
    // Declared outside the branch, so that a module created there lives until the lists are
    // written. An existing DMC is only borrowed and outlives the call.
    std::unique_ptr<TDMC> ownModule;
    TDMC *module = DMC;
    if (!module) {
        ownModule = std::make_unique<TDMC>(*BRSRV, DM->Values());
        module = ownModule.get();
    }
    ::WriteCatalogueLists(Root, *module, DM->Values());
}

int WorkSessionOrderServer::KeepAlive()
{
    return DM->Values().Flag(KeepAliveSetting) ? 1 : 0;
}

QString WorkSessionOrderServer::CopyCatalogueDatabase(const QString &Folder)
{
    const ConnectionValues &values = Connection();
    // "srv:" becomes "srv"; an empty prefix stays empty, as chop does nothing to an empty string.
    QString server = values.ServerPrefix;
    server.chop(1); // the prefix ends with ":"
    return CatalogueDatabaseCopy(server, values.DatabaseUser, values.DatabasePassword)
        .Make(values.DataFolder + QStringLiteral("BRGLOBAL.FDB"), Folder);
}
