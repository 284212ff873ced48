/*
 * Sets up the data sets of the catalogue module and the events that tie them together. The
 * constructor first binds the sets to tables or providers, gives the in-memory ones their fields
 * and installs handlers, filters and providers; only then does the module's create handler run.
 * While the module works, a posted row is trimmed or checked before it is stored, applied changes
 * are committed or passed on to the copies of the same table, and scrolling through a folder set
 * updates the objects shown. What lies outside the module, such as the configurator's values and
 * the main data module, is reached through hooks and may be absent.
 */
#include "data/dmc/dmc.h"

#include "data/brsrv.h"
#include "data/dmc/dmc_support.h"
#include "data/module_data_sets.h"
#include "data/refresh/zk_smartrefresh.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/currency_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"


TDMC *DMC = nullptr;

Q_LOGGING_CATEGORY(lcDMC, "brelmox.dmc", QtWarningMsg)

namespace {

// How a data set reaches its rows: a table of a database (Code above 0; the
// open handler makes the provider) or a fixed provider of the access module
// (Code 0). The in-memory sets are not listed.

constexpr int dbPricesByKey = dbPrices + 10;

// Several sets may read one table, as goodcat and goodcat_copy do, each with its own position and
// rows; the handlers below keep such copies up to date. Where SORTID or ORDERID leads the order,
// ID follows it, so rows with equal sort numbers still come in a fixed order.
constexpr ModuleDataSetBinding Bindings[] = {
    {"goods", dbCatalogue, "", "", "ID"},
    {"goods_copy", dbCatalogue, "", "", "ID"},
    {"goods_copy1", dbCatalogue, "", "", "ID"},
    {"goodcat", dbCatalogue, "", "", "SORTID;ID"},
    {"goodcat_copy", dbCatalogue, "goodcat", "", "SORTID;ID"},
    // Links are read again record by record from what the object editor
    // applied, which needs a key; the table has no primary key.
    {"Links", dbCatalogue, "links", "", "ID", "ID"},
    {"KOMLCAT", dbCatalogue, "komlcat", "", "SORTID;ID"},
    {"KOMLCAT_copy", dbCatalogue, "komlcat", "", "SORTID;ID"},
    {"kompl", dbCatalogue, "", "", "SORTID;ID"},
    {"PaneTypes", dbCatalogue, "panetypes", "", "SORTID;ID"},
    {"Profsys", dbCatalogue, "profsys", "", "ORDERID;ID"},
    {"profsys_copy", dbCatalogue, "profsys", "", "ORDERID;ID"},
    {"Furn", dbCatalogue, "furn", "", "SORTID;ID"},
    // The ordinal fields count records in the order they are read.
    {"utypes", dbCatalogue, "", "", ""},
    {"articuls", dbCatalogue, "", "", "ORDERID;ID"},
    {"ConstrTypes", dbCatalogue, "constrtypes", "", ""},
    {"ConstrTypes_copy", dbCatalogue, "constrtypes", "", ""},
    {"LamTypes", dbCatalogue, "lamtypes", "", ""},
    {"pricl", dbCatalogue, "", "", "SORTID;ID"},
    {"Rassh", dbCatalogue, "rassh", "", "SORTID;ID"},
    {"Inners", dbCatalogue, "inners", "", "ID"},
    {"colors", dbCatalogue, "", "", "ID"},
    {"OfferType", dbCatalogue, "offertype", "", "ID"},
    {"ClientsFrom", dbCatalogue, "clientsfrom", "", "ID"},
    {"fdecors", dbCatalogue, "", "", ""},
    {"status", dbCatalogue, "", "", "ID"},
    {"OMRules", dbCatalogue, "omrules", "", "ID"},
    {"uparams", dbCatalogue, "", "", "ID"},
    {"_GlobalORS", dbCatalogue, "", "", "ID"},
    {"Notice", dbCatalogue, "notice", "", "ID"},
    {"Reports", dbCatalogue, "reports", "", "ID"},
    {"PNAMES", dbCatalogue, "pnames", "", "ID"},
    {"NConfig", dbCatalogue, "nconfig", "", "ID"},
    {"statusnp", dbCatalogue, "", "", "ID"},
    {"NPerrors", dbCatalogue, "nperrors", "", "ID"},
    {"NRacks", dbCatalogue, "nracks", "", "ID"},
    {"NVPos", dbCatalogue, "nvpos", "", "ID"},
    {"status_mervane", dbCatalogue, "statusp", "dsp_statusp", "ID"},
    {"nusers", dbCatalogue, "", "", "ID"},
    {"Regions", dbCatalogue, "regions", "", "ID"},
    {"GDirections", dbCatalogue, "gdirections", "", "ID"},
    {"wq", 0, "", "dsp_wq", ""},
    {"iwqg", 0, "", "dsp_iwqg", ""},
    {"Currency", dbPricesByKey, "currency", "", "SORTID;ID"},
    {"Margins", dbPricesByKey, "margins", "", "SORTID;ID"},
    {"MatPrices", dbPricesByKey, "matprices", "", "ID"},
    {"MatPricesCopy", dbPricesByKey, "matprices", "", "ID"},
    {"Users", dbOrders, "users", "", "ID"},
};

// The narrow views of the objects read only these columns.
const QStringList NarrowGoodsFields = {QStringLiteral("ID"), QStringLiteral("PID"), QStringLiteral("MAT_NAME")};

} // namespace

