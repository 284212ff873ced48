#pragma once

#include "data/dm/dm_hooks.h"
#include "data/matlist.h"
#include "data/results/table_switches.h"
#include "data/rights/rights_checks.h"
#include "data/settings/user_config.h"
#include "platform/errors.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DataSet;
class Field;
struct ProxyParams;
class SchemaLock;
struct OfferChangeRecord;
class TBRSRV;
class TCheckUpdatesThread;
class TECXMLParser;
class TXMLItem;
class EReconcileError;
class ReconcileRecord;
enum class ReconcileAction;
enum class UpdateKind;

// A refusal that the user is not told about (an insert or delete of an
// order without the orders window's permission).
BRELMOX_DECLARE_EXCEPTION(EAbort, Exception)

// The main data module: the client data sets through which the program
// reads and writes orders, constructions, batches, clients, lists, settings
// and the catalogue, bound to the providers of the database access module.
// Creating it (DataModuleCreate) brings the schema's later additions, loads
// the settings and rights, opens the data sets, builds the table caches and
// starts the maintenance threads; destroying it (DataModuleDestroy) stores
// the remembered choices. One instance, DM; main thread only.
//
// Each data set is named after its table (its objectName) and carries its
// database code in Tag; the code of each topic lives in its own file
// (dm_f_*.cpp).
class TDM : public QObject {
    Q_OBJECT
    // First: the members below take it.
    TBRSRV &FModule;

public:
    // DataModuleCreate. A failure of its main block is shown, leaves the
    // databases at version 0 so the next start upgrades again, and raises.
    explicit TDM(TBRSRV &Module, QObject *owner = nullptr);
    // DataModuleDestroy.
    ~TDM() override;

    // The process-wide calls into the layers above.
    static DMHooks &Hooks();
    TBRSRV &Module() const { return FModule; }

    // --- catalogue database (code 1) ---------------------------------------
    DataSet *profsys = Make("profsys");
    DataSet *furn = Make("furn");
    DataSet *t_pricl = Make("t_pricl");
    DataSet *t_rassh = Make("t_rassh");
    DataSet *t_inners = Make("t_inners");
    DataSet *komplcat = Make("komplcat");
    DataSet *kompl = Make("kompl");
    DataSet *panetypes = Make("panetypes");
    DataSet *panetypes_copy = Make("panetypes_copy");
    DataSet *articuls = Make("articuls");
    DataSet *goodcat = Make("goodcat");
    DataSet *othergoods = Make("othergoods");
    DataSet *othergoods1 = Make("othergoods1");
    DataSet *othergoods2 = Make("othergoods2");
    DataSet *frst = Make("frst");
    DataSet *scnd = Make("scnd");
    DataSet *userparams = Make("userparams");
    DataSet *totnakld1 = Make("totnakld1");
    DataSet *totnakld2 = Make("totnakld2");
    DataSet *LamTypes = Make("LamTypes");
    DataSet *constrtypes = Make("constrtypes");
    DataSet *status_offers = Make("status_offers");
    DataSet *status_parts = Make("status_parts");
    DataSet *statusnp = Make("statusnp");
    DataSet *Colors = Make("Colors");
    DataSet *FDecors = Make("FDecors");
    DataSet *Utypes = Make("Utypes");
    DataSet *offertype = Make("offertype");
    DataSet *ClientsFrom = Make("ClientsFrom");
    DataSet *NPErrors = Make("NPErrors");
    DataSet *OMRules = Make("OMRules");
    DataSet *uparams = Make("uparams");
    DataSet *_GlobalORS = Make("_GlobalORS");
    DataSet *Notice = Make("Notice");
    DataSet *Reports = Make("Reports");
    DataSet *NConfig = Make("NConfig");
    DataSet *NRacks = Make("NRacks");
    DataSet *nvpos = Make("nvpos");
    DataSet *nusers = Make("nusers");
    DataSet *Regions = Make("Regions");

    // --- settings rows (catalogue, personal, orders) ----------------------
    DataSet *userconfig = Make("userconfig");
    DataSet *UserConfigU = Make("userconfigu");
    DataSet *userconfigo = Make("userconfigo");

