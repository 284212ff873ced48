#pragma once

#include "calc/stages/pane_size.h"
#include "data/matlist.h"
#include "foundation/xml/ecxml_parser.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <vector>

class CurrentDocuments;
class DataSet;
class ScriptEngine;

// The key triple of the history files of the optimisation steps, which the
// production batch window writes and the buffer reads back.
constexpr int OptHistoryStartKey = 0x3E71;
constexpr int OptHistoryMultKey = 0x5C2B;
constexpr int OptHistoryAddKey = 0x1D93;

// The record counts of the report's user data sets after the current
// position was brought into the calculation state.
struct ReportRecordCounts {
    int linii_u1 = 0;     // lines of the classic model
    int stvorki_u1 = 0;   // sashes
    int spisokf_u1 = 0;   // material-list groups + 1
    int constrinf_u1 = 0; // constructions of the product
    int panes_u1 = 0;     // panes of the report pane list
};

// Brings positions into the calculation state for reports over many
// positions (by recalculating them, or quickly from their stored results)
// and collects their results in the main data module's buffer data sets.
class ReportCalcBuffer {
public:
    explicit ReportCalcBuffer(CurrentDocuments &Documents);

    // The glass demand list and every buffer data set emptied.
    void ClearCalcBuffer();
    // The current calculation's results appended to the buffers.
    void AddConstrToCalcBuffer();
    // Every position of the selected orders recalculated into the buffers.
    void AddSelectedConstrToCalcBuffer();
    // The buffers and OPTHistory from the stored optimisation steps.
    void LoadAllOptCalcBuffer();
    // OPTHistory from the stored cut jobs dated From to To (whole days), by
    // date: one entry a job, its document with JobID, JobName and JobDate.
    void LoadCutJobsOfPeriod(const QDate &From, const QDate &To);
    // Forgets the stored calculation (constructions_calculation and its list).
    void GetStoredCalculation();
    // The current position into the calculation state (FastRecalc is not
    // used), and the report's row, sashes, panes and counts refreshed.
    void RecalcCurrConstr(bool DoRecalc, bool FastRecalc, bool ForceRecalc = false);
    // The current position recalculated and saved.
    void RecalcCurrConstrAndSave();
    // The current position restored from its stored results in place of a
    // recalculation; NewQty pieces of its count after SkipQty pieces.
    void RestoreConstrBufferFromXML(int NewQty = 0, int SkipQty = 0, bool SkipDraw = false);
    // r_construction from the position and its documents.
    void RefreshConstrInfo();

    TECXMLParser &OPTHistory() { return FOPTHistory; }
    // The profile systems of the positions a report summed up.
    QStringList &ProfileSystems() { return FProfileSystems; }
    const ReportRecordCounts &RecordCounts() const { return FCounts; }
    // The panes of the position last brought into the calculation state, from 1.
    const std::vector<TPaneSize> &ReportPanes() const { return FReportPanes; }
    // The position's QQ rescaled to the restored quantity.
    int RestoredQQ() const { return FRestoredQQ; }

private:
    // The session's loader on the current position; the report host's
    // request, and with DoRecalc the silent rebuild. A pending calculation
    // error is raised.
    void LoadPosition(bool DoRecalc);
    void RestoreDrawings(int NewQty, int SkipQty, int Count);
    void RebuildSashes();
    void RefreshCounts();

    CurrentDocuments &FDocs;
    TECXMLParser FOPTHistory;
    QStringList FProfileSystems;
    ReportRecordCounts FCounts;
    std::vector<TPaneSize> FReportPanes;
    int FRestoredQQ = 0;
};

// Cuts the comma lists pid, ptypes and numconstrs (after Skip pieces) and
// cid (from the first piece) of rows 0..Last to NewQty pieces out of Count.
void CutRowsToPieces(arrayofmatlist &Rows, int Last, int NewQty, int Skip, int Count);

// The ten texts the offer keeps for its position after the position number
// (its trailer rows 8 to 17), as the report's row prints them in SPOS1 ..
// SPOS10; none when the panel's last offer is not of that position.
constexpr int PositionTextCount = 10;
constexpr int FirstPositionTextRow = 8;
QStringList PositionTexts(int PositionID);

// The sash name of an opening code; empty for a code without one.
QString OpeningName(int Code);

// The buffer data sets that a cut job keeps of its positions, saved when the
// job closes and read back by the job's reports, in their stored order.
QList<DataSet *> SnapshotDataSets();

// The report host's calculation buffer of the session.
ReportCalcBuffer &ReportCalculation();

// The script procedures of the buffer and of the current position's
// documents, with their signature texts.
void RegisterCalcBufferScriptFunctions(ScriptEngine &Engine);
