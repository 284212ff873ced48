#pragma once

#include "data/matlist.h"
#include "offers/offer_layouts.h"
#include "offers/offers_filter.h"

#include <QDate>
#include <QDialog>
#include <QIcon>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DBGrid;
class OfferExchange;
class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QToolBar;
class TLoadChart;
class ViewOffersMessages;

// The orders window: the working window of the session. It lists the
// documents of the orders database by kind, the production batches and the
// production load, shows the notices and the message log, and starts the
// commands on orders, positions and batches. Modal; closing it ends the
// session.
class TViewOffersF : public QDialog {
    Q_OBJECT
public:
    explicit TViewOffersF(QWidget *parent = nullptr);
    ~TViewOffersF() override;

    // The window has listed its first page since it showed.
    bool FirstPageListed() const { return FFirstPageListed; }

    // Page indexes of PageControl1.
    enum Page { PTabPage, POTabPage, QTabPage, OTabPage, PrTabPage, PartsTabPage, InfoPage, LogPage, PageCount };

    // --- tabs
    QTabWidget *PageControl1 = nullptr;
    QWidget *PTab = nullptr;
    QWidget *POTab = nullptr;
    QWidget *QTab = nullptr;
    QWidget *OTab = nullptr;
    QWidget *PrTab = nullptr;
    QWidget *PartsTab = nullptr;
    QWidget *TabSheetInfo = nullptr;
    QWidget *TabSheetLog = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *ManTab = nullptr;
    QWidget *ZTab = nullptr;

    // --- the order grid and its filter bar, moved onto the active list tab
    QWidget *PanelOffers = nullptr;
    DBGrid *cxGridOffers = nullptr;
    QWidget *PanelOffersFilter = nullptr;
    QLabel *LabelGlobalOffersFilter = nullptr;
    QWidget *PanelCX1 = nullptr;
    QRadioButton *FRBDoc = nullptr;
    QRadioButton *FRBPart = nullptr;
    QDateEdit *DTOBegin = nullptr;
    QDateEdit *DTOEnd = nullptr;
    QPushButton *BitBtn37 = nullptr;
    QCheckBox *FOwnDocsCBX = nullptr;
    QCheckBox *FGlobalFilterCBX = nullptr;
    QCheckBox *FCommonSettingsCBX = nullptr;
    QWidget *PanelCX3 = nullptr;
    QPushButton *BitBtnApply = nullptr;
    QPushButton *BitBtnFNO = nullptr;
    QWidget *Panel41 = nullptr;
    QWidget *PanelProgress = nullptr;
    QProgressBar *ProgressBarOffers = nullptr;
    // The bottom bar of the list tabs and that of the work queue.
    QWidget *PanelOP = nullptr;
    QWidget *PanelQueue = nullptr;

    // --- production and batches
    QCalendarWidget *MonthCalendar1 = nullptr;
    TLoadChart *ChartMan = nullptr;
    QComboBox *ComboBoxManFilter = nullptr;
    QComboBox *MansComboBox = nullptr;
    QComboBox *ShiftComboBox = nullptr;
    QRadioButton *RadioButton6 = nullptr;  // pieces
    QRadioButton *RadioButton7 = nullptr;  // area
    QRadioButton *RadioButton10 = nullptr; // window units
    QRadioButton *RadioButton8 = nullptr;  // from today
    QRadioButton *RadioButton9 = nullptr;  // from the calendar's date
    QSpinBox *SpinEdit1 = nullptr;         // days of the chart
    QWidget *PanelParts = nullptr;         // the batch panel above the list
    DBGrid *cxGridParts = nullptr;
    QComboBox *ComboBoxParts = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Panel30 = nullptr;

    // --- the position strip and its options
    QListView *DBCtrlGrid1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QRadioButton *FO1 = nullptr;
    QRadioButton *FO2 = nullptr;
    QRadioButton *FO3 = nullptr;
    QPushButton *BitBtnOffer = nullptr;