    // --- personal database (code 3) ---------------------------------------
    DataSet *curpanes = Make("curpanes");
    DataSet *cuttings = Make("cuttings");
    DataSet *store = Make("store");
    DataSet *CurRParams = Make("CurRParams");
    DataSet *figures = Make("figures");
    DataSet *Models = Make("Models");

    // --- orders database (code 4) -----------------------------------------
    DataSet *offers = Make("offers");
    DataSet *offers_copy = Make("offers_copy");
    DataSet *constructions = Make("constructions");
    DataSet *tablesc = Make("tablesc");
    DataSet *documents = Make("documents");
    DataSet *organs = Make("organs");
    DataSet *Clients = Make("Clients");
    DataSet *parts = Make("parts");
    DataSet *Parts_all = Make("Parts_all");
    DataSet *Pays = Make("Pays");
    DataSet *PCurrency = Make("PCurrency");
    DataSet *TNHistory = Make("TNHistory");
    DataSet *NHistory = Make("NHistory");
    DataSet *NPHistory = Make("NPHistory");
    DataSet *BarsParams = Make("BarsParams");
    DataSet *users = Make("users");
    DataSet *rprms = Make("rprms");
    DataSet *mans = Make("mans");
    DataSet *makers = Make("makers");
    DataSet *managers = Make("managers");
    DataSet *drivers = Make("drivers");
    DataSet *automobils = Make("automobils");
    DataSet *shift = Make("shift");
    DataSet *measures = Make("measures");
    DataSet *Directions = Make("Directions");
    DataSet *Holidays = Make("Holidays");
    DataSet *ostprofiles = Make("ostprofiles");
    DataSet *OstProfilesHistory = Make("OstProfilesHistory");
    DataSet *OstProfilesProfiles = Make("OstProfilesProfiles");
    DataSet *OstConstructions = Make("OstConstructions");
    DataSet *Ostpanes = Make("Ostpanes");
    DataSet *Stock1Dim = Make("Stock1Dim");
    DataSet *UList1 = Make("UList1");
    DataSet *UList2 = Make("UList2");
    DataSet *UList3 = Make("UList3");
    DataSet *UList4 = Make("UList4");
    DataSet *UList5 = Make("UList5");
    DataSet *UList6 = Make("UList6");
    DataSet *UList7 = Make("UList7");
    DataSet *UList8 = Make("UList8");
    DataSet *UList9 = Make("UList9");

    // --- cutting database (code 5) ----------------------------------------
    DataSet *CUTS = Make("CUTS");

    // --- general queries, used with a command text set by the caller -------
    DataSet *iwqo = Make("iwqo");
    DataSet *iwqg = Make("iwqg");
    DataSet *iwqu = Make("iwqu");
    DataSet *iwqc = Make("iwqc");
    DataSet *wq2 = Make("wq2");
    DataSet *swq1 = Make("swq1");

    // --- second views of catalogue tables ---------------------------------
    DataSet *t_pricl_copy = Make("t_pricl_copy");
    DataSet *t_rassh_copy = Make("t_rassh_copy");