namespace dmc {

// The data set takes ownership of the field, and the reference stays valid as long as the set
// keeps it. The field has no column in the table; its value has to come from the set's
// OnCalcFields handler.
Field &AddCalculated(DataSet &DS, const QString &Name, FieldType Type, int Size)
{
    return *DS.AddField(std::make_unique<Field>(Name, Type, Size, FieldKind::Calculated));
}

// The value of KeyField in DS is looked up in the ID column of LookupDataSet, and the field shows
// ResultField of the row found. The list is cached, so after a change in the looked-up set it must
// be rebuilt with RefreshLookupList, as GoodsSmartRefresh does for GoodName.
Field &AddLookup(DataSet &DS, const QString &Name, DataSet &LookupDataSet, const QString &ResultField,
                 const QString &KeyField)
{
    Field &field = *DS.AddField(std::make_unique<Field>(Name, FieldType::WideString, 255, FieldKind::Lookup));
    field.SetLookup(&LookupDataSet, QStringLiteral("ID"), ResultField, KeyField);
    field.SetLookupCache(true);
    return field;
}

// A missing field is passed over without an error, so the same code can serve sets with different
// columns.
void SetIfPresent(DataSet &DS, const QString &Name, const QVariant &Value)
{
    if (Field *field = DS.FindField(Name))
        field->SetValue(Value);
}

// False for a missing field as well as for a null one; an empty text that is not null counts as a
// value.
bool HasValue(const DataSet &DS, const QString &Name)
{
    const Field *field = DS.FindField(Name);
    return field && !field->IsNull();
}

// 17 significant digits are enough to read back exactly the same double; 0.1 is written as
// 0.10000000000000001.
QString ExactText(double Value)
{
    return QString::number(Value, 'g', 17);
}

} // namespace dmc

DMCHooks &TDMC::Hooks()
{
    // Static and not a member, so hooks can be set before a module exists and outlive it.
    static DMCHooks hooks;
    return hooks;
}

TDMC::TDMC(TBRSRV &Module, const SettingsValues &Values, QObject *owner)
    : QObject(owner)
    , FModule(Module)
    , FValues(Values)
{
    BindDataSets();
    DataModuleCreate();
}

TDMC::~TDMC()
{
    // An exception leaving a destructor would end the program, so a failure while closing is only
    // logged.
    try {
        DataModuleDestroy();
    } catch (const std::exception &error) {
        qCWarning(lcDMC) << "closing the catalogue data module:" << error.what();
    }
}

DataSet *TDMC::Make(const char *Name)
{
    return MakeModuleDataSet(this, Name);
}

void TDMC::BindDataSets()
{
    for (const ModuleDataSetBinding &binding : Bindings) {
        DataSet &dataSet = BindModuleDataSet(*this, binding);
        if (binding.Code > 0)
            dataSet.Events().BeforeOpen = [this](DataSet &opened) { BROBeforeOpen(opened); };
    }
    // The narrow views read their own columns of the objects, each through
    // a query of its own.
    for (DataSet *view : {goods_copy, goods_copy1}) {
        view->AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer));
        view->AddField(std::make_unique<Field>(QStringLiteral("PID"), FieldType::Integer));
        view->AddField(std::make_unique<Field>(QStringLiteral("MAT_NAME"), FieldType::WideString, 80));
        // Gives "select ID, PID, MAT_NAME from goods". The three fields added above and
        // NarrowGoodsFields must name the same columns.
        view->SetCommandText(QStringLiteral("select ") + NarrowGoodsFields.join(QStringLiteral(", ")) +
                             QStringLiteral(" from goods"));
    }
    BindMemoryDataSets();
    InstallHandlers();
    InstallFilters();
    // Step 1 of the creation: everything else the access module's handlers.
    FModule.SetProviders(*this);
}

