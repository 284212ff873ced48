#pragma once

#include <QList>
#include <QString>

#include <functional>

class DataSet;
class TLineModel;
class TXMLItem;

// The calls of the main data module into the layers above it. The working
// session installs them before it creates the module (TDM::Hooks()); a hook
// left unset does nothing.
struct DMHooks {
    // The login window's progress bar, set during the start (10 to 80); the
    // hook lets the message loop run.
    std::function<void(int Position)> Gauge;

    // The progress window of a calculation-base refresh: shown with its
    // caption, moved on, and closed (also after a failure).
    std::function<void(const QString &Caption)> ShowProgress;
    std::function<void(int Position)> SetProgress;
    std::function<void()> CloseProgress;

    // The calculation data module: reopens a catalogue data set for its
    // table with the columns the calculation needs (OptReOpenDS). Unset, the
    // data set reopens on its provider's plain query.
    std::function<void(DataSet &Data, const QString &TableName)> ReopenCalcDataSet;
    // Runs the calculation data module's destroy and create handlers.
    std::function<void()> RecreateCalcModule;

    // The calculation panel of a construction, freed and created again.
    std::function<void()> RecreateCalcPanel;
    // The position of the panel's construction-type selector (ComboBoxCTypes);
    // unset, no position is chosen (-1).
    std::function<int()> ConstrTypesIndex;

    // The model-selection window's update labels (main.SetObnLabels).
    std::function<void()> SetObnLabels;

    // The orders window: rebuild its status menus (RefreshOOVData); update
    // its update labels and its six report slots after a refresh.
    std::function<void()> RebuildStatusMenus;
    std::function<void()> UpdateObnLabels;

    // The orders window recomputes its totals labels.
    std::function<void()> RecalcOffersTotals;
    // The orders window's grids: whether the orders grid works in grid mode,
    // the bookmarks of the selected rows of the orders and batch grids, the
    // grid's own move to a record (false when it has none), its picker of a
    // dictionary entry (-1 when cancelled), and its sort: cancelled, then
    // ascending by the columns bound to a field.
    std::function<bool()> OffersGridMode;
    std::function<QList<quint64>()> SelectedOfferRows;
    std::function<QList<quint64>()> SelectedPartRows;
    std::function<bool(int ID)> LocateOfferInGrid;
    // The order's row becomes the orders grid's one selected row.
    std::function<void(int ID)> SelectOfferInGrid;
    std::function<bool(int ID)> LocatePartInGrid;
    std::function<int(DataSet &Dictionary)> PickDictionaryEntry;
    std::function<void()> CancelOffersSort;
    std::function<void(const QString &FieldName)> SortOffersByField;
    // The orders window reloads its orders (its calendar action) and
    // refreshes the items of its batch grid.
    std::function<void()> ReloadOffers;
    std::function<void()> RefreshBatchGrid;
    // The result lists of the orders window's request export, while it builds
    // one: entry of list (1 to 5) of group (1 to 8); unset, none.
    std::function<QString(int Group, int List, int Entry)> ExtOfferResultLists;

    // The production window's selectors (workshop, offcut stock, history
    // workshop): their key values; unset while the window does not exist.
    std::function<int()> WorkshopSelector;
    std::function<int()> StockSelector;
    std::function<int()> HistoryWorkshopSelector;

    // The line model of the current construction; nullptr while there is none.
    std::function<const TLineModel *()> CurrentLineModel;
    // The designer mode of the current construction (ModelTip; 7 the
    // graphic editor) and the calculation's result document (CalcXML).
    std::function<int()> ModelTip;
    std::function<TXMLItem *()> CalcXML;
    // The calculation data module's object cache: the item of a catalogue
    // object by its cache index; nullptr when it has none.
    std::function<TXMLItem *(int CacheIndex)> CalcObjectCacheItem;
    // The pricing panel's discount percentage of a discount code (0 to 11).
    std::function<double(int Code)> DiscountPercent;

    // The pricing panel: its selectors' positions (-1: none chosen), the
    // glass unit's name, the check box "{Несколько типов конструкций в
    // изделии}", the admitted element types of its articles filter, its
    // article caption, and its calculated-state flags that CalcChange clears.
    std::function<int()> LaminationIndex;
    std::function<int()> GlassUnitIndex;
    std::function<QString()> GlassUnitText;
    std::function<int()> GasketIndex;
    std::function<bool()> SeveralConstrTypes;
    std::function<bool(int Tip)> ElementTypeAdmitted;
    std::function<void(const QString &Caption)> ShowArticleCaption;
    std::function<void()> ClearCalculatedState;
    // The pricing panel's construction type, gasket type and lamination
    // (its LamTypes ID, 0 for white) that the catalogue filters compare
    // with; unset, 0.
    std::function<int()> ConstrTypeID;
    std::function<int()> UTypeID;
    std::function<int()> ColorID;
    // The accessory dialogs' change and last-accessory operations.
    std::function<void()> AccessoryChangeKompl;
    std::function<void()> AccessoryLastKompl;
    // The model loader: true while it runs (the designer and the panel work
    // inside it). The overall width ("XG") of the current construction, which
    // the loader takes from the model it loads and each calculation from its
    // product (0 before either).
    std::function<bool()> ModelLoadActive;
    std::function<double()> LastModelXG;

    // The application ends after a start that failed.
    std::function<void()> Terminate;
};