    // --- in memory ---------------------------------------------------------
    DataSet *curarticuls = Make("curarticuls");
    DataSet *curkompl = Make("curkompl");
    DataSet *constructions_calculation = Make("constructions_calculation");
    DataSet *constructions_calculationU = Make("constructions_calculationU");
    DataSet *constructions_panes = Make("constructions_panes");
    DataSet *constructions_spanels = Make("constructions_spanels");
    DataSet *constructions_nopanes = Make("constructions_nopanes");
    DataSet *constructions_stvorki = Make("constructions_stvorki");
    DataSet *constructions_arc = Make("constructions_arc");
    DataSet *panes = Make("panes");
    DataSet *spanels = Make("spanels");
    DataSet *nopanes = Make("nopanes");
    DataSet *panesU = Make("panesU");
    DataSet *spanelsU = Make("spanelsU");
    DataSet *noPanesU = Make("noPanesU");
    DataSet *panes_images = Make("panes_images");
    DataSet *profiles = Make("profiles");
    DataSet *calculation_buffer = Make("calculation_buffer");
    DataSet *calculationU_buffer = Make("calculationU_buffer");
    DataSet *CurKompl_Buffer = Make("CurKompl_Buffer");
    DataSet *constructions_arc_buffer = Make("constructions_arc_buffer");
    DataSet *panes_images_buffer = Make("panes_images_buffer");
    DataSet *addkompl = Make("addkompl");
    DataSet *changekompl = Make("changekompl");
    DataSet *r_construction = Make("r_construction");
    DataSet *r_panes = Make("r_panes");
    DataSet *r_stvorki = Make("r_stvorki");
    DataSet *DDATA = Make("DDATA");
    DataSet *DPanes = Make("DPanes");
    DataSet *DStvorki = Make("DStvorki");
    DataSet *DKOMPL = Make("DKOMPL");
    DataSet *grouprep = Make("grouprep");
    DataSet *GMGS = Make("GMGS");
    DataSet *pict = Make("pict");
    DataSet *IntReports = Make("IntReports");
    DataSet *RGroups = Make("RGroups");
    DataSet *main_t = Make("main_t");
    DataSet *main_t1 = Make("main_t1");
    DataSet *IDTData = Make("IDTData");

    // --- the settings and rights units ------------------------------------
    UserConfig Config{{userconfig, UserConfigU, userconfigo, offers, parts}};
    RightsChecks Rights{{&FModule, &Config.Values(), offers, parts, status_offers, users}};

    // Settings and documents (dm_f.cpp forwards to the units).
    SettingsValues &Values() { return Config.Values(); }
    TECXMLParser &GlobalConfigDoc() { return Config.GlobalConfigDoc(); }
    TECXMLParser &UserConfigDoc() { return Config.UserConfigDoc(); }
    TECXMLParser &OfferConfigDoc() { return Config.OfferConfigDoc(); }
    // results writer: the save record a save fills for the background writer,
    // and the switches of the writer's tables as the order settings loaded them.
    TECXMLParser &SaveRecordDoc() { return *FSaveRecordDoc; }
    TableSwitches WriterTableSwitches() const { return TableSwitches::FromSettings(Config.Values()); }
    void LoaduserConfigParams(bool Write) { Config.LoaduserConfigParams(Write); }
    void LoadOfferParams(bool Write) { Config.LoadOfferParams(Write); }
    void LoadDGlobalParams(bool Write) { Config.LoadDGlobalParams(Write); }
    void LoadPaneParams(bool Write) { Config.LoadPaneParams(Write); }
    void LoadDrawingParams(bool Write) { Config.LoadDrawingParams(Write); }
    void LoadMontParams(bool Write) { Config.LoadMontParams(Write); }
    void LoadReqParams(bool Write) { Config.LoadReqParams(Write); }
    void LoadReportParams(bool Write) { Config.LoadReportParams(Write); }
    void LoadLamParams(bool Write) { Config.LoadLamParams(Write); }
    void LoadDilerParams(bool Write) { Config.LoadDilerParams(Write); }
    void LoadOCParams(bool Write) { Config.LoadOCParams(Write); }
    void LoadPrices() { Config.LoadPrices(); }
    void SaveUserConfig(bool G, bool U, bool O) { Config.SaveUserConfig(G, U, O); }
    int GetClientID() { return Config.GetClientID(); }
    // Fills the proxy of an HTTP client from the user's stored settings.
    void ApplyProxySettings(ProxyParams &P);
    void LoadRightsData() { Rights.LoadRightsData(); }
    void CheckUserRights(DataSet &D, const QString &Operation, int Status)
    {
        Rights.CheckUserRights(D, Operation, Status);
    }
    void CheckRecordStatusRights(const QString &TableName, int ID) { Rights.CheckRecordStatusRights(TableName, ID); }
    bool PricesHidden() const { return Rights.PricesHidden(); }
    bool RightsCheckSuspended() const { return Rights.RightsCheckSuspended(); }
    void SetRightsCheckSuspended(bool Suspended) { Rights.SetRightsCheckSuspended(Suspended); }
    // The orders tab the orders window shows; the orders list follows it.
    int OffersTabNo() const { return Rights.OffersTabNo(); }
    void SetOffersTabNo(int Tab) { Rights.SetOffersTabNo(Tab); }