void TDMC::BindMemoryDataSets()
{
    // These sets have no table to take columns from, so their fields are defined here and must be
    // in place before the sets are created.
    FieldDefList &clients = BaseClients->FieldDefs();
    clients.Add(QStringLiteral("ID"), FieldType::Integer);
    clients.Add(QStringLiteral("NAME"), FieldType::WideString, 80);
    clients.Add(QStringLiteral("REGION_ID"), FieldType::Integer);
    clients.Add(QStringLiteral("FTP_ID"), FieldType::WideString, 80);
    clients.Add(QStringLiteral("UserName"), FieldType::WideString, 80);
    clients.Add(QStringLiteral("PSW"), FieldType::WideString, 80);
    // RS1 to RS9 are texts, while FR1 to FR9 below are numbers.
    for (int n = 1; n <= 9; ++n)
        clients.Add(QStringLiteral("RS") + QString::number(n), FieldType::WideString, 80);
    for (int n = 1; n <= 9; ++n)
        clients.Add(QStringLiteral("FR") + QString::number(n), FieldType::Float);
    for (const char *report : {"Rep1", "Rep2", "Rep5"})
        clients.Add(QString::fromLatin1(report), FieldType::WideString, 80);
    TIDS->FieldDefs().Add(QStringLiteral("PS_ID"), FieldType::Integer);
    TIDS->FieldDefs().Add(QStringLiteral("CT_ID"), FieldType::Integer);
}