    // --- tool bar and labels
    QToolBar *PanelTools = nullptr;
    QLabel *Olabel1 = nullptr;
    QLabel *Vlabel1 = nullptr;
    QLabel *VLabel11 = nullptr;
    QLabel *LabelA1 = nullptr;
    QLabel *LabelA2 = nullptr;
    QLabel *LabelFB1 = nullptr;
    QLabel *LabelFB2 = nullptr;
    QTimer *TimerHide = nullptr;
    QTimer *TimerHideW = nullptr;

    // --- message log
    QWidget *PanelLog = nullptr;
    QTextBrowser *LogSmall = nullptr;
    QPushButton *BitBtnLog = nullptr;
    QTextBrowser *LogBig = nullptr;

    // --- notices of the information tab
    QFrame *NoticePanel = nullptr;
    QLabel *NoticePanelCaption = nullptr;
    QScrollArea *ScrollBoxNotice = nullptr;
    QLabel *ImageNotice = nullptr;
    QPushButton *BitBtnNoticePrior = nullptr;
    QPushButton *BitBtnNoticeNext = nullptr;
    QPushButton *BitBtnNoticeHide = nullptr;
    // The five side panels of the information tab.
    QWidget *R1 = nullptr;
    QWidget *r5 = nullptr;
    QWidget *R7 = nullptr;
    QWidget *R8 = nullptr;
    QWidget *RV = nullptr;

    // --- menus
    std::array<QMenu *, 10> S{}; // S1 .. S10 at index 0 .. 9
    QMenu *s11 = nullptr;        // order colours
    QMenu *SParts = nullptr;     // batch statuses, reserves and colours
    QMenu *PR = nullptr;         // reserve marks
    QMenu *ZR = nullptr;         // reserve fills
    QMenu *UListMenu = nullptr;  // universal lists
    QMenu *HelpMenu = nullptr;
    QList<QIcon> ColorsIcns;

    // --- actions of the window
    QAction *RefreshA = nullptr;
    QAction *ApplyFilterA = nullptr;
    QAction *FilterOfferByNoA = nullptr;
    QAction *CancelSort = nullptr;
    QAction *UsersA = nullptr;
    QAction *WmControlA = nullptr;
    std::array<QAction *, 9> NU{}; // NU1 .. NU9
    QAction *ClientsA = nullptr;
    QAction *DriversA = nullptr;
    QAction *AutomobilsA = nullptr;
    QAction *MontA = nullptr;
    QAction *SelectAllA = nullptr;
    QAction *MoveToOffersA = nullptr;
    QAction *ChRedyDateA = nullptr;
    QAction *SetManA = nullptr;
    QAction *LoadOfferA = nullptr;
    QAction *LoadOfferAllA = nullptr;
    QAction *FixCPriceA = nullptr;
    QAction *FixCurrA = nullptr;
    QAction *OstProfilesA = nullptr;
    QAction *DraftPreviewA = nullptr;
    QAction *MoveToManA = nullptr;      // the production batch window on the selected orders
    QAction *OptSelectPartsA = nullptr; // the same for each selected batch, unattended
    QAction *ExportGridToExcelA = nullptr;
    QAction *N10 = nullptr;        // load updates
    QAction *MenuItem14 = nullptr; // catalogue configurator
    QAction *StandartReport_5 = nullptr;
    QAction *StandartReport_6 = nullptr;
    QAction *StandartReport_25 = nullptr;
    // The category actions: SOffersA, SDocumentA, SManufactA, SCalcA,
    // STotalA, SInternalA, SReqA, SExpA, SConstrA, StatusA, ColorsA.
    QAction *SOffersA = nullptr;
    QAction *SDocumentA = nullptr;
    QAction *SManufactA = nullptr;
    QAction *SCalcA = nullptr;
    QAction *STotalA = nullptr;
    QAction *SInternalA = nullptr;
    QAction *SReqA = nullptr;
    QAction *SExpA = nullptr;
    QAction *SConstrA = nullptr;
    QAction *StatusA = nullptr;
    QAction *ColorsA = nullptr;
    // Notices and marks.
    QAction *NoticeA = nullptr;
    // Order and position commands.
    QAction *DeleteA = nullptr;
    QAction *DeleteConstrA = nullptr;
    QAction *EditModelA = nullptr;
    QAction *ChSizeA = nullptr;
    QAction *ChModelA = nullptr;
    QAction *AddToOfferA = nullptr;
    QAction *UngroupConstrA = nullptr;
    QAction *AddRecyclersA = nullptr;
    QAction *MontCostA = nullptr;
    // Recalculation, fitting to a sum, parameters of all positions, splitting.
    QAction *RecalcOfA = nullptr;
    QAction *ReCalcOfByClA = nullptr;
    QAction *RecalcWithOutRedictsA = nullptr;
    QAction *RecalcOfIntA = nullptr;
    QAction *AdaptOfferSumA = nullptr;
    QAction *AllignMarginsToSumA = nullptr;
    QAction *ChOfferParamsA = nullptr;
    QAction *ChProfilesA = nullptr;
    QAction *DevOffersA = nullptr;

