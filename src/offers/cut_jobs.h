#pragma once

#include "platform/dataset/data_set.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class TDM;
class TECXMLParser;
class TXMLItem;

// The key triple of a stored job document (CUTS.B1), shared by the step that
// writes the jobs and every reader.
constexpr int CutJobStartKey = 0x2D71;
constexpr int CutJobMultKey = 0x5B19;
constexpr int CutJobAddKey = 0x3E8D;

// The key triple a job document is scrambled with.
struct CutJobKeys {
    int Start = CutJobStartKey;
    int Mult = CutJobMultKey;
    int Add = CutJobAddKey;
};

// Unpacks a job document into Document: a stored one (B1) with the default
// keys, one of the report data's history files with theirs. It is read
// within the bounds of XML from outside, so a small block cannot fill the
// memory; a block that does not unpack, or one past them, raises the error
// that the job JobName is not readable.
void LoadCutJobDocument(TECXMLParser &Document, QByteArray Packed, const QString &JobName, const CutJobKeys &Keys = {});
void LoadCutJobDocumentFile(TECXMLParser &Document, const QString &FileName, const QString &JobName,
                            const CutJobKeys &Keys);

// One entry of the cut jobs' report menu: the report's ID and caption.
struct CutReportEntry {
    int ID = 0;
    QString Caption;
};

// The captions of the job list's columns (CUTS), set again at each opening.
void LabelCutJobColumns(DataSet &Jobs);

// The cut jobs of the cutting database (the main data module's CUTS) and
// the moves of their offcuts into and out of the profile remnant stock
// (ostprofiles). Every post and delete is applied to the database at once.
class CutJobs {
public:
    explicit CutJobs(TDM &DM);

    // Deletes the jobs at Rows of CUTS one after another. The data module
    // refuses a job whose offcuts are out of or in the stock; the refusal
    // ends the run and the jobs before it stay deleted.
    void DeleteJobs(const QList<Bookmark> &Rows);

    // For each job at Rows, in that order: the offcuts it produced go in
    // (ProducedDir 1) or out (-1) of the stock, the stock bars it used go out
    // (UsedDir -1) or back (1); a direction already done, here or by
    // another station, is left alone. A job's flags are claimed in the
    // database before its stock moves and stored with them, so its offcuts
    // move once; a refused claim raises before anything moves. A take-out
    // the stock cannot serve is refused before anything of that job
    // changes; the jobs before it stay moved. A job's stock changes are
    // posted first and applied together: when the database refuses one,
    // none of that job's changes stays and its flags stay as they were.
    void MoveCutJobRemnants(const QList<Bookmark> &Rows, int ProducedDir, int UsedDir);

    // Adds QtyDelta pieces (negative: takes them out) of one offcut of
    // Length to the stock; in check mode it only answers whether the move is
    // possible. CellNo gets the storage cell a new row is put into (0 none).
    bool MoveOffcutsToStock(bool CheckOnly, int ProfileID, int Length, int &CellNo, const QString &PartName,
                            const QString &ColorSide, const QString &ColorName, int OptProfile, int WorkshopID,
                            int QtyDelta);

    // The reports a job's reports can run: IDs 39 to 69 and those marked to
    // run after the optimisation, in the list's order.
    QList<CutReportEntry> ReportEntries() const;

private:
    // What the stock takes of a profile's goods record.
    struct ProfileGoods {
        QString Name;
        bool CutByColour = false;   // OptCT
        bool LaminatedAfter = false; // OptLamAfter
        bool SharedRemnants = false; // OptRWMans: remnants of all workshops
        int CellGroup = 0;          // RECNO: cell numbering group, 0 none
    };
    const ProfileGoods &Goods(int ProfileID);
    int FreeCell(int CellGroup, int WorkshopID);
    void MoveJob(int ProducedDir, int UsedDir);
    // Changes the pieces of the current stock row, deleting it when none are
    // left; true when it was deleted (the next row is then current).
    bool ChangeStockQuantity(int QtyDelta);
    // Applies a change of the stock now, unless a job's moves are gathered.
    void ApplyStockChange();
    void ApplyJobMoves(const QString &JobName);

    TDM &FDM;
    QHash<int, ProfileGoods> FGoods;
    bool FGatherMoves = false;
};
