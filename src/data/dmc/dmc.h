#pragma once

#include "data/dmc/dmc_hooks.h"
#include "data/key_row_index.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DataSet;
class EReconcileError;
class Field;
class ReconcileRecord;
class SettingsValues;
class TBRSRV;
class TECXMLParser;
class TXMLItem;
enum class ReconcileAction;
enum class UpdateKind;

// The catalogue data module: the editable views of the catalogue tables, the
// price tables of the prices database, the users of the orders database and
// the installation's clients, with the catalogue's own logic: purchase and
// sale prices of objects in three currencies (stored encoded), guarded
// deletion of objects, currencies and margins, the configurator's filters,
// and the repair of generators and of the object folder tree. The
// configurator creates it when it opens and frees it when it closes (DMC);
// main thread only.
//
// Each data set is named after its component (objectName) and carries its
// database code in Tag (16: the prices database, updated by key fields). The
// price tables open only while the object-price flag is set and the prices
// database connects. The code of each topic lives in its own file (dmc_*.cpp).
class TDMC : public QObject {
    Q_OBJECT
    // First: the members below take them.
    TBRSRV &FModule;
    const SettingsValues &FValues;

public:
    // DataModuleCreate. Values are the settings in force (captions of the
    // discount groups).
    TDMC(TBRSRV &Module, const SettingsValues &Values, QObject *owner = nullptr);
    // DataModuleDestroy.
    ~TDMC() override;

    static DMCHooks &Hooks();
    TBRSRV &Module() const { return FModule; }

    // --- catalogue database (code 1) ---------------------------------------
    DataSet *goods = Make("goods");
    DataSet *goods_copy = Make("goods_copy");
    DataSet *goods_copy1 = Make("goods_copy1");
    DataSet *goodcat = Make("goodcat");
    DataSet *goodcat_copy = Make("goodcat_copy");
    DataSet *Links = Make("Links");
    DataSet *KOMLCAT = Make("KOMLCAT");
    DataSet *KOMLCAT_copy = Make("KOMLCAT_copy");
    DataSet *kompl = Make("kompl");
    DataSet *PaneTypes = Make("PaneTypes");
    DataSet *Profsys = Make("Profsys");
    DataSet *profsys_copy = Make("profsys_copy");
    DataSet *Furn = Make("Furn");
    DataSet *utypes = Make("utypes");
    DataSet *articuls = Make("articuls");
    DataSet *ConstrTypes = Make("ConstrTypes");
    DataSet *ConstrTypes_copy = Make("ConstrTypes_copy");
    DataSet *LamTypes = Make("LamTypes");
    DataSet *pricl = Make("pricl");
    DataSet *Rassh = Make("Rassh");
    DataSet *Inners = Make("Inners");
    DataSet *colors = Make("colors");
    DataSet *OfferType = Make("OfferType");
    DataSet *ClientsFrom = Make("ClientsFrom");
    DataSet *fdecors = Make("fdecors");
    DataSet *status = Make("status");
    DataSet *OMRules = Make("OMRules");
    DataSet *uparams = Make("uparams");
    DataSet *_GlobalORS = Make("_GlobalORS");
    DataSet *Notice = Make("Notice");
    DataSet *Reports = Make("Reports");
    DataSet *PNAMES = Make("PNAMES");
    DataSet *NConfig = Make("NConfig");
    DataSet *statusnp = Make("statusnp");
    DataSet *NPerrors = Make("NPerrors");
    DataSet *NRacks = Make("NRacks");
    DataSet *NVPos = Make("NVPos");
    DataSet *status_mervane = Make("status_mervane");
    DataSet *nusers = Make("nusers");
    DataSet *Regions = Make("Regions");
    DataSet *GDirections = Make("GDirections");
    // General statements on the catalogue, with a command text set by the caller.
    DataSet *wq = Make("wq");
    DataSet *iwqg = Make("iwqg");

