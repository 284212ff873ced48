/*
 * Builds and tears down the main data module and connects its data sets to their data. The data
 * sets exist before the constructor body runs; the body first gives them providers, filters and
 * handlers, then runs the start steps that use them. Providers are attached only when a set is
 * opened or executed, through handlers that hold a pointer to the module. The rest are small
 * services for the start steps and callers: a tolerant open, a progress call and a list of
 * coefficients by position.
 */
#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/settings/proxy_settings.h"
#include "data/maintenance/check_updates_thread.h"
#include "data/dm/offers_change_log.h"
#include "data/module_data_sets.h"
#include "data/schema_lock.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QLoggingCategory>

TDM *DM = nullptr;

// The threshold is warning, so the info lines that TryOpen writes stay hidden until a logging rule
// enables this category.
Q_LOGGING_CATEGORY(lcDM, "brelmox.dm", QtWarningMsg)

namespace {

// How a data set reaches its rows: a table of a database (Code above 0; the
// open handler makes the provider), a fixed provider of the access module
// (Code 0), or none (the in-memory sets, which are not listed here).
constexpr ModuleDataSetBinding Bindings[] = {
    // catalogue
    {"profsys", dbCatalogue, "", "", "ORDERID"},
    {"furn", dbCatalogue, "", "", "SortID;ID"},
    {"t_pricl", dbCatalogue, "pricl", "", "SortID;ID"},
    {"t_rassh", dbCatalogue, "rassh", "", "SortID;ID"},
    {"t_inners", dbCatalogue, "inners", "", "ID"},
    {"komplcat", dbCatalogue, "komlcat", "dsp_komlCat", "SORTID;ID"},
    {"kompl", dbCatalogue, "kompl_m", "dsp_kompl_m", "SORTID;ID"},
    {"panetypes", dbCatalogue, "", "", "SortID;ID"},
    {"panetypes_copy", dbCatalogue, "panetypes", "dsp_panetypes", "ID"},
    {"articuls", dbCatalogue, "", "", "ORDERID;ID"},
    {"goodcat", dbCatalogue, "", "", "SortID;ID"},
    {"othergoods", dbCatalogue, "", "", "ID"},
    {"othergoods1", dbCatalogue, "", "", "ID"},
    {"othergoods2", dbCatalogue, "", "", "ID"},
    {"frst", dbCatalogue, "", "", "ID"},
    {"scnd", dbCatalogue, "", "", "ID"},
    {"userparams", dbCatalogue, "", "", "ID"},
    {"totnakld1", dbCatalogue, "", "", "ID"},
    {"totnakld2", dbCatalogue, "", "", "ID"},
    {"LamTypes", dbCatalogue, "", "", "SortID;ID"},
    {"constrtypes", dbCatalogue, "", "", "ID"},
    {"status_offers", dbCatalogue, "status", "dsp_status", "ID"},
    {"status_parts", dbCatalogue, "status", "dsp_status", "ID"},
    {"statusnp", dbCatalogue, "", "", "ID"},
    {"Colors", dbCatalogue, "", "", "ID"},
    {"FDecors", dbCatalogue, "", "", "ID"},
    {"Utypes", dbCatalogue, "", "", "ID"},
    {"offertype", dbCatalogue, "", "", "ID"},
    {"ClientsFrom", dbCatalogue, "", "", "ID"},
    {"NPErrors", dbCatalogue, "", "", "ID"},
    {"OMRules", dbCatalogue, "", "", "ID"},
    {"uparams", dbCatalogue, "", "", "ID"},
    {"_GlobalORS", dbCatalogue, "", "", "ID"},
    {"Notice", dbCatalogue, "", "", "ID"},
    {"Reports", dbCatalogue, "", "", "ID"},
    {"NConfig", dbCatalogue, "", "", "ID"},
    {"NRacks", dbCatalogue, "", "", "ID"},
    {"nvpos", dbCatalogue, "", "", "ID"},
    {"nusers", dbCatalogue, "", "", "ID"},
    {"Regions", dbCatalogue, "", "", "ID"},
    // settings rows, updated by their keys
    {"userconfig", dbCatalogue + 10, "", "", "ID"},
    {"userconfigu", dbPersonal + 10, "", "", "ID"},
    {"userconfigo", dbOrders + 10, "", "", "ID"},
    // personal
    {"curpanes", dbPersonal, "", "", "ID"},
    {"cuttings", dbPersonal, "", "", "ID"},
    {"store", dbPersonal, "", "", "ID"},
    {"CurRParams", dbPersonal, "", "", "ID"},
    {"figures", dbPersonal, "", "", "ID"},
    {"Models", dbPersonal, "", "", "ID"},
    // orders
    {"offers", dbOrders, "", "", "ID"},
    {"offers_copy", dbOrders, "offers", "dsp_offers", "ID"},
    {"constructions", dbOrders, "", "", "ID"},
    {"tablesc", dbOrders, "", "", ""},
    {"documents", dbOrders, "", "", "NOOFFER"},
    {"organs", dbOrders, "", "", "ID"},
    {"Clients", dbOrders, "", "", "ID"},
    {"parts", dbOrders, "", "", "ID"},
    {"Parts_all", dbOrders, "parts_all", "dsp_parts_all", "ID"},
    {"Pays", dbOrders, "", "", "ID"},
    {"PCurrency", dbOrders, "", "", "ID"},
    {"TNHistory", dbOrders, "", "", "ID"},
    {"NHistory", dbOrders, "", "dsp_nphistory", "ID"},
    {"NPHistory", dbOrders, "", "", "ID"},
    {"BarsParams", dbOrders, "", "dsp_tnhistory", ""},
    {"users", dbOrders, "", "", "ID"},
    {"rprms", dbOrders, "", "", "ID"},
    {"mans", dbOrders, "", "", "ID"},
    {"makers", dbOrders, "", "", "ID"},
    {"managers", dbOrders, "", "", "ID"},
    {"drivers", dbOrders, "", "", "ID"},
    {"automobils", dbOrders, "", "", "ID"},
    {"shift", dbOrders, "", "", "ID"},
    {"measures", dbOrders, "", "", "ID"},
    {"Directions", dbOrders, "", "", "NAME"},
    {"Holidays", dbOrders, "", "", "ID"},
    {"ostprofiles", dbOrders, "", "", "ID"},
    {"OstProfilesHistory", dbOrders, "", "", "ID"},
    {"OstProfilesProfiles", dbOrders, "", "", "P_ID;ID"},
    {"OstConstructions", dbOrders, "", "", "ID"},
    {"Ostpanes", dbOrders, "", "", "ID"},
    {"Stock1Dim", dbOrders, "", "", "ID"},
    {"UList1", dbOrders, "", "", "ID"},
    {"UList2", dbOrders, "", "", "ID"},
    {"UList3", dbOrders, "", "", "ID"},
    {"UList4", dbOrders, "", "", "ID"},
    {"UList5", dbOrders, "", "", "ID"},
    {"UList6", dbOrders, "", "", "ID"},
    {"UList7", dbOrders, "", "", "ID"},
    {"UList8", dbOrders, "", "", "ID"},
    {"UList9", dbOrders, "", "", "ID"},
    // cutting: newest first (the command's order)
    {"CUTS", dbCutting, "", "", ""},
    // general queries
    {"iwqo", 0, "", "dsp_iwqo", ""},
    {"iwqg", 0, "", "dsp_iwqg", ""},
    {"iwqu", 0, "", "dsp_wqu", ""},
    {"iwqc", 0, "", "dsp_iwqc", ""},
    {"wq2", 0, "", "dsp_wq2", ""},
    {"swq1", 0, "", "dsp_ewq11", ""},
    // second views of catalogue tables
    {"t_pricl_copy", 0, "", "dsp_pricl", "SortID;ID"},
    {"t_rassh_copy", 0, "", "dsp_rassh", "SortID;ID"},
};

} // namespace