    // --- module values -----------------------------------------------------
    // Translated captions: delivery kinds 1 to 4 and order kinds (ZType 0 to 3).
    QStringList DeliveryKindNames;
    QStringList OfferKindNames;
    // The construction kinds: seven fixed names until the caches name the
    // catalogue's construction types, in their order.
    QStringList ConstrKindNames;
    // The coefficient "K" of the construction type at a position; 1.0 where
    // none was set.
    double ConstrTypeK(int Position) const;
    void SetConstrTypeK(int Position, double K);
    // The IDs, as decimal texts, of the orders and batches selected in the
    // orders window's grids.
    QStringList SelectedOffers;
    QStringList SelectedParts;
    // The one position of the selected orders that the reports show, 0 for
    // all of them: the barcode station shows the construction it scanned.
    int ReportPositionID = 0;
    // The modifications of one apply that the database refused, kept for
    // the replay: the data set's name and, per refused record, its ID and
    // the new values of its fields.
    struct RefusedModification {
        int ID = 0;
        QList<QPair<QString, QVariant>> Values;
    };
    struct RefusedUpdates {
        QString DataSetName;
        QList<RefusedModification> Entries;
    };
    RefusedUpdates Refused;

    // The values the catalogue filters compare with, as the pricing panel
    // keeps them (Hooks()); 0 without a panel.
    int CurrentConstrTypeID() const;
    int CurrentUTypeID() const;
    int CurrentColorID() const;
    // Set when the construction-type filter refused a type for its profile
    // systems.
    bool ConstrTypeRejected = false;

    // --- order numbering ---------------------------------------------------
    // The working set of the numbering settings, chosen by UpdateUserNP.
    struct NumberingSettings {
        bool ByMaximum = false;
        bool ByGenerator = false;
        bool PerClient = false;
        bool PerClientAndFtpID = false;
        bool TextNumbers = false;
        bool UniqueNumbers = false;
        bool WithinYear = false;
        bool TemplateOnly = false;
        bool Personal = false; // the personal set (1014) is the working one
    };
    const NumberingSettings &Numbering() const { return FNumbering; }
    // The working set chosen by the personal flag 1014.
    void UpdateUserNP();
    // The personal or the common set made the working one whatever 1014
    // says, for an import whose caller chooses; UpdateUserNP goes back.
    void UseNumberingSet(bool PersonalSet);
    // Numbers the current offers record (NONAKL, NoText); the caller has it
    // in insert or edit state and posts. A failing query or generator
    // assigns nothing and raises.
    void GetNewOfNo();
    // The checks that keep GUIDs and numbers of orders unique; each raises
    // with the message the user sees. A number GetNewOfNo took from a
    // maximum is checked under the order-number lock (offersBeforePost).
    void CheckUniqueOfferGUID();
    void CheckUniqueOfferNumber();
    // Calculated fields and posting of offers (the numbering's part).
    void offersCalcFields(DataSet &DataSet);
    void offersBeforePost(DataSet &DataSet);

    // --- table caches and the calculation base -----------------------------
    void MakeTableCache();
    void RefreshCalcBase();
    void IfRefreshCalcBase();
    void RefreshOOVData();
    // The price-group code of an RGroups ID, given the RGroups names in ID order.
    int NameToSymbolCode(int Index, const QStringList &Names) const;
    // The marker of the calculation base in memory.
    QString LoadedUpdateMarker;

    // --- lists and reopening -------------------------------------------------
    // Applies the data set's changes (all errors allowed) and closes it when
    // open, then opens it.
    void ReopenDS(DataSet &DataSet);
    // Reopens the list when its generator moved since it was last loaded.
    void RefreshList(DataSet &DataSet, const QString &GeneratorName);
    // Copies the directions of the catalogue into Directions.
    void RefreshDirectionstable();