    // --- prices database (code 16) ----------------------------------------
    DataSet *Currency = Make("Currency");
    DataSet *Margins = Make("Margins");
    DataSet *MatPrices = Make("MatPrices");
    DataSet *MatPricesCopy = Make("MatPricesCopy");

    // --- orders database (code 4) -----------------------------------------
    DataSet *Users = Make("Users");

    // --- in memory ---------------------------------------------------------
    // The installation's clients from ClientsConfigDoc; Tag 1 once changed.
    DataSet *BaseClients = Make("BaseClients");
    DataSet *TIDS = Make("TIDS");

    // --- objects and prices --------------------------------------------------
    // Deletes the object ID from the parent PID unless it is content of
    // another object, a calculation object of a catalogue record or a system
    // object (each refused with a warning unless DeleteAll). Links and object
    // go in one catalogue transaction, the price row after them. 1 when
    // deleted, 0 otherwise; a delete the database refuses raises
    // (EUpdateRefused) with the links kept. The user's Ignore on a warning clears
    // ShowWarnings, which keeps later warnings of the same run silent.
    int DeleteGood(int ID, int PID, bool &ShowWarnings, bool DeleteAll);
    // The object's purchase price q in base units (decoded P_IN divided by
    // the base currency value) and its prices q1..q3 in the three currencies;
    // all 0 for ID 0, closed prices, a missing row or a base value of 0.
    void GetGoodInPrices(int ID, double &q, double &q3, double &q2, double &q1);
    // The decoded value of a stored value, through the price cache; 0 on any error.
    double GetDecodedValue(double f);
    // F2 := the decoded value of F1 when F1 is not null; a negative result -x
    // stands for 1/x (a rate given as a divisor).
    void DecodeField(const Field &F1, Field &F2);
    // Trims the blanks around every wide text of the current record.
    static void ClearSpaces(DataSet &DS);
    // A small code for a text, stable while the module lives.
    int GCID(const QString &S);
    // Brings goods_copy, goods_copy1, goods and Links up to date with what
    // the object editor applied (smart refresh logs "goods" and "links").
    void GoodsSmartRefresh();
    // Refreshes the main data module's data set of that name, when it exists.
    void RefreshDMDataSet(const QString &Name);
    // Moves the table's generator (creating it when missing) up to the
    // table's largest ID on the catalogue or the orders database. A table
    // that is missing or fails is skipped and logged.
    void UpdateGenerator(const QString &TableName);
    void UpdateOGenerator(const QString &TableName);

    // The open-file dialog of the price import ("All files|*.*"): the chosen
    // file, or an empty text. The catalogue editor that creates the module
    // puts its dialog here.
    std::function<QString()> OpenDialog2;

