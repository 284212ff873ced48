#pragma once

#include "data/dmc/dmc_hooks.h"
#include "catalogue/catalogue_errors.h"

#include <QDialog>
#include <QHash>

#include <functional>

class BulkWriter;
class CatalogueImportRun;
class CatalogueSheetReader;
class DataSet;
class DataSource;
class DBLookupComboBox;
class QAction;
class QButtonGroup;
class QFormLayout;
class QImage;
class QLabel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class SettingsValues;
class TBRSRV;
class TBvoDBTreeView;
class TProgressF;
class TvDBGrid;

// A dictionary sub-page: its grid and the generic edit, new and delete
// buttons over one data source.
struct DictionaryPage {
    const char *Name;
    const char *Caption;
    int Tag;
    const char *Source;
    const char *Table; // "" for a data set without a table of its own
    const char *Panel; // "" without a detail panel
    const char *Edit;
    const char *New;
    const char *Delete;
};

// The catalogue editor: every catalogue table on its pages, over the
// catalogue data module it creates (DMC; the opener frees the window first,
// then the module). Pages carry their help topic in the property "Tag".
// Every write the window causes is counted, so that the opener knows
// whether the calculation base has to be reloaded.
class TConfigF : public QDialog {
    Q_OBJECT
public:
    TConfigF(TBRSRV &Module, const SettingsValues &Values, QWidget *parent = nullptr);
    ~TConfigF() override;

    QTabWidget *PageControlGlobal = nullptr;
    QTabWidget *PageControl3 = nullptr;    // profile systems
    QTabWidget *PageControlList = nullptr; // dictionaries
    QTabWidget *PageControl4 = nullptr;    // global settings
    QTabWidget *PageControl7 = nullptr;    // paperless production
    QPushButton *BtnApply = nullptr;
    TBvoDBTreeView *BvoDBTreeView1 = nullptr;
    TBvoDBTreeView *BvoDBTreeView2 = nullptr;
    TvDBGrid *VDBGrid1 = nullptr;
    TvDBGrid *VDBGridKompl = nullptr;
    QCheckBox *FilterCheckBox = nullptr;
    QCheckBox *FilterCheckBoxK = nullptr;
    QLineEdit *FilterEdit = nullptr;
    QLineEdit *FilterEditK = nullptr;
    QLineEdit *EditPanesFilter = nullptr;
    QLineEdit *EditBaseC = nullptr;
    DBLookupComboBox *DBLookupComboBox1 = nullptr; // TIDS.PS_ID
    DBLookupComboBox *DBLookupComboBox4 = nullptr; // TIDS.CT_ID
    DBLookupComboBox *DBLookupComboBox2 = nullptr; // special profiles' system
    DBLookupComboBox *DBLookupComboBox3 = nullptr; // expanders' system
    DBLookupComboBox *DBLCBProfsysPanes = nullptr;
    DBLookupComboBox *DBLookupComboBoxCurrency = nullptr;
    DBLookupComboBox *DBLookupComboBoxMargins = nullptr;
    QComboBox *PriceMethod = nullptr;
    QLineEdit *EditUpdatesURL = nullptr;
    QLineEdit *EditUpdatesPSW = nullptr;
    QLineEdit *UsersEditPSW = nullptr;
    QCheckBox *CBXDisableACU = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    // The session's order colours, for the fill colour of main profiles.
    QMenu *ColorsMenu = nullptr;
    // The organisation whose requisites and logo show.
    QButtonGroup *RadioGroupFirm = nullptr;
    QLabel *ImageLogo = nullptr;
    TProgressF *ProGressFF = nullptr;

    // What the catalogue data module's filters and prices read.
    ConfiguratorValues Values() const;
    // The base currency rate typed in EditBaseC as a formula; raises the
    // evaluator's error when it is none.
    double GetBaseCurValue() const;
    // The data source "ds_..." of a data set, or the action of that name.
    DataSource *Source(const QString &Name) const;
    DataSource *SourceOf(const DataSet *Data) const;
    QAction *Action(const QString &Name) const;

    // Writes caused since the window opened.
    int WriteCount() const { return FWrites; }
    void CountWrite() { ++FWrites; }

    // The help topic of the page in front: the top page's Tag, or the
    // sub-page's for the pages that hold sub-pages.
    int HelpTopic() const;
    void ShowHelpByID(int ID);
    // Hides the page's tab and disables it.
    void DisableTab(QWidget *Page);
    // Shows only the dictionaries' user accounts, for the orders window.
    void KeepUserAccountsOnly();

