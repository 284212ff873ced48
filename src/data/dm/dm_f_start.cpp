/*
 * Brings the data module up and saves a few remembered choices when it goes down. DataModuleCreate
 * builds the in-memory sets, then LoadDatabaseStart loads the settings and opens the catalogue,
 * the lists, the orders and the stock in that order, since later steps use what earlier ones
 * opened. Where a table is upgraded, that comes before its data set opens. An error that escapes
 * these steps is shown and ends the start; the threads begin only after all of them have
 * succeeded.
 */
#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/maintenance/check_updates_thread.h"
#include "data/maintenance/clear_thread.h"
#include "data/settings/settings_values.h"
#include "data/starter_catalogue.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDM)

namespace {

// The remembered choices of IDTData and their registry values.
constexpr std::pair<const char *, const char *> RememberedChoices[] = {
    {"ID1", "IDT1"},
    {"ID2", "IDT2"},
    {"ID3", "IDT3"},
    {"ID4", "IDT4"},
    {"ID5", "IDT5"},
    {"ID_mans_work", "IDT_MANS_WORK"},
    {"ID_shift_work", "IDT_SHIFT_WORK"},
};

// The row of userparams that holds the second dictionary.
constexpr int SecondDictionaryRow = 669;

// A field that does not exist is passed over without an error. ApplyGlobalCaptions depends on
// this, as it also runs before offers has been opened with its full set of fields.
void SetLabel(DataSet &DS, const QString &FieldName, const QString &Label)
{
    if (Field *field = DS.FindField(FieldName))
        field->SetDisplayLabel(Label);
}

// Amounts and counts of orders and batches show grouped by thousands,
// unless a field has a format of its own.
void SetNumberFormats(DataSet &DS)
{
    // Works on the fields that exist at the moment of the call, so it has to come after the data
    // set is opened, as it does for parts and offers.
    for (const auto &field : DS.Fields()) {
        if (!field->DisplayFormat().isEmpty())
            continue;
        // Floats get two fixed decimals, so 5 shows as 5.00, and whole numbers get none. Fields of
        // other types keep their empty format.
        if (field->DataType() == FieldType::Float)
            field->SetDisplayFormat(QStringLiteral("###,###,###,##0.00"));
        else if (field->DataType() == FieldType::Integer || field->DataType() == FieldType::SmallInt)
            field->SetDisplayFormat(QStringLiteral("###,###,###,##0"));
    }
}

} // namespace

// The memory sets, captions and default settings are prepared before the database is touched. If
// LoadDatabaseStart throws, the exception leaves this method too, so neither the threads nor the
// integer reports are reached.
void TDM::DataModuleCreate()
{
    TranslateCaptions();
    CreateMemoryDataSet(*main_t);
    CreateMemoryDataSet(*main_t1);
    CreateResultSets();
    // Progress marks: the later steps report rising values, up to 80 in OpenStock.
    Gauge(10);
    FModule.SetProviders(*this);
    ConstrKindNames = {QStringLiteral("Окна и балконные двери"),
                       QStringLiteral("Фасадные двери, открывание вовнутрь"),
                       QStringLiteral("Фасадные двери, открывание наружу"),
                       QStringLiteral("Офисные двери, открывание вовнутрь"),
                       QStringLiteral("Офисные двери, открывание наружу"),
                       QStringLiteral("Раздвижная система"),
                       QStringLiteral("Перегородка")};
    // The defaults go in first, because LoadSettings later registers and loads the stored settings
    // on top of them.
    Config.Values().AssignDefaults();

    try {
        LoadDatabaseStart();
    } catch (const std::exception &error) {
        // The program's own Exception splits its text into a summary and a detail, shown apart in
        // the dialog. Another std::exception has just what(), read in the local 8-bit encoding,
        // and leaves the detail empty.
        const auto *failure = dynamic_cast<const Exception *>(&error);
        const QString message = failure ? failure->Summary() : QString::fromLocal8Bit(error.what());
        const QString detail = failure ? failure->Detail() : QString();
        qCWarning(lcDM).noquote() << "start failed:" << error.what();
        MessageDlg(TranslateText(QStringLiteral("{База данных недоступна}! {Продолжение невозможно}!")) +
                       QStringLiteral("\n\r\r\n") + message,
                   detail, TMsgDlgType::mtError, mbOK);
        // The next start runs every upgrade statement again.
        FModule.SetBaseVersion(0);
        // The hook is optional, so the rethrow below is what reliably stops the rest of the start,
        // with or without it.
        if (Hooks().Terminate)
            Hooks().Terminate();
        throw;
    }

    MakeTableCache();
    FModule.FinishForcedWrites();
    StartThreads();
    // Written only after the whole load has succeeded, and after the forced writes are finished.
    // Setting it earlier would mark the base as upgraded although a later step could still fail.
    FModule.SetBaseVersion(187);
    LoadIntReports();
}

