#pragma once

#include "data/results/table_switches.h"

class CalcState;
class DataSet;
class TECXMLParser;

// The save record: what a save hands the background writer of a position's
// detail rows besides the writer snapshot, as one document. It is built from
// the calculation's results before the writer exists and read by the writer
// alone (and the non-standard marks by the main data module at once).

// What the save record is built from besides the calculation state: its
// product list (CalcSpisok, whose lines get their nposno), result document,
// machining operations and the arcs of its drawing (the environment's
// constructions_arc).
struct SaveRecordSources {
    CalcState &Calc;
    DataSet &nvpos;           // the numbered positions of the catalogue
    int ConstructionQty = 1; // identical constructions of the position
    TableSwitches Switches;  // Arcs and Machining enable their sections
};

// Clears the document and writes Constructions_ID, Constructions_CRC, Count,
// NonStandart, NVPOS, NPOS, ARC and OC under its root; a section without
// entries is absent. A line whose amount is not a finite number, or more
// arcs than the writer takes, raise before anything is written.
void BuildConstrSaveRecord(int ConstructionID, int CheckNumber, TECXMLParser &Document,
                           const SaveRecordSources &Sources);