    // Record commands by kind (the key of ConfigSlots::RecordEditors).
    void EditRecordOfKind(const QString &Kind);
    void AddRecordOfKind(const QString &Kind);
    void CopyRecordOfKind(const QString &Kind);
    void DeleteRecordOfKind(const QString &Kind);
    // A copy of the current decor in the generic record editor.
    void CopyDecor();
    // Categories of objects (Goods true) and of additions.
    void AddCategory(bool Goods, bool UnderCurrent);
    void DeleteGoodCat();
    void DeleteKomplCat();
    void MoveCategory(bool Goods);
    void MoveCategoryToRoot(bool Goods);
    // The generic record operations of the dictionaries.
    void EditRecord(DataSource &Source, const QString &Table, int Topic, const QString &Panel);
    void AddRecord(DataSource &Source, const QString &Table, int Topic, const QString &Panel);
    void DeleteRecord(DataSource &Source);
    // The generic record editor on the current record of the source, with
    // the detail panel of that name (none when empty); it posts and applies
    // on OK, the caller cancels whatever was not saved.
    void MakeEditRecord(DataSource &Source, const QString &Table, int Topic, const QString &Panel);

    void BtnApplyClick();
    // Loads the dealer client list from the dealer update server into
    // BaseClients; a failure leaves the list as it was.
    void Button3Click();
    // The order numerator: shows its value; sets a new one after asking.
    void ShowOrderNumerator();
    void Button1Click();
    // The current main profile's fill colour := the colour ID, stored at once.
    void ColorMenuAClick(int ID);
    // Shows the requisites and logo of organisation Index (0 the first); a
    // missing or damaged logo leaves the picture shown.
    void RadioGroupFirmClick(int Index);
    // A double click on a logo: the right button asks to clear it (the
    // program's own picture takes its place), the left one loads a picture
    // file; a file that is no picture keeps the logo shown.
    void ImageLogoMouseDown(QLabel *Logo, Qt::MouseButton Button);
    // With Shift held: the profile and fittings systems of every client
    // catalogue under the clients folder, in the generic picker.
    void Memo1Click();
    // Runs a command; its failure is shown and the window goes on.
    static void Guarded(const std::function<void()> &Do);
    // Set by every edit of an access password.
    bool PasswordsChanged = false;
    // Asks "Выйти из конфигуратора?"; OK applies and closes.
    void reject() override;

    // config_object_editor.cpp: what the object editor reads of the window.
    // The lamination suffix LP1..LP6 (empty while the setting has no edit).
    QString LaminationSuffix(int Number) const;
    // The condition templates, one a line.
    QStringList ConditionTemplates() const;
    // The object editor on an object (0: a new one), nested or from the list.
    void EditObjectOf(int ID);
    // Warns when a link passes parameters its member does not declare; an
    // empty ChildParams or OwnerParams is read from the catalogue.
    void CheckParams(int ChildID, int OwnerID, const QString &ChildParams, const QString &OwnerParams,
                     const QString &LinkParams, int Unused = 0);
    // The selected objects with their content, expanded, in the XML view.
    void TreeAExecute();

    // config_sheets.cpp: the names of the objects an export or import
    // of a catalogue sheet works on.
    QStringList ObjectNameList;

    // config_object_import.cpp: the sheet imports' frame and the objects.
    // What an import tells the user when it ends: a warning or an information.
    struct SheetImportOutcome {
        QString Message;
        bool Warned = false;
    };
    // The frame of an import from a catalogue sheet: asks for the file
    // (nothing happens on cancel), opens it hidden, refuses a B1 other than
    // Kind with WrongKind, then runs Import over one import run whose writes
    // (objects, categories, links and the Records given) are committed
    // together only when Import returns; shows its outcome. A failure writes
    // nothing. In every case the objects list drops what is pending, shows
    // its filter and controls again and the document closes.
    void RunSheetImport(const QString &Kind, const QString &WrongKind, const QList<DataSet *> &Records,
                        const std::function<SheetImportOutcome(const CatalogueSheetReader &Sheet,
                                                               CatalogueImportRun &Run)> &Import);
    void ImportObjectAExecute();
    // Reads the object block from row kk (0-based) with the window locked
    // and the progress shown; with Shift held asks whether existing objects
    // are updated. a9 gets the imported names; MSG, NFO and NFOL the result.
    // The run's import category must exist; it is current again afterwards.
    void ImportObjectsFromOO(const CatalogueSheetReader &Sheet, int kk, CatalogueImportRun &Run, QStringList &a9,
                             QString &MSG, QString &NFO, QString &NFOL);
    // config_profsys_import.cpp: the systems of a PROFSYS sheet with their
    // profiles and objects, every system and profile as a new record.
    void ImportProfAExecute();