// The choices are saved first, while IDTData still holds its record. offers and parts are then
// brought back to browse mode; a set that is not active, for example after a failed start, is
// skipped.
void TDM::DataModuleDestroy()
{
    SaveIDTData();
    for (DataSet *dataSet : {offers, parts}) {
        if (dataSet->Active())
            dataSet->CheckBrowseMode();
    }
}

// Both lists are cleared before they are filled, so a repeated call replaces the names instead of
// adding them twice. The position of a name in its list follows the order written here.
void TDM::TranslateCaptions()
{
    DeliveryKindNames.clear();
    for (const char *kind : {"{Доставка}", "{Самовывоз}", "{Монтаж}", "{Доставка Склад-Склад}"})
        DeliveryKindNames << TranslateText(QString::fromUtf8(kind));
    OfferKindNames.clear();
    for (const char *kind : {"{Заказы}", "{Просчеты}", "{Очередь в работу}", "{Предложения}"})
        OfferKindNames << TranslateText(QString::fromUtf8(kind));
}

// The main block of the start: any failure ends it.
void TDM::LoadDatabaseStart()
{
    // Comes first because it opens the user configuration and registers the settings that the
    // later steps work under.
    LoadSettings();
    ApplyGlobalCaptions();
    ConvertOffersReadyDate();
    LoadIDTData();
    Gauge(30);
    // Has to precede OpenLists: it ends with LoadRightsData, and OpenLists reads the user's rights
    // to decide whether region names may show.
    OpenCatalogue();
    OpenLists();
    OpenOrders();
    OpenStock();
    // After the settings: the captions they give decide which columns show too.
    ShowListColumns();
}

void TDM::LoadSettings()
{
    userparams->Open();
    // Every start: one row of each ID, and the captions come from the program.
    // A colleague's start changes the same rows: it is waited for.
    FModule.RetryLockConflicts(dbCatalogue, [this] {
        // The whole block may run again after a lock conflict. That does no harm: once the
        // duplicates are gone and the texts are blank, a second run finds nothing to change. IS
        // DISTINCT FROM also matches null, which a plain <> comparison would miss.
        FModule.RemoveDuplicateIds(dbCatalogue, QStringLiteral("userconfig"));
        // Rows already blank stay untouched: rewriting them made every start
        // write the table's pages to the disk and leave their old versions.
        FModule.ZExecQueryG(QStringLiteral("update userconfig set groupname = '', name = '', rem = '' where groupname "
                                           "is distinct from '' or name is distinct from '' or rem is distinct from ''"));
    });
    // The column types are changed while userconfig is still closed, so that the data set opens on
    // the final types.
    for (const char *column : {"S1", "S2", "S3", "S4", "S5"})
        FModule.AlterColumnDomain(dbCatalogue, QStringLiteral("USERCONFIG"), QString::fromLatin1(column),
                                  QStringLiteral("DNAME255"));
    FModule.AlterColumnDomain(dbCatalogue, QStringLiteral("USERCONFIG"), QStringLiteral("I1"), QStringLiteral("DID"));
    userconfig->Open();
    LoadSecondDictionary();

    UserConfigU->Open();
    userconfigo->Open();
    UpgradeSchema(dbOrders, QStringLiteral("POFFERS_RECSTAT"));
    UpgradeSchema(dbOrders, QStringLiteral("PPARTS_RECSTAT"));
    // The MODELS table and its generator must exist before Models opens just below.
    CreatePersonalObjects({QStringLiteral("CREATE TABLE MODELS(ID DIDKEY, NAME DNAME, DATA DBLOB)"),
                           QStringLiteral("create generator MODELS_ID")});
    Models->Open();

    // Registration and loading alternate on purpose: one group of settings is registered before
    // the stored values are read, the next after them, and the last after the prices. Moving a
    // load changes what the following registration can find.
    Config.RegisterSettings(SettingRegistration::BeforeDocuments);
    Config.LoaduserConfigParams(false);
    Config.RegisterSettings(SettingRegistration::AfterDocuments);
    Config.LoadPrices();
    Config.RegisterSettings(SettingRegistration::AfterPrices);
    UpdateUserNP();
}

