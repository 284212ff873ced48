#pragma once

#include "calc/state/scoped_mode.h"
#include "calc/stored/calc_buffer.h"
#include "data/matlist.h"
#include "foundation/xml/ecxml_parser.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// What a caller asks of the next load of a stored construction, and what the
// loads of one bulk action share: the stored model being loaded, the caller's
// mode flags with their parameters, the choices a capture pass took and the
// documents of a split. One instance, Recalc(); the model loader's own flags
// (CapturePass among them) are ModelLoad()'s.
struct RecalcSession {
    static constexpr int MaxSplitModels = 1000;

    // The stored model of the construction being loaded, as bytes and
    // parsed; the report host reads them too.
    QByteArray CurrModelStream;
    TECXMLParser CurrModelDoc;

    bool LoadingConstructionFromBase = false;
    int LoadedConstructionID = 0;

    // --- the caller's modes -------------------------------------------------
    bool SilentRecalc = false;
    bool BatchLoad = false; // a batch loads stored constructions one after another
    bool OptionsDialogMode = false;
    bool ArticlesDialogMode = false;
    bool ChangeSizeMode = false;
    int NewWidth = 0; // mm
    int NewHeight = 0;
    bool ChangeGlazingBarMode = false;
    QString NewGlazingBarName;
    bool ConvertDesignerMode = false;
    bool AddOffcutsMode = false;
    bool SplitIntoPositionsMode = false;
    bool UseStoredRatesMode = false;
    bool ReportDataOnly = false;
    // classic profiles: the extender and special-profile runs ask nothing,
    // keeping the choices and following the edges of a changed model.
    bool ProfilesSilentRun = false;
    // An operation needs an error-free calculation: a warning while a stored
    // position is loaded and recalculated stops it.
    bool StrictCalc = false;
    // The recalculation of selected orders: warnings show no box.
    bool QuietWarnings = false;
    // The orders window's position commands: a split position's new parts
    // are calculated and saved as new positions (the change log records them
    // as added); a position's model is replaced by the one chosen in the
    // model-selection window.
    bool NewPositionMode = false;
    bool ChangeModelMode = false;
    // The orders window recalculates the stored positions of orders: the
    // designer's exit adds nothing to an order.
    bool OrderBatchMode = false;
    // The order that new positions go into (CalcOrderID); 0: none.
    int CalcOrderID = 0;

    // --- the session's further flags ----------------------------------------
    bool ConstructionChanged = false;     // the panel's close step asks to save
    bool AddingOffcutsToPosition = false; // the offcut dialog is adding offcuts

    // What other windows ask of the panel's close step for the next load;
    // every load ends with all of them false.
    struct CloseStepRequests {
        bool OfferFile = false;     // the orders window's offer-file actions
        bool ExternalOffer = false; // its external-offer action
        bool CalcExtract = false;   // its pane export, construction calculation and sash view
        bool OfferLoad = false;     // its offer loading and selected-offers recalculation
        // The report host's recalculation and construction adding, the batch
        // option preparation and the change of order parameters.
        bool ReportData = false;
        bool ClassicDesignerEdit = false; // the classic designer's edit flag
    } Requests;

    // --- what a capture pass took ---------------------------------------------
    std::array<double, 9> CapturedDiscounts{};
    std::array<double, 4> CapturedMV{};
    std::array<double, 4> CapturedDV{};
    int CapturedMPRG = 0;
    std::array<bool, 3> CapturedCheckBoxes{};
    QMap<int, QString> CapturedArticles; // by profile type -1..1000

    // The documents of the last split, read back by the orders window.
    std::vector<std::unique_ptr<TECXMLParser>> SplitModels;

    // --- adding to the order and closing the calculation ----------------------
    bool CalcOpen = false;      // a model is in the designer; the close step acts only then
    bool RecalcMode = false;    // MakeRecalc is rebuilding a stored construction
    bool BufferPaste = false;   // positions are pasted from the order buffer
    bool BatchPrepOpen = false; // the profile cutting preparation is open
    bool AddedToOrder = false;  // the open calculation was added by the add command
    QString CalcCloseError;     // the message of the last failed closing
    // The calculation buffer the orders window resets and reads: pieces
    // counted so far, what the last closing added and its quantity, and the
    // material lines merged over the closings that collect them.
    int CalcBufferQty = 0;
    int LastAddedQty = 0;
    int LastQty = 0;
    CalcBuffer CalcBufferList;

    // Back to the state of a new working session.
    void Clear();
};

RecalcSession &Recalc();

// A caller's mode flag of Recalc() for the caller's scope, e.g.
// ScopedRecalcMode silent(&RecalcSession::SilentRecalc); parameters such as
// NewWidth are set beside it.
using ScopedRecalcMode = ScopedMode<RecalcSession, Recalc>;