// The static local is created at the first call and belongs to no instance, so hooks can be set
// before a TDM exists and outlast it.
DMHooks &TDM::Hooks()
{
    static DMHooks hooks;
    return hooks;
}

TDM::TDM(TBRSRV &Module, QObject *owner)
    : QObject(owner)
    , FModule(Module)
    , FSaveRecordDoc(std::make_unique<TECXMLParser>())
{
    // Must come before DataModuleCreate: a data set opened earlier would have no BeforeOpen
    // handler to attach its provider.
    BindDataSets();
    TBRSRV::SetOffersTabNoSource([this] { return OffersTabNo(); });
    try {
        DataModuleCreate();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the source, which
        // captures this, has to be removed here or it would point to a dead module.
        TBRSRV::SetOffersTabNoSource({});
        throw;
    }
}

TDM::~TDM()
{
    // An exception that leaves a destructor ends the program, so a failure while closing is logged
    // and the remaining steps still run.
    try {
        DataModuleDestroy();
    } catch (const std::exception &error) {
        qCWarning(lcDM) << "closing the main data module:" << error.what();
    }
    // Destroyed in the destructor body, while all the members of the module still exist.
    FCheckUpdatesThread.reset();
    TBRSRV::SetOffersTabNoSource({});
}

// Runs from the member initialisers in the header, before the constructor body. FModule is already
// set then, but members declared after the data set being made are not yet constructed and must
// not be used here.
DataSet *TDM::Make(const char *Name)
{
    return MakeModuleDataSet(this, Name);
}

