#pragma once

#include "data/maintenance/connection_settings.h"
#include "data/maintenance/writer_threads.h"
#include "data/results/calc_results_snapshot.h"
#include "data/results/table_switches.h"

#include <QString>

class FbTransaction;
class TBRSRV;
class TXMLItem;

// The background writer of a saved position's detailed results. On a
// connection of its own it deletes the position's old detail rows, marks the
// position (CRCE2 := the save's check number, equal to CRCE1 once written)
// and inserts the new rows from the save record and the snapshot, all in one
// transaction: an error that ends the work rolls everything back, so the old
// rows stay and CRCE2 still differs from CRCE1, and the error becomes the
// writer's Failure. A row error that the tables tolerate is shown to the
// user (the writer waits for the main thread meanwhile) and the row skipped.
//
// The save record: root elements Constructions_ID, Constructions_CRC and the
// sections NVPOS, NPOS, ARC, OC and panes_images, whose items hold the
// fields of their rows as child elements (panes_images: NOP and IMG, the
// picture as hex text). Names ignore case; a missing element reads as empty
// or 0, a text where a number belongs fails its row.
class TSCThread : public BackgroundWriter {
public:
    // The writer reads SaveRecord while it runs: the caller leaves it alone
    // until the writer has been joined. ReportTable is the checked name of
    // the report-value table.
    TSCThread(const ConnectionSettings &Orders, const TXMLItem &SaveRecord, WriterSnapshot Snapshot,
              const TableSwitches &Switches, const QString &ReportTable);

    // The text of the last row error shown.
    QString SCThreadMessage;

protected:
    void run() override;

private:
    void Execute(FbTransaction &Transaction);
    void WriteSaveRecordRows(FbTransaction &Transaction, int PositionID);
    void WriteCalcRows(FbTransaction &Transaction);
    void WriteSpecRows(FbTransaction &Transaction);
    void WriteReportValues(FbTransaction &Transaction);
    void WritePanes(FbTransaction &Transaction);
    void WriteAccessories(FbTransaction &Transaction);
    void WriteFrames(FbTransaction &Transaction);
    void WriteExtraProfiles(FbTransaction &Transaction);
    void WriteMachining(FbTransaction &Transaction, int PositionID);
    // Runs one row of a table that tolerates row errors: a failure is shown
    // with the text Message makes of it (none: ignored) and the row skipped.
    template <class Row, class MessageOf>
    void Tolerated(Row &&Write, MessageOf &&Message);
    void ShowMainMessage();

    ConnectionSettings FOrders;
    const TXMLItem &FSaveRecord;
    WriterSnapshot FSnapshot;
    TableSwitches FSwitches;
    QString FReportTable;
};

// The suffix of the report-value table of the data layer: empty (offersrep)
// until the main window sets "d" (offersrepd). Main thread only.
const QString &OffersRepSuffix();
void SetOffersRepSuffix(const QString &Suffix);

// Makes the writer of a save on the orders connection the module keeps for
// it, held as the save writer (a previous one is waited for first); the
// caller starts it, at once or after its own checks. A save waits with
// JoinWriter(WriterThread::Save) before it refills the save record.
TSCThread &CreateSCThread(TBRSRV &Module, const TXMLItem &SaveRecord, WriterSnapshot Snapshot,
                          const TableSwitches &Switches);