// The dictionary is optional: without the row, or with an empty ZRES, the method returns and
// nothing is loaded.
void TDM::LoadSecondDictionary()
{
    if (!userparams->Locate(QStringLiteral("ID"), SecondDictionaryRow))
        return;
    const QByteArray block = userparams->FieldByName(QStringLiteral("ZRES"))->AsBytes();
    if (block.isEmpty())
        return;
    // A damaged dictionary leaves the texts untranslated, not the program unusable.
    try {
        // The block is stored compressed and is inflated first. Only the program's own Exception
        // is caught here; another kind of error goes on to the handler in DataModuleCreate and
        // ends the start.
        LangDictionary2().LoadFromBytes(InflateXMLText(block));
    } catch (const Exception &error) {
        qCWarning(lcDM).noquote() << "second dictionary not read:" << error.Message();
    }
}

// The captions of the reserve dates and order fields named in the global
// configuration, the settings' captions, and the payment code of client 136;
// on the fields that exist now.
void TDM::ApplyGlobalCaptions()
{
    TXMLItem *root = GlobalConfigDoc().Root();
    // RED1 to RED4 name ZResD1 to ZResD4, in offers and parts alike. An empty text means that no
    // name was given, and the caption the field already has is kept.
    for (int n = 1; n <= 4; ++n) {
        const QString label =
            root->NamedItem(QStringLiteral("RezNames"))->NamedItem(QStringLiteral("RED") + QString::number(n))->Text();
        if (label.isEmpty())
            continue;
        SetLabel(*offers, QStringLiteral("ZResD") + QString::number(n), label);
        SetLabel(*parts, QStringLiteral("ZResD") + QString::number(n), label);
    }
    for (int n = 1; n <= 5; ++n) {
        const QString label =
            root->NamedItem(QStringLiteral("FFNames"))->NamedItem(QStringLiteral("F") + QString::number(n))->Text();
        if (!label.isEmpty())
            SetLabel(*offers, QStringLiteral("F") + QString::number(n), label);
    }
    if (Field *payCode = offers->FindField(QStringLiteral("PayCode")))
        payCode->SetVisible(GetClientID() == 136);
}

// LoadIDTData and SaveIDTData both build their key here, so they meet at the same place. The
// client number at the end keeps the choices of different clients apart: client 136 gets a key
// ending in _136.
QString TDM::IDTDataKey()
{
    return QStringLiteral("\\Software\\Qel\\Brelmox_1_") + QString::number(GetClientID());
}

void TDM::LoadIDTData()
{
    CreateMemoryDataSet(*IDTData);
    // The one record is inserted and stays unposted.
    IDTData->Edit();
    // A value that is not in the registry yet reads as 0, so the first start finds every choice at
    // 0.
    const QString key = IDTDataKey();
    for (const auto &[field, value] : RememberedChoices)
        IDTData->FieldByName(QString::fromLatin1(field))
            ->SetAsInteger(LoadIntegerFromRegistry(RegistryCurrentUser, key, QString::fromLatin1(value), 0));
}

void TDM::SaveIDTData()
{
    // IDTData is inactive when the start failed before LoadIDTData. Returning then leaves the
    // registry values of the last good run as they are.
    if (!IDTData->Active())
        return;
    // Reads the current, still unposted record and gathers all the pairs, so that the registry is
    // written in one call under one key.
    QList<std::pair<QString, QString>> values;
    for (const auto &[field, value] : RememberedChoices)
        values.append({QString::fromLatin1(value),
                       QString::number(IDTData->FieldByName(QString::fromLatin1(field))->AsInteger())});
    SaveStringsToRegistry(RegistryCurrentUser, IDTDataKey(), values);
}