void TDMC::InstallHandlers()
{
    goods->Events().OnReconcileError = [this](DataSet &refused, const EReconcileError &error, UpdateKind kind,
                                              ReconcileRecord &record) {
        return goodsReconcileError(refused, error, kind, record);
    };
    goods->Events().BeforePost = [this](DataSet &posted) { goodsBeforePost(posted); };
    goods->Events().OnCalcFields = [this](DataSet &calculated) { goodsCalcFields(calculated); };
    // The flag is raised before the record enters edit or insert state and lowered after post or
    // cancel, so it covers the whole time in between.
    goods->Events().BeforeEdit = [this](DataSet &) { FGoodsEditing = true; };
    goods->Events().BeforeInsert = [this](DataSet &) { FGoodsEditing = true; };
    for (auto *event : {&goods->Events().AfterPost, &goods->Events().AfterCancel})
        *event = [this](DataSet &) { FGoodsEditing = false; };
    // After an apply the narrow views follow, and the applied row shows its
    // prices again (they are not calculated while it is edited).
    const auto refreshGoodsViews = [this](DataSet &) {
        for (DataSet *view : {goods_copy, goods_copy1}) {
            // A closed view is skipped and not opened; it reads current rows when it is next
            // opened.
            if (!view->Active())
                continue;
            // Changes pending in the view are dropped first, so the refresh shows the rows as the
            // database has them.
            view->CancelUpdates();
            view->Refresh();
        }
    };
    goods->Events().AfterRefresh = refreshGoodsViews;
    goods->Events().AfterApplyUpdates = [refreshGoodsViews](DataSet &applied) {
        refreshGoodsViews(applied);
        // The row is read again only when nothing is left pending. After a refused change
        // ChangeCount is not 0, and the user's values stay in the row.
        if (!applied.IsEmpty() && applied.ChangeCount() == 0)
            applied.RefreshRecord();
    };
    // Makes a handler that refreshes the given copy if it is open. The inner lambda holds the
    // pointer by value, as it runs long after this function has returned.
    const auto refresh = [](DataSet *copy) {
        return [copy](DataSet &) {
            if (copy->Active())
                copy->Refresh();
        };
    };
    goodcat->Events().AfterApplyUpdates = refresh(goodcat_copy);
    Rassh->Events().AfterApplyUpdates = refresh(goodcat_copy);
    KOMLCAT->Events().AfterApplyUpdates = refresh(KOMLCAT_copy);
    Profsys->Events().AfterApplyUpdates = refresh(profsys_copy);
    ConstrTypes->Events().AfterApplyUpdates = refresh(ConstrTypes_copy);
    // The configurator is asked at each scroll, so a changed setting takes effect with the next
    // folder.
    goodcat->Events().AfterScroll = [this](DataSet &folders) {
        FolderDataChange(folders, *goods, Configurator().ShowAllGoods);
    };
    KOMLCAT->Events().AfterScroll = [this](DataSet &folders) {
        FolderDataChange(folders, *kompl, Configurator().ShowAllKompl);
    };

    // Sends a posted or deleted row to the database at once, without a separate save. Currency,
    // Margins and LamTypes have no AfterApplyUpdates of their own, so the default one set at the
    // end then commits the row.
    const auto applyAtOnce = [](DataSet &changed) { changed.ApplyUpdates(-1); };
    for (DataSet *prices : {Currency, Margins}) {
        prices->Events().BeforePost = [this](DataSet &posted) { PricesBeforePost(posted); };
        prices->Events().AfterPost = applyAtOnce;
        prices->Events().AfterDelete = applyAtOnce;
    }
    Currency->Events().AfterEdit = [this](DataSet &edited) { CurrencyAfterEdit(edited); };
    Currency->Events().OnCalcFields = [this](DataSet &calculated) { CurrencyCalcFields(calculated); };
    // The check comes before the delete because AfterDelete applies at once: an exception here
    // keeps the row, and nothing is sent. It looks for rows that refer to this ID through C_ID.
    Currency->Events().BeforeDelete = [this](DataSet &deleted) {
        CheckPriceRowsUnused(QStringLiteral("C_ID"), deleted.FieldByName(QStringLiteral("ID"))->AsInteger(),
                             QStringLiteral("{Невозможно удаление курса пока существуют привязки в объектах!}"));
    };
    Margins->Events().AfterEdit = [this](DataSet &edited) { MarginsAfterEdit(edited); };
    Margins->Events().OnCalcFields = [this](DataSet &calculated) { MarginsCalcFields(calculated); };
    // The same guard as for Currency, but for references through M_ID.
    Margins->Events().BeforeDelete = [this](DataSet &deleted) {
        CheckPriceRowsUnused(QStringLiteral("M_ID"), deleted.FieldByName(QStringLiteral("ID"))->AsInteger(),
                             QStringLiteral("{Невозможно удаление наценки пока существуют привязки в объектах!}"));
    };
    MatPrices->Events().AfterPost = applyAtOnce;
    // One post in MatPrices runs through the whole chain: AfterPost applies the row,
    // AfterApplyUpdates refreshes the copy, and the copy calculates its fields again.
    const auto refreshPricesCopy = refresh(MatPricesCopy);
    MatPrices->Events().AfterRefresh = refreshPricesCopy;
    MatPrices->Events().AfterApplyUpdates = refreshPricesCopy;
    MatPricesCopy->Events().OnCalcFields = [this](DataSet &calculated) { MatPricesCopyCalcFields(calculated); };

    Links->Events().BeforePost = [this](DataSet &posted) { LinksBeforePost(posted); };
    LamTypes->Events().BeforePost = [this](DataSet &posted) { LamTypesBeforePost(posted); };
    LamTypes->Events().AfterPost = applyAtOnce;
    LamTypes->Events().AfterDelete = applyAtOnce;
    // A handler of its own keeps the default from being installed, so it has to call ClearSpaces
    // itself. It also sets the tag to 1, which shows that a row has been posted.
    BaseClients->Events().BeforePost = [](DataSet &clients) {
        ClearSpaces(clients);
        clients.SetTag(1);
    };
    // Must stay last, as it fills the slots that are still empty; called earlier, it would be
    // overwritten by the assignments above.
    SetDefaultHandlers();
}

void TDMC::SetDefaultHandlers()
{
    // Step 4 of the creation: what a data set does not handle itself.
    for (DataSet *dataSet : findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        DataSetEvents &events = dataSet->Events();
        // A set with its own AfterApplyUpdates, such as goodcat, does not get the commit of the
        // default handler; the two are alternatives and do not run one after the other.
        if (!events.AfterApplyUpdates)
            events.AfterApplyUpdates = [this](DataSet &applied) { AfterApplyUpdates(applied); };
        if (!events.BeforePost)
            events.BeforePost = [](DataSet &posted) { ClearSpaces(posted); };
    }
}

void TDMC::BROBeforeOpen(DataSet &DataSet)
{
    AttachModuleProvider(FModule, DataSet);
}

// Opens a set and gives it its extra fields the first time. An open set is left as it is. A set
// that already has fields, from an earlier opening or like goods_copy from the binding, is just
// opened and AddFields is not called, so no field is added twice.
void TDMC::OpenWithFields(DataSet &DataSet, const std::function<void(class DataSet &)> &AddFields)
{
    if (DataSet.Active())
        return;
    if (DataSet.FieldCount() > 0) {
        DataSet.Open();
        return;
    }
    OpenWithPersistentFields(DataSet, AddFields);
}