    // The standard column-header menus of the two grids.
    QMenu *HeaderMenu(int Grid) const { return Grid == 1 ? StdHeaderMenu1 : StdHeaderMenu2; }

    // The session's own commands in a "{Сервис}" menu of the tool bar.
    void OfferCommands(const QList<QAction *> &Commands);

    // Every action of the window, in the order created.
    const QList<QAction *> &Actions() const { return FActions; }

    // --- state
    std::array<int, 12> TabCurrentOffer{};
    OfferLayoutStreams GridLayoutStreams;
    QString GlobalFilterSQL;
    QString GlobalFilterText;
    QVariantMap GlobalFilterValues;
    QString LastSearchText;

    // --- the list
    void ShowOffers(int i1, int i2);
    void PageControl1Change();
    void PageControl1Changing();
    void ShowGlobalFilterlabel(const QString &GF);
    void RefreshOVData();
    void UpdateObnLabels();
    void CalcOFParams();
    void AfterGetRecordCX();
    QString FormatFilterDate(const QDate &Date) const;
    // The filter controls as the list condition's input.
    OfferListFilter ListFilter(int DocKind) const;

    void RefreshAExecute();
    void ApplyFilterAExecute();
    void FilterOfferByNoAExecute();
    void CancelSortExecute();
    void UsersAExecute();
    void WmControlAExecute();
    void ExportGridToExcelAExecute();
    void SOffersAExecute(QAction *Category);
    // A category button shows only while its menu offers an item.
    void ShowOfferedCategories();

    // --- grid layouts and their header menus
    void ResetSettings1();
    void ResetSettings2();
    void SaveSettings1();
    void SaveSettings2();
    void LoadSettings1();
    void LoadSettings2();
    void CxLocalize();
    // True when the tab had no layout of its own and took the design one.
    bool CxGridRestoreParams();
    void StdHeaderMenuPopup1(QMenu *Menu);
    void StdHeaderMenuPopup2(QMenu *Menu);
    void ZTabShow();

    // --- message log
    void Log(const QString &Text, int Kind);
    void BitBtnLogClick();

    // --- notices and marks
    void ShowNotice(bool SE);
    void ScrollBoxNoticeResize();
    void ImageNoticeClick();
    void NoticePanelCaptionClick();
    void BitBtnNoticeNextClick();
    void BitBtnNoticePriorClick();
    void BitBtnNoticeHideClick();
    void NoticeAExecute();
    void ChColorsClick(QAction *Item);
    void ChColorsClickParts(QAction *Item);
    void PR0Click(QAction *Item);
    void ChartManClickSeries(int ValueIndex);

    // --- order and position commands
    void DeleteAExecute(bool FromUser);
    void DeleteConstrAExecute();
    void EditModelAExecute();
    void ChSizeAExecute();
    void ChModelAExecute();
    void AddToOfferAExecute();
    void UngroupConstrAExecute();
    void AddRecyclersAExecute();
    void MontCostAExecute();
    void LoadParFOf();