void TDM::OpenCatalogue()
{
    for (DataSet *dataSet : {LamTypes, Reports, Utypes})
        dataSet->Open();
    SeedWhenEmpty(*Utypes, dbCatalogue,
                  {QStringLiteral("INSERT INTO UTYPES (ID, PID, NAME) VALUES (1, '', 'по умолчанию')")});
    FConstrTypeK.clear();

    for (DataSet *dataSet : {panetypes, panetypes_copy, NPErrors, constrtypes})
        dataSet->Open();
    CreateMemoryDataSet(*grouprep);
    goodcat->Open();
    UpgradeSchema(dbCatalogue, QStringLiteral("OTHERGOODS"));
    othergoods->Open();
    CreateMemoryDataSet(*curarticuls);
    CreateMemoryDataSet(*curkompl);
    // The filter is switched off before opening, so that articuls starts with its full list.
    articuls->SetFiltered(false);
    articuls->Open();
    // curarticuls was created before articuls opened, so the lookup list of NART is read again
    // now. The field may be missing or of another kind, and is then left alone.
    if (Field *nart = curarticuls->FindField(QStringLiteral("NART")); nart && nart->Kind() == FieldKind::Lookup)
        nart->RefreshLookupList();

    UpgradeSchema(dbCatalogue, QStringLiteral("COLORS"));
    Colors->Open();
    drivers->Open();
    UpgradeSchema(dbOrders, QStringLiteral("measures"));
    UpgradeSchema(dbOrders, QStringLiteral("automobils"));
    measures->Open();
    automobils->Open();

    statusnp->Open();
    users->Open();
    // Leaves users on the row of the current user before LoadRightsData is called at the end of
    // this method.
    users->Locate(QStringLiteral("ID"), FModule._UserId);
    status_offers->Open();
    status_parts->Open();
    LoadRightsData();
}

// Opens the reference lists and the empty shells of the order tables. Regions must be open before
// Clients gets its RegionName lookup, and the domain changes come before constructions is opened.
void TDM::OpenLists()
{
    for (DataSet *dataSet : {Regions, mans, parts})
        dataSet->Open();
    SetNumberFormats(*parts);
    RefreshList(*Parts_all, QStringLiteral("parts"));
    shift->Open();
    Gauge(40);

    FModule.ExecUpgradeSQL(dbOrders, QStringLiteral("ALTER DOMAIN DFLOAT TYPE DOUBLE PRECISION"));
    FModule.ExecUpgradeSQL(dbOrders, QStringLiteral("ALTER DOMAIN DID DROP NOT NULL"));

    FModule.SetConstructionsFLT(0);
    // Persistent, so that the positions read back from the offers file cache keep them.
    OpenWithPersistentFields(*constructions, [](DataSet &positions) {
        positions.AddField(std::make_unique<Field>(QStringLiteral("ZNO"), FieldType::Integer, 0, FieldKind::Calculated));
        positions.AddField(
            std::make_unique<Field>(QStringLiteral("POSDSC"), FieldType::WideString, 255, FieldKind::Calculated));
    });
    // The history of an order is optional.
    try {
        FModule.SetTNHistoryFLT(0);
    } catch (const Exception &error) {
        qCInfo(lcDM).noquote() << "TNHistory not opened:" << error.Message();
    }

    RefreshList(*Directions, QStringLiteral("directions"));
    RefreshDirectionstable();

    DataSet *const lists[] = {UList1, UList2, UList3, UList4, UList5, UList6, UList7, UList8, UList9};
    // n counts from 1 as the table names do, while the array counts from 0: for n = 3 the table
    // ULIST3 is upgraded and lists[2], which is UList3, is opened.
    for (int n = 1; n <= 9; ++n) {
        UpgradeSchema(dbOrders, QStringLiteral("ULIST") + QString::number(n));
        lists[n - 1]->Open();
    }

    UpgradeSchema(dbCatalogue, QStringLiteral("OFFERTYPE"));
    UpgradeSchema(dbOrders, QStringLiteral("managers"));
    UpgradeSchema(dbOrders, QStringLiteral("makers"));
    UpgradeSchema(dbOrders, QStringLiteral("pcurrency"));
    // Stands after the upgrades of managers, makers and pcurrency and before their data sets open,
    // so that rows it may add are seen at the first opening.
    InstallStarterOrders(FModule.IBDatabaseO());
    UpgradeSchema(dbCatalogue, QStringLiteral("CLIENTSFROM"));
    offertype->Open();
    SeedWhenEmpty(*offertype, dbCatalogue,
                  {QStringLiteral("INSERT INTO OFFERTYPE (ID, NAME) VALUES (0, 'Частный заказчик')"),
                   QStringLiteral("INSERT INTO OFFERTYPE (ID, NAME) VALUES (1, 'Дилер')"),
                   QStringLiteral("INSERT INTO OFFERTYPE (ID, NAME) VALUES (2, 'Корпоратив')"),
                   QStringLiteral("INSERT INTO OFFERTYPE (ID, NAME) VALUES (3, 'Сотрудник')")});
    managers->Open();
    ClientsFrom->Open();
    SeedWhenEmpty(*ClientsFrom, dbCatalogue,
                  {QStringLiteral("INSERT INTO CLIENTSFROM (ID, NAME) VALUES (0, '-')"),
                   QStringLiteral("INSERT INTO CLIENTSFROM (ID, NAME) VALUES (1, 'Реклама')"),
                   QStringLiteral("INSERT INTO CLIENTSFROM (ID, NAME) VALUES (2, 'Интернет')"),
                   QStringLiteral("INSERT INTO CLIENTSFROM (ID, NAME) VALUES (3, 'Рекомендация')")});

    // A user whose rights hide the regions sees no region names.
    TXMLItem *rights = Rights.UserRightsDoc().Root();
    // Regions are hidden only when AllowRegions is present and false. Without the entry they show,
    // which is why its presence is tested before its value.
    const bool regionsHidden = rights->IndexOfName(QStringLiteral("AllowRegions")) >= 0 &&
                               !rights->NamedItem(QStringLiteral("AllowRegions"))->AsBoolean();
    // The condition keeps the first opening to id 0 at most: it is needed for the columns, not for
    // the clients themselves.
    Clients->SetCommandText(QStringLiteral("select * from clients where id = 0"));
    // RegionName exists in both cases, so whatever refers to the column keeps working. As a lookup
    // it finds the name in Regions through REGION_ID; as a calculated field it has no such source.
    OpenWithPersistentFields(*Clients, [this, regionsHidden](DataSet &clients) {
        auto region = std::make_unique<Field>(QStringLiteral("RegionName"), FieldType::WideString, 80,
                                              regionsHidden ? FieldKind::Calculated : FieldKind::Lookup);
        if (!regionsHidden)
            region->SetLookup(Regions, QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("REGION_ID"));
        clients.AddField(std::move(region));
    });

    makers->Open();
    PCurrency->Open();
    PreparePays();
    FModule.ExecUpgradeSQL(dbOrders, QStringLiteral("create generator OFFERSNO_Id; "));
    CreatePersonalObjects({QStringLiteral("create generator OFFERSNO_Id; ")});
}

