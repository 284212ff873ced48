#pragma once

#include "data/matlist.h"
#include "platform/errors.h"

#include <QScopedValueRollback>
#include <QString>

class DataSet;
class TXMLItem;

// The sections of the calculation document CalcXML that the engine writes at
// the end of a calculation and a restoring caller reads back instead of
// calculating again (CALCU: the material rows, Panes: the glass panes,
// DrawPrms: the drawing state), and the production cell references of rows,
// cell texts and weld groups with their renumbering.
//
// Cell references pass through three forms: "(" letter n ")" as the stages
// write them (n: the piece within its letter's group), "[" letter k "]" after
// numbering by copies (k: the rank of n once the group is sorted by copy),
// and letter m once expanded (m: k plus the letter's cell offset).

// A stored calculation document that cannot be read back as it stands.
BRELMOX_DECLARE_EXCEPTION(EDamagedCalcDocument, Exception)

// What a restoring caller knows of the stored construction beside its
// calculation document: the product count it was stored with and the
// mounting amount of its commercial offer.
struct StoredCalcFigures {
    int Count = 1;
    double MountingAmount = 0;
};
// Count at the root of the construction document and MT at the root of its
// offer document (none: no mounting). A Count of 0 or less refuses the
// document as damaged, since every stored quantity is divided by it.
StoredCalcFigures ReadStoredCalcFigures(TXMLItem *ConstructionRoot, TXMLItem *OfferRoot);

// CALCU: one child per row 0..N (nothing for N < 0).
void StoreSpecRowsToXML(TXMLItem *Section, int N, const arrayofmatlist &Spisok);
// One row into Item, as a child of CALCU holds it.
void StoreSpecRowToXML(TXMLItem *Item, const matlist &Row);
// Appends one row per child after Last, filled from its calculation object
// through DMr and rescaled from the stored count to ProductQty (a quantity
// that then overflows refuses the document as damaged); rows whose object is
// gone or produces nothing are dropped. Appends the mounting row
// when the offer had a mounting amount and the catalogue a mounting object.
void LoadSpecRowsFromXML(TXMLItem *Section, int &Last, arrayofmatlist &Spisok, const StoredCalcFigures &Stored);

// Panes: one child per active pane 1..PaneCount of CalcPanes.
void StorePanesToXML(TXMLItem *Section);
// Rewrites CalcPanes from index 1, each pane at its stored number with
// inactive gaps between, and sets PaneCount. A pane number outside 1..1000,
// or a quantity that overflows when rescaled, refuses the document as
// damaged.
void LoadPanesFromXML(TXMLItem *Section, const StoredCalcFigures &Stored);

// DrawPrms: the drawing state of the panel and the state, the cell texts,
// the pane captions and the pane contours.
void StoreCalcStateToXML(TXMLItem *Section);
void RestoreCalcStateFromXML(TXMLItem *Section);

// Form 2 to form 3 with the state's cell offsets.
QString ExpandCellRefs(const QString &Text);
// Form 1 to form 2 by CellCounts, cached in CalcCacheXML/ReplCells.
QString ReplaceCellRefsByTable(const QString &Text);
// Sorts the cell groups by copy, renumbers the cid of rows 0..N, the cell
// texts and the weld groups' cells, and orders the weld groups by cell.
void ReplaceCellRefsInCalc(int N, arrayofmatlist &Spisok);
// Expands the same texts (rows only for N >= 0).
void ExpandAllCellRefs(int N, arrayofmatlist &Spisok);

// Rows 0..N that name an individual record get one "{record}" cell per
// piece; rows of the same pid share the first one's list.
void ResolveIndCells(int N, arrayofmatlist &Spisok);
// Numbers the individual cells of a batch's profile list (fields IDS and
// CELLS): each record name counts on across the list, equal IDS share cells.
void FillIndCells(DataSet &Profiles);

// Empties the element registry and ElementProps; with ClearImages also the
// element images (GMGS) of the environment.
void ClearCalcLists(bool ClearImages);

// While it lives, each calculation adds its elements and their images to
// those already listed instead of clearing them first, so a road that
// calculates several constructions for one output (a production batch, a
// station's drawing report) keeps them all. The previous state comes back
// when it ends, so no later calculation inherits it.
class KeptCalcLists {
public:
    KeptCalcLists();

private:
    QScopedValueRollback<bool> FKept;
};
