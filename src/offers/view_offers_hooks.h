#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QWidget;
class TCtrl;
class TECXMLParser;

// The window options that the model-selection window keeps per client and
// the orders window applies at creation and hands back when it goes.
struct ViewOffersOptions {
    int ColCountInOffers = 3;
    int CurrView = 0;
    int DNoForm = 0;
    int DPartNo = 0;
    int ViewByReady = 0;
    int ShowGWarnings = 0;
    int StartFromCurrent = 0;
    int ShowPDays = 0;
    int ViewQTY = 0;
};

// One update-state label of the model-selection window.
struct ObnLabelText {
    QString Text;
    QFont Font;
};

// What the orders window asks of the session and of the windows above it.
// The working session fills the slots; a slot left empty does nothing (or
// answers the empty value named beside it).
struct ViewOffersHooks {
    // Started by automation: no grid layouts are restored or written.
    std::function<bool()> StartedByAutomation;
    // The login window's server name and base number for the caption.
    std::function<QString()> ServerName;
    std::function<QString()> BaseNumber;
    // The session's currency sign (empty: none).
    std::function<QString()> CurrencySign;
    // The command line's "GetSupport" value (empty: none).
    std::function<QString()> GetSupportValue;

    // The model-selection window: its per-client options, read and handed
    // back; its option saving and loading around a stored position; its
    // update labels (Label2, Label3, Label11).
    std::function<ViewOffersOptions()> LoadOptions;
    std::function<void(const ViewOffersOptions &Options)> StoreOptions;
    std::function<void()> SaveMainOptions;
    std::function<void()> LoadMainOptions;
    std::function<ObnLabelText(int Label)> ObnLabel;
    // Shows the model-selection window modally; true on OK.
    std::function<bool()> ChooseModel;
    // Starts a new construction on the chosen model (none: the designer
    // opens on an empty one) and saves it into the target order.
    std::function<void()> LoadModelFromXML;
    // Opens a model document (a model file dropped or chosen among offer
    // files) in the designer as a new construction of the current order.
    std::function<void(TECXMLParser &Model)> LoadModelDocument;

    // The session form's clients panel that hosts the clients picker
    // (nullptr: the picker stands alone).
    std::function<QWidget *()> ClientsPanel;
    // The session form's price group boxes, hidden when prices are barred.
    std::function<void()> HidePriceGroups;
    // The notices' daily mark: true when the mark for today was not there
    // yet (and is set now).
    std::function<bool()> MarkNoticesToday;
    // The picture of an empty notice (null: the window draws its own).
    std::function<QImage()> EmptyNoticePicture;

    // The accounts page of the catalogue form, shown modally with its check
    // box "disable access control" and its password edit, which it may change.
    std::function<void(bool &DisableACU, QString &Password)> ShowUsersAccounts;
    // The order server's control panel, the real-waste form of an order.
    std::function<void()> ShowServerPanel;
    std::function<void()> ShowRealWaste;

    // File names for the layout files (empty: cancelled); unset, plain
    // file dialogs ask.
    std::function<QString(const QString &Filter, const QString &Title)> GetFileNameForSave;
    std::function<QString(const QString &Filter, const QString &Title)> GetFileNameForOpen;

    // The offer file loading: the exchange-file reader over a list of file
    // names (LoadOfferAExecute with no sender), and one file's load, true
    // when it loaded.
    std::function<void(const QStringList &FileNames)> LoadOfferFiles;
    std::function<bool(const QString &FileName)> LoadOfferFromXMLFile;

    // Help topic of a page (F1).
    std::function<void(int Topic)> ShowHelpTopic;

    // The login window's update window (none: nothing).
    std::function<void()> ShowUpdates;

    // --- order and position commands
    // The session's loader opens the position the constructions data set
    // stands on (Tmain.LoadConstructionFromBase) in the modes of Recalc()
    // that the command set; a damaged stored position raises its error.
    std::function<void(bool RefreshConstr)> LoadConstructionFromBase;

    // --- statuses, batches and selections
    // The sort-filter text of the session's options, read and kept.
    std::function<QString()> SortFilterText;
    std::function<void(const QString &Text)> SetSortFilterText;

    // --- new orders, clients and payments
    // The user's default margins of price groups 1 to 9 (none: zeroes).
    std::function<std::array<double, 9>()> DefaultGroupMargins;
    // The session form's cut-job panel that hosts the cut jobs picker
    // (nullptr: the picker stands alone).
    std::function<QWidget *()> CutsPanel;
    // Runs the reports of the stored cut jobs JobIDs (CUTS.ID) again: the
    // ticked reports ReportIDs in their order, the standard set when none is
    // ticked; JobDone after each job, also after its error (unset: the job
    // list cannot run reports).
    std::function<void(const QList<int> &JobIDs, const QList<int> &ReportIDs, const std::function<void()> &JobDone)>
        RunCutJobReports;

    // --- pane lists, cutting, fittings totals and combined data
    // The report host fills DDATA with the current construction's material
    // lines of the fittings group, merged.
    std::function<void()> LoadFittingsIntoDDATA;
    // The report host forgets its stored calculation.
    std::function<void()> ResetReportCalculation;
    // The report host's list of profile systems (nullptr: none).
    std::function<QStringList *()> ReportProfileSystems;
    // The remnant stock window, shown modally.
    std::function<void()> ShowRemnantStock;
    // The barcode station, opened as a window of its own.
    std::function<void()> ShowBarcodeStation;
    // The production batch window on the selected orders, shown modally (a
    // refused right or a missing catalogue record raises before it shows).
    std::function<void()> ShowBatchWindow;
    // The glass description of the current construction.
    std::function<QString()> PaneDescription;

    // --- reports
    // The report host prints standard report NO of a report action or button
    // (marked as the current standard report while it runs).
    std::function<void(int NO)> StandardReport;

    // --- recalculation of orders and the bulk change of their parameters
    // Setting the user's default group margins ("GI", read through
    // DefaultGroupMargins) also hands them to the calculation; the default
    // discounts ("GR") of groups 1 to 9 (at 0 to 8).
    std::function<void(const std::array<double, 9> &Margins)> SetDefaultMargins;
    std::function<std::array<double, 9>()> DefaultDiscounts;
    // The bulk change of parameters keeps panels beside the session's own:
    // KeepCalcPanel hands the session's current panel window over to the
    // caller (who frees it) and makes a fresh one current; LendCalcPanel
    // makes a kept one current until the next call (nullptr: a fresh one).
    std::function<TCtrl *()> KeepCalcPanel;
    std::function<void(TCtrl *Panel)> LendCalcPanel;
};

ViewOffersHooks &OffersHooks();