void TDM::OpenOrders()
{
    // Set before the opening below, so that the start reads the columns of offers without fetching
    // the whole order list.
    FModule.ReFilterOffersByQuery(QStringLiteral("ID = 0"));
    OpenWithPersistentFields(*offers, [](DataSet &list) {
        auto number = std::make_unique<Field>(QStringLiteral("No"), FieldType::WideString, 80, FieldKind::Calculated);
        number->SetDisplayLabel(TranslateText(QStringLiteral("{№ заказа}")));
        list.AddField(std::move(number));
        // What the orders grid shows beside the stored columns.
        for (const char *name : {"_ClientName", "DELIVERY_TYPE_1C_NAME", "ZTypeName"})
            list.AddField(std::make_unique<Field>(QLatin1String(name), FieldType::WideString, 80, FieldKind::Calculated));
        for (const char *name : {"ZSUMV", "Debt"})
            list.AddField(std::make_unique<Field>(QLatin1String(name), FieldType::Float, 0, FieldKind::Calculated));
    });
    for (const auto &field : offers->Fields()) {
        if (field->Kind() == FieldKind::Lookup)
            field->SetLookupCache(true);
    }
    SetNumberFormats(*offers);
    SetLabel(*offers, QStringLiteral("NONAKL"), QStringLiteral("№"));
    SetLabel(*offers, QStringLiteral("NoText"), TranslateText(QStringLiteral("{№ текст.}")));
    SetLabel(*offers, QStringLiteral("ACTDATE"), TranslateText(QStringLiteral("{Дата}")));
    SetLabel(*offers, QStringLiteral("ClientName"), TranslateText(QStringLiteral("{Клиент}")));
    // The order's change log names its fields as the user knows them: the
    // dates it stamps and the fields of the order's page.
    const char *const labels[][2] = {
        {"SCDATE", "{Дата создания}"},   {"SUDATE", "{Дата редактирования}"},
        {"SPDATE", "{Дата редактирования позиций}"},
        {"CUSTOMERADDR", "{Адрес}"},     {"CUSTOMERTEL", "{Телефон}"},
        {"ZREADYD", "{Готовность}"},     {"ZREM", "{Примечание}"},
        {"MANAGERID", "{Менеджер}"},     {"DIRECTID", "{Направление}"},
        {"PAY1", "{Оплата} 1"},          {"PAY2", "{Оплата} 2"},
        {"PAY3", "{Оплата} 3"},          {"Pays_Sum", "{Сумма оплат}"},
        {"Pay_1C", "{Оплата 1С}"},        {"ClientID", "{Заказчик}"},
        {"StatusID", "{Статус}"},        {"StatusNPID", "{Статус производства}"},
    };
    // Each pair is a field name and its caption. The braces mark the part to translate, so in
    // "{Оплата} 1" the number stays as it is.
    for (const auto &label : labels)
        SetLabel(*offers, QLatin1String(label[0]), TranslateText(QString::fromUtf8(label[1])));
    // The captions of the settings and the configuration reach the new fields.
    LoadDGlobalParams(false);
    // Called a second time because the fields of offers have only now been made persistent. It
    // stands after the labels above, so a name from the global configuration wins over them.
    ApplyGlobalCaptions();
    TryOpen(*documents);
    TryOpen(*organs);
    Gauge(50);
    for (DataSet *dataSet : {profsys, FDecors, furn})
        dataSet->Open();
    Gauge(60);

    // The provider for kompl is created before the data set is opened through either branch below.
    FModule.CreateProvider(kompl->Tag(), QStringLiteral("kompl_m"), QStringLiteral("dsp_kompl_m"));
    if (Hooks().ReopenCalcDataSet) {
        Hooks().ReopenCalcDataSet(*kompl, QStringLiteral("kompl"));
    } else {
        // Closing first forces a fresh read even if kompl is already open.
        kompl->Close();
        kompl->Open();
    }
    komplcat->Open();
    Notice->Open();
    Notice->Last();
    nvpos->Open();
    Gauge(70);

    for (DataSet *dataSet : {t_inners, t_pricl, t_pricl_copy, t_rassh, t_rassh_copy, OMRules, uparams, Colors})
        dataSet->Open();
}

