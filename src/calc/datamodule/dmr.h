#pragma once

#include "calc/state/bounded_table.h"
#include "calc/matlist/object_table.h"
#include "calc/datamodule/spisok_store.h"
#include "data/matlist.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/errors.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class DataSet;
class FbStatement;
class TBRSRV;
class TXMLItem;

// The calculation base cannot be reached or lacks a table: the module is not
// usable. The message is the system's text followed by the cause; the
// working session decides what follows.
BRELMOX_DECLARE_EXCEPTION(ECalcBaseUnavailable, EDatabaseError)

// The walk's root inputs by slot 0..2000.
template <typename T>
using RootTable = BoundedTable<T, 0, CalcObjectTable::MaxSlot>;

// The calculation data module (one instance, DMr, the first one the working
// session creates): the calculation catalogue of the catalogue database
// (calculation objects in t_parts, their links in Links), the purchase
// prices, currency rates and margins of the prices database, and the
// catalogue cache of every object by name and by ID, whose elements load an
// object's fields, parameters and links on first use.
//
// CatalogueCache holds "1" (one element per object, named by its ID, with
// ID, Name, Params and RecNo, sorted by Name in case-insensitive order, the
// object read later first among equal names) and "2" (one element per
// object with ID, Name, Index and RecNo, sorted by the ID as text). A loaded
// element of "1" also holds every field of its goods row, its Params split
// into one child each, DefParams, ParamsText, Links, Loaded and
// Loaded_cache_index. ParamsText, ParamsText1 and ParamsText2 hold one line a
// name or value, the lines separated by CR LF.
//
// The code by topic: dmr.cpp (components, creation, upgrades), dmr_cache.cpp
// (the catalogue cache and its lazy loading), dmr_reopen.cpp (OptReOpenDS),
// spisok_store.cpp (material rows and prices), dmr_matlist.cpp (the walk).
class TDMr : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxObjectSlot = 2000;

    // Creates the components on the access module's providers and runs
    // DataModuleCreate; raises ECalcBaseUnavailable when the catalogue
    // cannot be read.
    explicit TDMr(TBRSRV &Module, QObject *owner = nullptr);
    // Runs DataModuleDestroy.
    ~TDMr() override;

    // Opens the catalogue (upgrading its tables while the schema asks for
    // it), the price tables where the prices database has them, and builds
    // the catalogue cache. It may run again after DataModuleDestroy.
    void DataModuleCreate();
    void DataModuleDestroy();

    // --- components --------------------------------------------------------
    DataSet *t_parts;   // goods, by ID
    DataSet *Links;     // links, by G_PID
    DataSet *MatPrices; // prices database
    DataSet *Currency;
    DataSet *Margins;
    DataSet *iwq1; // work data sets
    DataSet *iwq;
    DataSet *iwqc;
    DataSet *iwqb;

    void t_partsBeforeOpen(DataSet &DataSet);
    void LinksBeforeOpen(DataSet &DataSet);
    void MatPricesBeforeOpen(DataSet &DataSet);

    // --- the catalogue cache ------------------------------------------------
    TECXMLParser CatalogueCache;
    // One prepared row per loaded object (its Loaded_cache_index).
    MaterialList TemplateRows;
    // The goods row whose MATGROUP1 is "монтаж"; 0 when none.
    int MountingGoodsID = 0;
    // The device of the goods row with the smallest positive DevPriority
    // among rows with a DevName ("" and 0 when none).
    QString DefaultDevName;
    int DefaultDevPriority = 0;

    // Builds CatalogueCache from t_parts and finds the default device.
    void BuildCatalogueCache();
    // Loads object id into its element of "1": fields, parameters, links and
    // its prepared row. RecNo (1-based, in t_parts) is tried first. An
    // object that is not in t_parts stays unloaded.
    void LoadMatToXML(int id, TXMLItem *Item, int RecNo);
    // The element of "1" of the object of that name (case-insensitive, the
    // first of equal names), loaded; nullptr when there is none.
    TXMLItem *GetCalcItemByName(const QString &Name);
    // The purchase price of the current t_parts row: its stored price,
    // overridden by MatPrices where that has one, -1 when neither has; kept
    // in memory per object until ClearInPrices, never written back.
    double GetInPriceFromTparts();
    void ClearInPrices();

    // Grows a material list by the growth rule to hold row SL; never shrinks.
    static void SetSpisokLength(arrayofmatlist &Spisok, int SL);

    // --- material rows and prices (spisok_store.cpp) --------------------------
    PriceSettings Pricing;
    // Fills row index from the object at GIndex of "1", or with GIndex -1
    // from the object of goods ID id; false when there is none.
    bool StorePartsInSpisokEx(arrayofmatlist &Spisok, int index, int id, int GIndex, bool CRedID);
    void TransPrices(double &Price, double &InPrice, int redid, const QString &Object = QString()) const;
    // Direction codes of the elements of pid and copy numbers of the cells of
    // cid, cached in CalcCacheXML.
    static QString GetPTypes(const QString &pid);
    static QString GetNumConstrs(const QString &cid);
    // Merges rows 0..index of equal prof, vh, znach, a1 and a2 into the first.
    static void GroupSpisok(int &index, arrayofmatlist &Spisok);

    // --- the material-list walk (dmr_matlist.cpp) ----------------------------
    // Walks the roots Names[i] with variable lines Vars[i], quantity QTY[i]
    // and requisites Req[i], appending rows after index. A walk started while
    // one runs is refused: the object table exists once.
    void _GetMatList(arrayofmatlist &Spisok, int &index, const QStringList &Names, const RootTable<QStringList> &Vars,
                     const RootTable<int> &QTY, const RootTable<ttipr> &Req, bool ChkClause, bool OFL);
    // One root prof with a copy of pparams; element 0 of the engine's root
    // tables is overwritten. tip is not used.
    void GetMatList(arrayofmatlist &Spisok, int &index, const QString &prof, QStringList &pparams, int QTY_TY,
                    double a1, double a2, const QString &tip, const QString &vh, bool ChkClause, const QString &pid,
                    const QString &cid, int nor, int nos, int nop, int nok, bool OFL, const QString &pt, int redid);

    // --- reopening data sets ------------------------------------------------
    // Reopens DS with a query over exactly its own data fields of table
    // TName. With ReadOnly its text fields are first sized to the longest
    // stored value (measured on tDS). Names go into SQL only as checked
    // identifiers.
    void OptReOpenDS(DataSet &DS, const QString &TName, FbStatement &tDS, bool ReadOnly);
    void ResetWSSize(DataSet &DS, const QString &TName, FbStatement &tDS, bool ReadOnly);
    QString BuildWMQuery(DataSet &DS, const QString &TName, FbStatement &tDS);
    // OptReOpenDS on the catalogue's work query for a data set of another
    // module; one without fields first takes those of the objects that the
    // calculation reads (t_parts).
    void ReopenForCalculation(DataSet &DS, const QString &TName);

    // --- the walk's object table, slots 0..2000 -----------------------------
    // Slot 0 is the container of the roots, named "-".
    ObjectSlot &ObjectTable(int Slot);
    CalcObjectTable Objects;

private:
    // Moves t_parts to object id, trying RecNo first; false when it is not there.
    bool PositionGoods(int id, int RecNo);
    void LoadLinks(int id, TXMLItem &Item, bool OwnerHasKVO);
    void FillTemplateRow(matlist &Row, double InPrice) const;
    DataSet *NewDataSet(const QString &Name, int Tag, const QString &ProviderName);
    void OpenCatalogue();
    void UpgradeLinks();
    void OpenPriceTables();

    TBRSRV &FModule;
    QHash<int, double> FInPrices;
};

// The single instance, set and cleared by the working session.
extern TDMr *DMr;