    // config_services.cpp: object maintenance and the database services.
    // Run without a sender (the conversion), the commands ask nothing and
    // show no final message.
    void CopyObjectAExecute();
    void CopyObjectsToBufAExecute();
    void DeleteObjectsGAExecute();
    void RenameObjectAExecute();
    void DeleteDOExecute(bool Sender = true);
    void MakeCHLObjectsAExecute(bool Sender = true);
    void MakeLinksAExecute(bool Sender = true);
    void MakeArticulsAExecute();
    void TestGParamsAExecute();
    void Convert31AExecute(bool Sender = true);
    bool MergeObject(const QString &N1, const QString &N2, const QString &U = QString());
    bool RenameObject(const QString &N1, const QString &N2);
    void MergeOrRename(const QString &N1, const QString &N2, const QString &U = QString());
    void ClearBaseAExecute();
    void ClearFormsAExecute();
    void ClearScriptsAExecute();
    void ClearOptHistoryAExecute();
    void CompactFormsAExecute();
    void CompactScriptsAExecute();
    void LoadRep(int ID, const QString &FileName);
    void LoadScript(int ID, const QString &FileName);
    void IncObnVerAExecute();
    void SetMinverAExecute();
    void SetObnMinVer();
    void MakeBackUpAExecute();
    void SaveStandartReportAExecute();
    void SaveInternalReportAExecute();

    // config_fill_menus.cpp: the fill menus write one field into every
    // selected row of their grid; F3 repeats the last item of the objects
    // menu.
    QMenu *FillMenu = nullptr;         // objects
    QMenu *FillMenuKompl = nullptr;    // additions
    QMenu *FillMenuPanes = nullptr;    // glass units
    QMenu *FillMenuLamTypes = nullptr; // lamination types
    QAction *LastMenuItem = nullptr;
    DataSet *FillTargetDataSet = nullptr;
    TvDBGrid *FillTargetGrid = nullptr;
    void FillMenuPopup();
    void FillMenuKomplPopup();
    void FillMenuPanesPopup();
    void FillMenuLamTypesPopup();
    // Takes every shortcut of the window's menus away and gives F3 to Item.
    void ClearAndSetShortCut(QAction *Item);
    void ClickLastMenuItemAExecute();
    void SelectAll(DataSet &Data, TvDBGrid &Grid);
    // The bulk writers on the selected rows of the fill target.
    void SetGoodValue(const QString &Field, const QString &Value, const std::function<void(DataSet &)> &PerRow = {});
    void AddGoodValue(const QString &Field, const QString &Value);
    void EnterAndSetGoodValue(const QString &Field);
    void EnterAndAddGoodValue(const QString &Field);
    void EnterAndSetMultiGoodValue(int Lines, const QString &Field);
    void N79Click();
    void FillDetailsAExecute();
    void ID1Click();
    void Panel22DblClick();
    void RMI6Click(int Tag);
    void CheckDAExecute();
    void CopyKUParamsToBuf(DataSet &Params, TvDBGrid &Grid);
    void PasteKUParamsFromBuf(DataSet &Params);

    // config_pricing.cpp: currencies, margins and price sources of the
    // selected objects, and the recalculation of every object.
    void SetCurrAExecute();
    void SetMarginAExecute();
    void SetCurrIDExAExecute();
    void SetPriceIDAExecute();
    void SetPriceidExAExecute();
    void ClearPriceIDAExecute();
    void RecalcGoodsAExecute();