// Each stock table is upgraded and then opened. TrimStockHistory sits between the two: after the
// upgrade of the history table, and before ostprofiles is read.
void TDM::OpenStock()
{
    UpgradeSchema(dbOrders, QStringLiteral("OstProfiles"));
    UpgradeSchema(dbOrders, QStringLiteral("OstProfilesHistory"));
    UpgradeSchema(dbOrders, QStringLiteral("OstProfilesProfiles"));
    TrimStockHistory();
    ostprofiles->Open();
    UpgradeSchema(dbOrders, QStringLiteral("OstConstructions"));
    OstConstructions->Open();
    UpgradeSchema(dbOrders, QStringLiteral("OstPanes"));
    Ostpanes->Open();
    UpgradeSchema(dbOrders, QStringLiteral("STOCK1DIM"));
    Stock1Dim->Open();
    TryOpen(*totnakld1);
    TryOpen(*totnakld2);

    UpgradeSchema(dbOrders, QStringLiteral("TABLESC"));
    FModule.SetTablescFLT(0);
    UpgradeSchema(dbOrders, QStringLiteral("offersrep"));
    UpgradeSchema(dbOrders, QStringLiteral("offersrepd"));
    UpgradeSchema(dbOrders, QStringLiteral("holidays"));
    Holidays->Open();
    Gauge(80);

    UpgradeSchema(dbOrders, QStringLiteral("BARSPARAMS"));
    CUTS->Open();
}

void TDM::StartThreads()
{
    StartClearThread(FModule);
    // The marker is read before the update thread is created, so it already has its value when
    // that thread begins.
    LoadedUpdateMarker = TBRSRV::GetObnGUI(FModule.wq());
    // The thread is given the settings of the connection, not the connection object the module
    // itself works with.
    FCheckUpdatesThread = std::make_unique<TCheckUpdatesThread>(ConnectionSettings::Of(FModule.IBDatabaseG()));
}

// Opens the data set once for its columns and makes them persistent fields,
// so that the fields AddFields adds (calculated, lookup) join them.
void TDM::OpenWithPersistentFields(DataSet &Data, const std::function<void(DataSet &)> &AddFields)
{
    ::OpenWithPersistentFields(Data, AddFields);
}