    // --- statuses, batches, the production calendar and selections
    QRadioButton *RB_Part = nullptr;
    QRadioButton *RB_Parts = nullptr;
    QRadioButton *RB_Free = nullptr;
    QRadioButton *RB_Query = nullptr;
    QLabel *Panel10 = nullptr;
    QAction *StatusPartA = nullptr;
    QAction *AddToPartA = nullptr;
    QAction *AddToPartsFromOffersA = nullptr;
    QAction *DeletePartA = nullptr;
    QAction *MakeFiltOnSortA = nullptr;
    QAction *SelectOfA = nullptr;
    QAction *SelectOffersByPartsA = nullptr;
    QAction *CheckNewDesignA = nullptr;
    // Lists the orders of the calendar's day or of the batch view; nothing
    // unless the production or batches tab is shown. The list is queried
    // again only when its condition changed.
    void MonthCalendar1Click();
    // Loads the batch list of the chosen level and period.
    void ComboBoxPartsChange();
    void MakeFiltOnSortAExecute();
    void ZR0Click(QAction *Item);
    void UpdatePartsInSelected(int PartID);
    void SelectOfAExecute();
    void SelectOffersByPartsAExecute();
    void CheckNewDesignAExecute();

    // --- new documents, moves, clients, managers and payments
    QAction *NewOfferA = nullptr;
    QAction *NewPartA = nullptr;
    QAction *MoveFromPartA = nullptr;
    QAction *ManagersA = nullptr;
    QAction *MansA = nullptr;
    QAction *MeasuresA = nullptr;
    QAction *ShiftA = nullptr;
    QAction *CurrencyA = nullptr;
    QAction *CutsA = nullptr;
    QAction *ShowPays = nullptr;
    QAction *ChInnersA = nullptr;
    QAction *DeleSelctOA = nullptr;
    QAction *ShowHideIDA = nullptr;
    // The button of the focused cell of the order grid (F2): the client,
    // the address or the payments of the order.
    QAction *CellButtonA = nullptr;
    // A new order of the shown kind; FromUser: the window's own command.
    // Returns its ID (0 when none was made).
    int NewOfferAExecute(bool FromUser);
    void NewPartAExecute();
    void MoveToOffersAExecute();
    void MoveFromPartAExecute();
    void SetManAExecute();
    void cxGridOffersDBTableViewOffersClientNamePropertiesButtonClick();
    void cxGridOffersDBTableViewOffersCUSTOMERADDRPropertiesButtonClick();
    void cxGridOffersDBTableViewOffersPays_SumPropertiesButtonClick();
    void ShowPaysExecute();
    void ChRedyDateAExecute();
    void ChInnersAExecute();
    void DeleSelctOAExecute();
    void ShowHideIDAExecute();
    void CheckBox1Click();
    // A link image of the side panels: the left button opens its hint's
    // address, the right one hides the panels at once.
    void ImageRMouseDown(QWidget *Image, Qt::MouseButton Button);

    // --- pane lists, cutting, fittings totals and combined data
    // (view_offers_f_lists.cpp); the production windows and the report host
    // call the four steps on the order and position the data module stands on.
    QAction *Ost1DimA = nullptr;
    QLabel *Label15 = nullptr; // " {от}:" of the date filter
    QLabel *Label16 = nullptr; // " {до}:"
    bool ExtractProfiles(int MaxIndex, arrayofmatlist &List, int OptProfile, int GroupNo);
    void SaveFurnToCalc();
    void GetCalculationOfConstr();
    void GetRepDataOfConstr();
    void Ost1DimAExecute();
    void OstProfilesAExecute();
    void DraftPreviewAExecute();
    void MoveToManAExecute();
    void OptSelectPartsAExecute();
    void Label15DblClick();
    void Label16DblClick();

    // --- recalculation, fitting to a sum, parameters of all positions, splitting
    void RecalcSelOffers(const QString &CMAKE, bool GCRed, bool GCleearRed);
    void RecalcOfAExecute();
    void ReCalcOfByClAExecute();
    void RecalcWithOutRedictsAExecute();
    void RecalcOfIntAExecute();
    void AdaptOfferSumAExecute();
    void AllignMarginsToSumAExecute();
    void ChOfferParamsAExecute();
    void ChProfilesAExecute();
    void DevOffersAExecute();

