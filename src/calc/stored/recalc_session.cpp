/*
 * Holds the one session object that callers and loads share, created on the first call of
 * Recalc(), and sets it back field by field.
 */
#include "calc/stored/recalc_session.h"

RecalcSession &Recalc()
{
    static RecalcSession session;
    return session;
}

// Every field is reset by hand, so a field added to the struct needs a line here too, or its value
// outlives the session.
void RecalcSession::Clear()
{
    CurrModelStream.clear();
    CurrModelDoc.Clear();
    LoadingConstructionFromBase = false;
    LoadedConstructionID = 0;
    SilentRecalc = false;
    ProfilesSilentRun = false;
    StrictCalc = false;
    QuietWarnings = false;
    NewPositionMode = false;
    ChangeModelMode = false;
    OrderBatchMode = false;
    CalcOrderID = 0;
    BatchLoad = false;
    OptionsDialogMode = false;
    ArticlesDialogMode = false;
    ChangeSizeMode = false;
    NewWidth = 0;
    NewHeight = 0;
    ChangeGlazingBarMode = false;
    NewGlazingBarName.clear();
    ConvertDesignerMode = false;
    AddOffcutsMode = false;
    SplitIntoPositionsMode = false;
    UseStoredRatesMode = false;
    ReportDataOnly = false;
    ConstructionChanged = false;
    AddingOffcutsToPosition = false;
    Requests = {};
    CapturedDiscounts = {};
    CapturedMV = {};
    CapturedDV = {};
    CapturedMPRG = 0;
    CapturedCheckBoxes = {};
    CapturedArticles.clear();
    // The vector owns the split documents, so clearing it destroys them and ends any pointer into
    // them.
    SplitModels.clear();
    CalcOpen = false;
    RecalcMode = false;
    BufferPaste = false;
    BatchPrepOpen = false;
    AddedToOrder = false;
    CalcCloseError.clear();
    CalcBufferQty = 0;
    LastAddedQty = 0;
    LastQty = 0;
    CalcBufferList.Reset();
}