    // Whether the price tables are open.
    bool PricesOpen() const;
    // The configurator's base currency value (its base-rate text evaluated).
    double BaseCurValue() const;
    // The price cache: "1" object prices by ID, "2" decoded values by stored
    // value, "3" region coefficients by ID; a record with "Loaded" false is
    // read again.
    TECXMLParser &PriceCache() { return *FPriceCache; }
    // The text of a main profile's measure field: empty for 0.
    static QString articulsMeasureText(const Field &Sender);

private:
    // dmc.cpp: the components and default handlers.
    DataSet *Make(const char *Name);
    void BindDataSets();
    void BindMemoryDataSets();
    void InstallHandlers();
    void SetDefaultHandlers();
    void BROBeforeOpen(DataSet &DataSet);
    // Opens with persistent fields, then AddFields' calculated and lookup ones.
    void OpenWithFields(DataSet &DataSet, const std::function<void(class DataSet &)> &AddFields);
    void TryOpen(DataSet &DataSet);
    ReconcileAction goodsReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind UpdateKind,
                                        ReconcileRecord &Record);
    void AfterApplyUpdates(DataSet &DataSet);
    ConfiguratorValues Configurator() const;

    // dmc_start.cpp: DataModuleCreate and DataModuleDestroy.
    void DataModuleCreate();
    void DataModuleDestroy();
    void OpenPrices();
    void OpenObjects();
    void OpenLists();
    void UpdateGenerators();
    void FillBaseClients();
    void RepairFolders();
    void MoveGenerator(int CID, const QString &TableName);

    // dmc_prices.cpp
    TXMLItem &CacheRecord(const QString &Section, const QString &Key);
    TXMLItem &GoodPrices(int ID);
    void LoadGoodPrices(TXMLItem &Record, int ID);
    // The position of an object's row in MatPricesCopy; -1 when it has none.
    int PriceRowOf(int ID);
    void MarkGoodPricesNotLoaded(int ID);
    bool WarningAnswered(const QString &Text, bool &ShowWarnings);
    void goodsBeforePost(DataSet &DataSet);
    void goodsCalcFields(DataSet &DataSet);
    void CurrencyAfterEdit(DataSet &DataSet);
    void CurrencyCalcFields(DataSet &DataSet);
    void PricesBeforePost(DataSet &DataSet);
    void MarginsAfterEdit(DataSet &DataSet);
    void MarginsCalcFields(DataSet &DataSet);
    void CheckPriceRowsUnused(const QString &Column, int ID, const QString &Message);
    void MatPricesCopyCalcFields(DataSet &DataSet);
    void AddGoodsFields(DataSet &DataSet);
    void AddCurrencyFields(DataSet &DataSet);
    void AddMarginsFields(DataSet &DataSet);
    void AddMatPricesFields(DataSet &DataSet);
    void AddMatPricesCopyFields(DataSet &DataSet);

    // dmc_delete.cpp
    bool RefusedToDelete(int ID, int PID, const QString &Name, bool &ShowWarnings);
    bool DeleteGoodWithLinks(int ID);

    // dmc_lists.cpp: calculated fields of the lists.
    // The calculated and lookup fields of a list, by the list.
    void AddListFields(DataSet &DataSet);
    void AddRegionFields(DataSet &DataSet);
    void RegionsCalcFields(DataSet &DataSet);
    TXMLItem &RegionCoefficients(int ID, const Field &Data);
    void OrdinalCalcFields(DataSet &DataSet, const char *FieldName, int Offset);
    QString PSN(const QString &IDS) const;
    QString NamesFromIDS(DataSet &DS, const QString &NameField, const QString &Marker, const QString &IDS) const;
    void articulsCalcFields(DataSet &DataSet);
    void komplCalcFields(DataSet &DataSet);
    void LinksBeforePost(DataSet &DataSet);
    void LamTypesBeforePost(DataSet &DataSet);

    // dmc_filters.cpp
    void InstallFilters();
    bool goodsFilterRecord(DataSet &DataSet);
    bool komplFilterRecord(DataSet &DataSet);
    bool PaneTypesFilterRecord(DataSet &DataSet);
    bool articulsFilterRecord(DataSet &DataSet);
    bool ProfSysListFilterRecord(DataSet &DataSet, int ProfSysID);
    bool NamesNoProfSys(const QString &IDS) const;
    void FolderDataChange(DataSet &Folders, DataSet &Items, bool ShowAll);

    std::unique_ptr<TECXMLParser> FPriceCache;
    QStringList FGCIDList;
    // The price rows by object ID: every object posted or shown looks its row up.
    KeyRowIndex FPriceRows{*MatPrices, QStringLiteral("ID")};
    KeyRowIndex FPriceRowsCopy{*MatPricesCopy, QStringLiteral("ID")};
    // The price checks' warnings until the user answers Ignore.
    bool FShowPriceWarnings = true;
    // goods is being edited or inserted (its calculated fields then skip
    // the price cache).
    bool FGoodsEditing = false;
    // Translated captions of the calculated fields.
    QString FMaterialCaption;
    QString FLinkCaption;
};

// The single instance, set and cleared by the catalogue configurator.
extern TDMC *DMC;