// For sets the module can do without: a failure is logged and the set stays closed, so later code
// must check Active(). Exceptions of types other than Exception still pass through.
void TDMC::TryOpen(DataSet &DataSet)
{
    try {
        DataSet.Open();
    } catch (const Exception &error) {
        qCWarning(lcDMC).noquote() << DataSet.Name() << "not opened:" << error.Message();
    }
}

ReconcileAction TDMC::goodsReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind UpdateKind,
                                          ReconcileRecord &Record)
{
    return HandleReconcileError(DataSet, E, UpdateKind, Record);
}

void TDMC::AfterApplyUpdates(DataSet &)
{
    TBRSRV::CommitTransaction(FModule.IBTransactionG());
    // The second database may be unconnected, and its transaction is committed only when it is
    // connected.
    if (FModule.IBDatabaseP().Connected())
        TBRSRV::CommitTransaction(FModule.IBTransactionP());
}

ConfiguratorValues TDMC::Configurator() const
{
    // Without the hook the caller gets default values; nothing is cached, so each call sees the
    // current settings.
    return Hooks().Configurator ? Hooks().Configurator() : ConfiguratorValues();
}

double TDMC::BaseCurValue() const
{
    // Taken once, so the test and the call use the same set of values. A function supplied by the
    // configurator wins; otherwise the rate is worked out from its text.
    const ConfiguratorValues values = Configurator();
    return values.BaseCurValue ? values.BaseCurValue() : EvalRateExpression(values.BaseRateText);
}

// Gives a text a small number, its position in FGCIDList, and adds it when it is new. With an
// empty list "A" gives 0, "B" gives 1 and "A" again gives 0. The comparison respects case, and
// removing or reordering entries would change numbers already handed out.
int TDMC::GCID(const QString &S)
{
    const int index = FGCIDList.indexOf(S);
    if (index >= 0)
        return index;
    FGCIDList << S;
    return FGCIDList.size() - 1;
}

// Trims the text fields of the record being edited. In any other state it does nothing, as the
// fields cannot be written then.
void TDMC::ClearSpaces(DataSet &DS)
{
    if (DS.State() != DataSetState::Edit && DS.State() != DataSetState::Insert)
        return;
    for (const auto &field : DS.Fields()) {
        // Calculated and lookup fields are skipped because they are not stored, and memos because
        // their type is not WideString. A null stays null.
        if (field->Kind() != FieldKind::Data || field->DataType() != FieldType::WideString || field->IsNull())
            continue;
        const QString text = field->AsString();
        const QString trimmed = text.trimmed();
        // Unchanged texts are not written back, so the field is not marked as modified. Spaces
        // inside the text stay: " A  B " becomes "A  B", and a text of spaces alone becomes empty,
        // not null.
        if (trimmed != text)
            field->SetAsString(trimmed);
    }
}

// Brings the object sets up to date, the views first, then the objects and their links. GoodName
// keeps a cached lookup list, so it is rebuilt last, when the sets before it hold the new rows.
void TDMC::GoodsSmartRefresh()
{
    SmartRefreshDataSet(*goods_copy, QStringLiteral("goods"), false);
    SmartRefreshDataSet(*goods_copy1, QStringLiteral("goods"), false);
    SmartRefreshDataSet(*goods, QStringLiteral("goods"), true);
    SmartRefreshDataSet(*Links, QStringLiteral("links"), true);
    if (Field *name = Links->FindField(QStringLiteral("GoodName")))
        name->RefreshLookupList();
}

// Refreshes a set of the main data module, found by its object name among the module's direct
// children. An unset hook, a module not yet created, an unknown name and a closed set all end
// quietly without a refresh.
void TDMC::RefreshDMDataSet(const QString &Name)
{
    QObject *mainModule = Hooks().MainDataModule ? Hooks().MainDataModule() : nullptr;
    if (!mainModule)
        return;
    DataSet *dataSet = mainModule->findChild<DataSet *>(Name, Qt::FindDirectChildrenOnly);
    if (dataSet && dataSet->Active())
        dataSet->Refresh();
}

// Null and 0 both show as an empty cell; another value, such as 2.5, shows as the field's own
// text.
QString TDMC::articulsMeasureText(const Field &Sender)
{
    return Sender.IsNull() || Sender.AsFloat() == 0 ? QString() : Sender.AsString();
}