    // --- catalogue filters --------------------------------------------------
    bool komplFilterRecord(DataSet &DataSet);
    bool komplcatFilterRecord(DataSet &DataSet);
    bool profsysFilterRecord(DataSet &DataSet);
    bool furnFilterRecord(DataSet &DataSet);
    bool FDecorsFilterRecord(DataSet &DataSet);
    bool LamTypesFilterRecord(DataSet &DataSet);
    bool constrtypesFilterRecord(DataSet &DataSet);
    bool UtypesFilterRecord(DataSet &DataSet);
    bool panetypesFilterRecord(DataSet &DataSet);
    bool t_priclFilterRecord(DataSet &DataSet);
    bool t_rasshFilterRecord(DataSet &DataSet);
    bool status_offersFilterRecord(DataSet &DataSet);
    bool NConfigFilterRecord(DataSet &DataSet);
    bool frstFilterRecord(DataSet &DataSet);
    // The ID of the current profile system and fitting system; 0 when none.
    int CurrentProfSysID() const;
    int CurrentFurnID() const;

    // --- replay of refused updates ---------------------------------------------
    // The messages of refused updates of orders, positions and settings, CR
    // between them; the orders window reads and clears it.
    QString ReconcileMessages;
    // Starts a new record of refusals for the data set about to apply.
    void BROBeforeApplyUpdates(DataSet &DataSet);
    // Asks the reconcile dialog; a refused modification whose answer keeps
    // the user's values (Skip, Merge, Correct) is recorded for the replay.
    ReconcileAction BROReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind Kind,
                                      ReconcileRecord &Record);
    ReconcileAction constructionsReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind Kind,
                                                ReconcileRecord &Record);
    // Plays the recorded values again over the data set's fresh rows and
    // applies; a change still refused after MaxReplayRounds is reported once
    // and dropped.
    void ReApplyUpdates();
    static constexpr int MaxReplayRounds = 3;
    // Applies the data set's changes at once, then replays refusals.
    void BROAfterPost(DataSet &DataSet);
    // The positions are read again for each order shown: changes of
    // positions still pending (refused) when they close are kept, and played
    // again, still pending, when their positions are next read from the
    // database, until they are applied or the user cancels them.
    void KeepPendingPositions(DataSet &Positions);
    void RestorePendingPositions(DataSet &Positions);

    // --- orders and positions -------------------------------------------------
    // The orders window sets and clears these around its own actions.
    bool AllowOfferInsert = false;
    bool AllowOfferDelete = false;
    bool SuspendOfferRefresh = false;
    // The next post of offers is not applied at once; every after-post clears it.
    bool SkipOfferApplyOnce = false;
    // The next post of offers writes a change-log entry.
    bool LogOfferChanges = true;
    // After the next post of offers its summary is recomputed.
    bool OfferRefreshPending = false;
    // The ZType the orders window shows; offers accepts only that kind.
    int CurrentOfferKind = 0;
    double OfferViewRate = 1.0;

    void offersBeforeInsert(DataSet &DataSet);
    void offersBeforeDelete(DataSet &DataSet);
    void offersAfterPost(DataSet &DataSet);
    void offersAfterDelete(DataSet &DataSet);
    void offersAfterOpen(DataSet &DataSet);
    bool offersFilterRecord(DataSet &DataSet);
    // The shown client, amount in the display currency, debt and captions of an order.
    void offersViewCalcFields(DataSet &DataSet);
    void constructionsCalcFields(DataSet &DataSet);
    void constructionsBeforeApplyUpdates(DataSet &DataSet);
    void constructionsAfterApplyUpdates(DataSet &DataSet);
    // The order's positions are numbered anew by the database with every
    // change of one of them: the rows shown take the labels it gave.
    void RefreshPositionLabels();
    void documentsAfterPost(DataSet &DataSet);
    // Recomputes the summary fields of the current order from its positions.
    void OffersrefreshCurrentRecord(bool NA, bool PayCodeToo);
    // NONSTANDART and SPDATE of one order (0: the current one) in the database.
    void UpdateOffersNonStandart(int OrderID);
    // Stores the non-standard notes of the save record for its construction.
    void SaveCurrNonStandartToBase();
    // Replaces the child rows of NewID in TableName by copies of those of
    // OldID; ReplaceField's base-36 prefix of OldID becomes NewID's.
    void CopyConstructionsTable(const QString &TableName, const QString &ReplaceField, int NewID, int OldID,
                                const QString &PIDField);
    void ConstructionsFirst();
    void OffersEdit();
    void offersApplyUpdates(int MaxErrors);
    // Applies the pending changes of offers and replays refused ones. A
    // number that GetNewOfNo took from a maximum may have been stored by
    // another office meanwhile: the post of such an order takes the
    // order-number lock, gives it the next free number and checks it; the
    // lock is held until the order is stored here.
    void StoreOffers(int MaxErrors);
    // The change log of the current data module: MakeOfferCH with the positions.
    void MakeOfferCH(int OID, int CID, int Action);
    // The record of an order's deletion (action 4), made now from
    // OffersChangeDoc and written once the database has applied the
    // deletion: a deletion refused and left pending keeps its record until
    // an apply stores it; one undone leaves none.
    void MakeOfferDeletionCH(int OID, int CID);

    // The offers file cache: while its counter is above 0, the positions of a
    // visited order come back from a temporary file.
    void EnableOffersCache();
    void DisableOffersCache();
    // Follows the current order with the positions.
    void ds_offersDataChange();

    // The selections of the orders window's grids (SelectedOffers,
    // SelectedParts), filled from the bookmarks its grids give.
    void CollectSelectedOfferIds();
    void CollectSelectedPartIds();
    void LocateSelectedOffer(int Index);
    void LocateSelectedPart(int Index);
    // Group edits: one field of every selected order, or of every bookmarked
    // row of a data set (whose bookmarks are renewed).
    void SetOfferValue(const QString &FieldName, const QString &Value);
    void SetOfferDictValue(DataSet &Dictionary, const QString &FieldName);
    void SetDataSetValue(DataSet &DataSet, QList<quint64> &SelectedRows, bool Ask, const QString &Value,
                         const QString &FieldName);
    // Sorts the orders grid by the ";"-separated fields (empty: the number).
    void ResortOffers(const QString &FieldNames);

    // --- lists, clients, batches, payments, holidays, cut jobs, stock ---------
    // A new list row's ID comes from the generator of the list's own table.
    void ListBeforePost(DataSet &DataSet);
    // Refuses (with an error box) a row that an order refers to.
    void ListBeforeDelete(DataSet &DataSet);
    void ListAfterDelete(DataSet &DataSet);
    void ClientsBeforePost(DataSet &DataSet);
    void ClientsBeforeDelete(DataSet &DataSet);
    // The client's NAME; empty when the ID is not in Clients.
    QString GetClientName(int ClientID);
    // FullAddr of the current client without a leading "*".
    QString GetClientAddr();
    void partsBeforePost(DataSet &DataSet);
    void partsBeforeDelete(DataSet &DataSet);
    // Raises when another batch of the stage has the current batch's name.
    void TestPartnameUnique();
    void partsAfterRefresh(DataSet &DataSet);
    void partsAfterApplyUpdates(DataSet &DataSet);
    void ds_partsDataChange();
    // Set by the orders window for one post or delete of a payment that needs
    // no password (the Tag of the payment's ID); every check clears it.
    bool PaysUnlocked = false;
    void PaysBeforePost(DataSet &DataSet);
    void PaysBeforeDelete(DataSet &DataSet);
    void PaysCalcFields(DataSet &DataSet);
    void PaysCurrency_NameChange();
    // Gives Pays its currency name and its total beside the stored columns.
    void PreparePays();
    bool PaysFilterRecord(DataSet &DataSet);
    void ds_IDTDataDataChange(const QString &FieldName);
    void HolidaysBeforePost(DataSet &DataSet);
    void CUTSBeforeDelete(DataSet &DataSet);
    bool ostprofilesFilterRecord(DataSet &DataSet);
    bool OstProfilesHistoryFilterRecord(DataSet &DataSet);
    bool RegionsFilterRecord(DataSet &DataSet);
    void ds_ostprofileshistoryDataChange();
    // Calculated fields: record numbers, production history texts, segment lengths.
    void OstpanesCalcFields(DataSet &DataSet);
    void cuttingsCalcFields(DataSet &DataSet);
    void TNHistoryCalcFields(DataSet &DataSet);
    void main_t1CalcFields(DataSet &DataSet);

    // --- material lists ---------------------------------------------------------
    // Fills the missing sash and frame numbers of rows 0 to LastIndex from the
    // calculation's result document (graphic editor) or the line model.
    void RecalRSPK(arrayofmatlist &List, int LastIndex);
    // Appends one row of the "CU" layout per entry 0 to LastIndex; Summed
    // gives one row per entry with its whole amount and no detail. An index
    // beyond the list raises ERangeError before anything is appended.
    void LoadSpisokInCUDataSet(int LastIndex, arrayofmatlist &List, bool Summed, DataSet &Target);

    // --- profile articles, accessories, result sets, pictures --------------------
    // Active only while the model loader applies a stored model.
    bool articulsFilterRecord(DataSet &DataSet);
    // The caption of a profile element type; empty for an unknown code.
    static QString GetTipName(int Tip);
    // The smallest code 0 to 1000 with that caption; -1 when none has it.
    static int GetTipByName(const QString &Name);
    void komplBeforePost(DataSet &DataSet);
    void komplBeforeDelete(DataSet &DataSet);
    void komplCalcFields(DataSet &DataSet);
    void curkomplBeforePost(DataSet &DataSet);
    void curkomplCalcFields(DataSet &DataSet);
    // The current construction must be calculated and priced again.
    void CalcChange();
    void ds_curarticulsDataChange();
    void CurkomplDoChangeKompl(DataSet &DataSet);
    void CurkomplDoLastKompl(DataSet &DataSet);
    void constructions_calculationBeforePost(DataSet &DataSet);
    // Marks a result set as changed for the background writer.
    void OptDsEdit(DataSet &DataSet);
    // A picture stored again as a bitmap when that is smaller.
    void RepackIMG(Field &Blob);
    // The zlib-expanded bytes of the field; its stored bytes when they do not
    // expand or expand past MaxArticleBlob, far above a picture or a model
    // of an article (the blob comes from the shared database).
    static constexpr qint64 MaxArticleBlob = qint64(32) << 20;
    QByteArray ExpandBlob(const Field &Blob);
    // Clears the ";"-listed fields of every record of the construction and
    // leaves the data set without pending changes.
    void ClearImgByCID(DataSet &DataSet, int CID, const QString &FieldNames);

    // Recreates the cutting window's lists curpanes, cuttings, store and
    // CurRParams empty, in memory.
    void CreateCutLists();