    // --- offer exchange files (view_offers_exchange.cpp): the current order
    // written as a file (and into the shared buffers), an exchange file or
    // an older ".bro" file loaded as a new order of the shown kind
    void SaveCurrOfToBXOFile(const QString &FileName);
    // Binds the offer button, whose report the offer's pages come from.
    void SetOfferButtonAction(QAction *Report);
    void LoadOfferFromXMLFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID, bool NewNumber,
                              bool CurrentDate);
    // Gets the ID of each new order of an exchange file's load before
    // anything of it is stored (the order server worker notes it).
    std::function<void(int OrderID)> OrderStoring;
    void LoadOfferFromFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID, bool NewNumber,
                           bool CurrentDate);
    // Archives or deletes a loaded file as the user's options say.
    void ProcOfferFile(const QString &FileName);
    // Load batches: files chosen in the open dialog, every exchange file of
    // the last folder and its sub-folders, or the given (dropped) files;
    // the loaded orders are selected afterwards.
    void LoadOfferAExecute();
    void LoadOfferAllAExecute();
    // The load-all command names the folder it loads from; with none chosen
    // yet (the load command chooses it) it is unavailable.
    void ShowLoadFolder(const QString &Folder);
    void LoadOfferFiles(QStringList Files, bool FromAction);
    void SelectLoadedOffers();
    // Makes the current order the only selected one, which the reports of
    // the selection print, shown or not.
    void SelectOnlyCurrentOffer();
    // The selected orders saved as exchange files, under the chosen name or
    // their numbers.
    QAction *SaveOffersA = nullptr;
    void SaveOffersAExecute();
    // The selected orders mailed through the user's mail program with their
    // exchange files and offers as the letters dialog chooses.
    QAction *SendMAPIA = nullptr;
    void SendMAPIAExecute();
    // --- copying orders, the copy buffer, the import and service commands
    QAction *CopyOfferA = nullptr;
    QAction *CopyOffersA = nullptr;
    QAction *PastveOfferA = nullptr;
    QAction *N190 = nullptr; // import orders of another database
    QAction *N176 = nullptr; // check the saved calculations
    QAction *N187 = nullptr; // merge duplicate clients
    QAction *N1C1 = nullptr; // keep out of the accounting export
    QAction *N29 = nullptr;  // refresh the calculation base
    QAction *N151 = nullptr; // set the installer
    QAction *ChComplOfferA = nullptr;
    void CopyOfferAExecute();
    void CopyOffersAExecute();
    void PastveOfferAExecute();
    void ChComplOfferAExecute();
    void N190Click();
    void N176Click();
    void N187Click();
    void N1C1Click();

    // --- report menus, script reports, exports and requests
    // (view_offers_reports.cpp); they need the report host and stay
    // disabled while none is installed.
    std::array<QAction *, 6> ReportA{}; // Report1A .. Report6A
    QAction *StandartReport_4 = nullptr;
    QAction *StandartReport_9 = nullptr;
    QAction *StandartReport_10 = nullptr;
    QAction *StandartReport_11 = nullptr;
    QAction *StandartReport_21 = nullptr;
    QAction *StandartReport_26 = nullptr;
    QAction *StandartReport_28 = nullptr;
    // Hidden: the calculation panel's drawing button runs them.
    QAction *StandartReport_1 = nullptr;
    QAction *StandartReport_23 = nullptr;
    QAction *ChPaysA = nullptr;
    QAction *StorereadyA = nullptr;
    QAction *OffersToExcelA = nullptr;
    QAction *OffersFromExcel = nullptr;
    QAction *OffersNoToClipboardA = nullptr;
    QAction *CopyPricesToClipA = nullptr;
    QAction *MakePriceXYA = nullptr;
    QAction *GmapPathA = nullptr;
    std::array<QAction *, 3> OfA{}; // Of1A .. Of3A
    QAction *CustomScriptA = nullptr;
    QAction *SpecA1 = nullptr;
    // The six report menus from the settings and the client's lists, and
    // the standard report actions dressed from their templates.
    void UpdateUsermenus();
    // Replaces the items of an earlier build (Tag 1) of MENU by the entries
    // of STR, inserted from position NIndex on (negative: appended).
    void UpdateUserMenu(QMenu *MENU, const QString &STR, int NIndex);
    // Report |Tag| of a report action or menu entry.
    void StandartReportExecute(QAction *Report);
    void ReportAExecute(QAction *Report);
    void ChPaysAExecute();
    void StorereadyAExecute();
    // The calculation of the selected orders to the spreadsheet script: by
    // position with Shift, else as the user groups them.
    void CalcXlAExecute();
    void OffersToExcelAExecute();
    void OffersFromExcelExecute();
    void OffersNoToClipboardAExecute();
    void CopyPricesToClipAExecute();
    void MakePriceXYAExecute();
    void GmapPathAExecute();
    void OfAExecute(int K);
    void CustomScriptAExecute();
    // Also the report host's built-in entry -25.
    Q_INVOKABLE void SpecA1Execute();

    // Esc closes the window as its close box does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Wiring of the log, the notices and the marks, and of the order and
    // position commands, run once at creation.
    void SetupLogAndNotices();
    void SetupOrderCommands();
    void SetupNewDocumentCommands();
    void SetupListActions();
    void SetupBatchActions();
    void SetupRecalcCommands();
    void SetupExchangeCommands();
    OfferExchange WindowExchange();
    void SetupCopyCommands();
    void SetupReportCommands();
    // Enables the commands that need the report host when one is installed.
    void UpdateReportActions();
    // What the log, the warnings, the marks and the commands keep (a child
    // of the window, made by SetupLogAndNotices).
    ViewOffersMessages *FMessages = nullptr;
    // Statuses, batches, the production calendar and selections (run once
    // at creation); what their commands see of the window; the condition
    // the calendar listed last (none: the next click lists again).
    void SetupStatusCommands();
    // The order and batch colour items of s11 and SParts, one a colour row.
    void BuildColourMenus();
    void OnStatusMenu(QAction *Item);
    void OnBatchMenu(QAction *Item);
    // The batch level chosen in ComboBoxParts, handed to the data layer.
    int SyncBatchLevel();
    // The batches of a level within the period, the current one kept; the
    // level the list holds (0: the data module's own list).
    void LoadBatchList(int Level);
    int FBatchListLevel = 0;
    class StatusHost;
    StatusHost *FStatusHost = nullptr;
    std::optional<OfferCondition> FCalendarCondition;

    void FormCreate();
    void FormActivate();
    void FormDestroy();
    QAction *MakeAction(const QString &Name, const QString &Caption, int Tag = 0);
    void CreateComponents();
    QString WindowCaption() const;
    int ActivePage() const;
    void LoadTabSettings(int Page);
    void SaveFilterChecks();
    void SavePeriod();
    // The user's rights on the list's columns and on the commands that show sums.
    void ApplyRights();
    void ProcessShownColumns();
    void RunGetSupport();
    void SetStripColumns(int Count);
    void RestoreBatchPanelHeight();
    void ApplyBatchPanelHeight();
    void BuildReserveMenus();
    void BindPositionStrip();
    void FillWorkshopChoices();
    void StoreDesignLayouts();
    void ShowDefaultOfferColumns();
    // The column-header menu of grid 1 (orders) or 2 (batches).
    void ShowHeaderMenu(int Grid, const QPoint &At);
    void RestoreOffersLayout(const QByteArray &Stream);
    QList<OfferFilterItem> GridFilterItems() const;
    void HideInfoPanels();
    void PlaceOrderGrid(int Page);
    void RefreshClientLists();
    void ConnectDictionaryCommands();
    void InstallDataHooks();
    void RemoveDataHooks();

    QList<QAction *> FActions;
    QMenu *StdHeaderMenu1 = nullptr;
    QMenu *StdHeaderMenu2 = nullptr;
    int FLoadedRows = 0;
    int FStripColumns = 3;
    // The batch panel's stored height until its tab is laid out; -1 after.
    int FPartsPanelHeight = -1;
    int FLeftTab = 0;
    // The page whose content the window shows now (the tab bar may be ahead).
    int FShownPage = -1;
    bool FActivated = false;
    bool FFirstPageListed = false;
    bool FLoadingSettings = false;
};

// The one orders window of the session; nullptr while there is none.
extern TViewOffersF *ViewOffersF;

// The batch date and name that production preparation takes from what the
// orders window shows.
QDate GetPartDate();
QString GetPartName();