void TDM::BindDataSets()
{
    for (const ModuleDataSetBinding &binding : Bindings) {
        DataSet &dataSet = BindModuleDataSet(*this, binding);
        // The settings rows, with 10 added to their database code, take this branch too; only
        // entries with code 0 go to the other one.
        if (binding.Code > 0) {
            dataSet.Events().BeforeOpen = [this](DataSet &opened) { BROBeforeOpen(opened); };
        } else {
            // The general queries and second views only bind.
            dataSet.Events().BeforeOpen = [this](DataSet &opened) { FModule.AttachProvider(opened); };
            // A general query can also run a command that returns no rows. That path does not pass
            // through BeforeOpen, so the provider is attached here as well.
            dataSet.Events().BeforeExecute = [this](DataSet &executed) { FModule.AttachProvider(executed); };
        }
    }
    // Both status sets are bound to the one table status, and these filters tell them apart: a row
    // with O=1 and P=1 appears in both, a row with neither in none.
    status_offers->SetFilter(QStringLiteral("O=1"));
    status_parts->SetFilter(QStringLiteral("P=1"));
    // The columns are named one by one, so a further column of cuts reaches this set only when it
    // is added here.
    CUTS->SetCommandText(QStringLiteral("select id,pid,sn,name,zdate,getrec,storerec from cuts order by id desc"));
    BindMemoryDataSets();
    InstallFilters();
    offers->Events().OnCalcFields = [this](DataSet &list) { offersCalcFields(list); };
    offers->Events().BeforePost = [this](DataSet &list) { offersBeforePost(list); };
    InstallOffersHandlers();
    InstallListHandlers();
    InstallClientHandlers();
    InstallBatchHandlers();
    InstallListColumns();
    InstallStockHandlers();
    InstallCatalogueHandlers();
    InstallReconcileHandlers();
}

void TDM::BROBeforeOpen(DataSet &DataSet)
{
    AttachModuleProvider(FModule, DataSet);
}

// Only the platform's Exception is absorbed; anything else still reaches the caller. The caller
// gets no result, so it must check the data set itself if it depends on the rows.
void TDM::TryOpen(DataSet &DataSet)
{
    try {
        DataSet.Open();
    } catch (const Exception &error) {
        qCInfo(lcDM).noquote() << DataSet.Name() << "not opened:" << error.Message();
    }
}

void TDM::Gauge(int Position)
{
    // The hook is optional: without one, progress is simply not reported.
    if (Hooks().Gauge)
        Hooks().Gauge(Position);
}

double TDM::ConstrTypeK(int Position) const
{
    // The range is tested before at(), which must not be given an index outside the list. With
    // three coefficients stored, positions 0 to 2 return them, while 3 and -1 both return 1.0.
    return Position >= 0 && Position < FConstrTypeK.size() ? FConstrTypeK.at(Position) : 1.0;
}

void TDM::SetConstrTypeK(int Position, double K)
{
    if (Position < 0)
        return;
    // Fills the gap with the neutral 1.0, so positions skipped over read the same as before. With
    // one entry stored, setting position 3 to 1.2 appends 1.0 at 1, 2 and 3, then overwrites 3.
    // The list never shrinks here, so coefficients set earlier at higher positions remain.
    while (FConstrTypeK.size() <= Position)
        FConstrTypeK.append(1.0);
    FConstrTypeK[Position] = K;
}

// The leading :: in the body is needed: inside the class the plain name finds this one-parameter
// method and hides the free function that also takes the module.
void TDM::ApplyProxySettings(ProxyParams &P)
{
    ::ApplyProxySettings(FModule, P);
}