    // config_fittings_grid.cpp: the fittings price grid; its page is shown
    // by the opener, which then runs CreateFS again.
    void CreateFS();
    void FBtnClick(QPushButton *Button);
    void UpdateFBtn(const QString &Prefix);
    void SaveFS();
    bool FittingsGridShown() const;
    // Shows the grid's page when the catalogue keeps a grid (an object named
    // like its first width limit, "w11") and builds it again.
    void ShowFittingsGridIfStored();
    QLineEdit *LabeledEdit2 = nullptr; // the fittings system the grid prices
    // config_price_import.cpp: purchase prices from a supplier's spreadsheet;
    // with Shift held also currencies and margins from its formulas.
    void ImportPricesFromXLSAExecute();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // config_pages.cpp
    void BuildPages();
    QWidget *AddPage(QTabWidget *Pages, const char *Name, const char *Caption, int Tag);
    TvDBGrid *AddGrid(QWidget *Page, const char *Name, DataSet *Data, int SortTag = 0);
    // A page of grid and generic buttons: a tab of Pages, or inside Host.
    QWidget *AddDictionaryPage(QTabWidget *Pages, const DictionaryPage &Page, QWidget *Host = nullptr);
    void BuildDealerPage();
    void BuildColorsMenu(QWidget *Page);
    void BuildFirmControls(QFormLayout &Form);
    void ShowFirm();
    void ShowLogo(const QImage &Logo);
    // "" for the first organisation, else its index.
    QString FirmSuffix() const;
    QString ItemName(const struct SettingControl &Control) const;
    QAction *AddAction(const char *Name, const char *Caption, std::function<void()> Run, bool Available = true);
    void AddButtons(QWidget *Page, const QStringList &Actions);
    // The add, edit, copy and delete buttons of a kind of record.
    void AddKindButtons(QWidget *Page, const QString &Kind);
    DBLookupComboBox *AddSystemBox(QWidget *Page, const char *Name, class QHBoxLayout *Row);
    void BuildSettingsControls();
    // config_settings.cpp: the settings controls from the settings in force
    // and back (a value that does not convert raises before anything is written).
    void LoadSettings();
    void StoreSettings();
    void BuildGoodsPage();
    void BuildKomplPage();
    void BuildProfilePages();
    void BuildDictionaryPages();
    void BuildSettingsPages();
    void BuildUserReportsPage();
    void BuildServicePage();
    void ApplySortOrders();
    // config_records.cpp
    void AddKindActions();
    // Appends a record with a new ID from the table's generator.
    void AppendWithID(DataSet &Data, const QString &Table);
    // Appends a copy of the current record, read whole from its table, with
    // a new ID; false when the record is no longer there.
    bool AppendCopy(DataSet &Data, const QString &Table);
    // The kind's editor on the record in hand; the record is cancelled after.
    void OpenKindEditor(const QString &Kind, DataSet &Data);
    // Deletes the current record and applies at once; a refusal restores it.
    void DeleteAndApply(DataSet &Data);
    void DeleteCategory(bool Goods);
    void SetParent(DataSet &Folders, int Parent);
    static void RebuildTree(TBvoDBTreeView *Tree);
    // config_sheets.cpp
    void AddSheetActions();
    // config_services.cpp
    void AddServiceActions();
    void BuildServiceButtons(QWidget *Service);
    struct ServiceLog ServiceLogOf() const;
    // Brings the window's objects, links and folders up to date with what a
    // service wrote.
    void RefreshAfterService();
    // config_f.cpp
    void InstallHooks();
    static void RemoveHooks();
    void CountWritesOf(DataSet &Data);
    void RefilterGoods();
    void RefilterKompl();
    void RefilterList(DataSet *Data);

    // config_fill_menus.cpp
    void BuildFillMenus();
    void SetFillTarget(DataSet *Data, TvDBGrid *Grid);
    QList<int> SelectedIDs(DataSet &Data, TvDBGrid &Grid) const;
    // The frame of the bulk writers over the fill target's selected rows:
    // controls locked, progress shown, the rows given by ID to Run, and
    // afterwards the handlers back, the list refreshed and its selection
    // restored (also after a failure). Done reports the end.
    void RunBulk(const std::function<void(BulkWriter &Writer, const QList<int> &IDs)> &Run, bool Done = true,
                 DataSet *Data = nullptr, TvDBGrid *Grid = nullptr);
    // config_pricing.cpp
    void AddPricingActions();
    // Currency (List Currency, Column "C_ID") or margin of the selected objects.
    void SetPriceColumnOf(DataSet &List, const QString &Column, const QString &Caption);
    // config_fittings_grid.cpp
    void BuildFittingsGrid(QWidget *Page);
    QHash<QString, DataSource *> FSources;
    QHash<QString, QAction *> FActions;
    QWidget *PanelCurr = nullptr;
    int FWrites = 0;
    int FFirm = 0;
    bool FApplying = false;
};

extern TConfigF *ConfigF;