private:
    // dm_f.cpp: the components.
    DataSet *Make(const char *Name);
    void BindDataSets();
    void BROBeforeOpen(DataSet &DataSet);
    // Opens the data set, ignoring a failure (tables that a database may lack).
    void TryOpen(DataSet &DataSet);
    void Gauge(int Position);

    // dm_f_memory.cpp: the in-memory data sets.
    void BindMemoryDataSets();
    void CreateMemoryDataSet(DataSet &DataSet);
    void CreateResultSets();

    // dm_f_filters.cpp
    void InstallFilters();

    // dm_f_start.cpp: the steps of DataModuleCreate.
    void DataModuleCreate();
    void DataModuleDestroy();
    void TranslateCaptions();
    void LoadDatabaseStart();
    void LoadSettings();
    void LoadSecondDictionary();
    void ApplyGlobalCaptions();
    void LoadIDTData();
    void SaveIDTData();
    void OpenCatalogue();
    void OpenLists();
    void OpenOrders();
    void OpenStock();
    void StartThreads();
    void OpenWithPersistentFields(DataSet &Data, const std::function<void(DataSet &)> &AddFields);
    QString IDTDataKey();

    // dm_f_schema.cpp: the schema additions of the start.
    void UpgradeSchema(int Index, const QString &TableName);
    void SeedWhenEmpty(DataSet &DataSet, int Index, const QStringList &Statements);
    void ConvertOffersReadyDate();
    void CreatePersonalObjects(const QStringList &Statements);
    void TrimStockHistory();

    // dm_f_reports.cpp
    void LoadIntReports();

    // dm_f_caches.cpp
    void FillRGroups(QStringList &Names);
    void CacheTypes();
    void CacheAccessories();
    void AddPersonalAccessories(const QStringList &Names);
    void CacheArticles();
    void CachePaneTypes();
    void CacheRegions();

    // dm_f_offers.cpp, dm_f_offers_cache.cpp
    void InstallOffersHandlers();
    void offersPostRules(DataSet &DataSet);
    void LogOfferFieldChanges(DataSet &DataSet);
    void ShowSummaryWarnings(int OrderID);
    void LoadConstructionsFromDatabase(int OrderID);
    // Positions read back from the offers file cache are detached from the
    // database: a change to them reads the order's stored rows first.
    void AttachCachedPositions();
    // The order's positions were stored: the cache reads them anew.
    void ForgetCachedPositions(int OrderID);

    // dm_f_list_rules.cpp, dm_f_clients.cpp, dm_f_batches.cpp, dm_f_stock.cpp
    void InstallListHandlers();
    void InstallClientHandlers();
    void InstallBatchHandlers();
    void InstallStockHandlers();
    // dm_f_columns.cpp: the columns of the lists the windows show.
    void InstallListColumns();
    void ShowListColumns();
    // Whether an order refers to ID through the column; the column is checked.
    bool OfferRefersTo(const QString &Column, int ID);

    // dm_f_selection.cpp
    void CollectSelectedIds(DataSet &List, const QList<quint64> &Rows, QStringList &Selected, bool PositiveOnly,
                            const QString &Warning, const char *NameField);
    void LocateSelected(DataSet &List, const QStringList &Selected, int Index,
                        const std::function<bool(int ID)> &LocateInGrid, const QString &NotInTable);

    // dm_f_articuls.cpp
    void InstallCatalogueHandlers();
    void RunAccessoryDialog(DataSet &Target, void (TDM::*Self)(DataSet &), const std::function<void()> &Operation);

    // dm_f_reconcile.cpp
    void InstallReconcileHandlers();
    void ReplayRefused(DataSet &Target, const QList<RefusedModification> &Entries);
    // The pending changes of positions not shown, by position ID.
    QHash<int, RefusedModification> FPendingPositions;

    // dm_f_numbering.cpp
    QVariant SelectValue(DataSet &Query, const QString &Sql, const QVariantMap &Params);

    // results writer
    std::unique_ptr<TECXMLParser> FSaveRecordDoc;
    QList<double> FConstrTypeK;
    NumberingSettings FNumbering;
    // The number GetNewOfNo took from a maximum, and the order's ID then (0
    // for a new one), until the order is stored.
    struct MaximumNumber {
        int Number = 0;
        int ID = 0;
    };
    std::optional<MaximumNumber> FMaximumNumber;
    bool MaximumNumberPending() const;
    void RenumberWhenTaken();
    std::unique_ptr<SchemaLock> FOrderNumbersLock;
    void ReleaseOrderNumbers();
    std::vector<OfferChangeRecord> FDeletionRecords;
    void WriteDeletionRecords();
    // The records of orders' field changes (action 6), made as the post
    // checks them and written once the database has stored the change; a
    // refused change keeps its record while the order's row still holds it.
    std::vector<OfferChangeRecord> FChangeRecords;
    void WriteChangeRecords();
    void KeepPendingChangeRecords();
    std::unique_ptr<TCheckUpdatesThread> FCheckUpdatesThread;
    bool FReplaying = false;
    int FLastPartID = 0;
    // The positions shown are a visited order's, read back from the offers
    // file cache.
    bool FPositionsFromCache = false;
};

// The single instance, set and cleared by the working session.
extern TDM *DM;
