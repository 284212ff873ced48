#pragma once

class CalcState;
class DataSet;
class OfferMatTable;
class OfferStatsTable;
class TECXMLParser;
struct MaterialList;
struct ModelFileGlobals;
struct WriterSnapshot;

// Filling the writer snapshot of a save, in the order the save calls these,
// while no writer exists. Each raises before the writer is created when the
// construction holds what the writer cannot take: a line whose amount is not
// a finite number, a bar type that is no integer, more panes, accessory rows,
// frames or extra profiles than the snapshot's capacities.

// The position's ID, its discounts R1..R9 from the current record of its
// posted row, and a copy of every material line of the construction.
void StoreCalcRowsForWriter(WriterSnapshot &Snapshot, int ConstructionID, const MaterialList &Lines,
                            DataSet &constructions);
// The offer's group sums.
void StoreGroupSumsForWriter(WriterSnapshot &Snapshot, const OfferStatsTable &Stats);
// Spec buffer Buffer (0..7) from one partial list of the calculation, whose
// frame numbers are renumbered in place first (the calculation's RecalRSPK
// hook). Each copy's tn1 is the type of the bar its first element ID names,
// 0 for a line of no bar. The buffer reads as empty unless it was filled.
void CopySpisokToSaveBuffer(WriterSnapshot &Snapshot, int Buffer, MaterialList &Lines, CalcState &Calc);
// The panes with their flags, and the root element panes_images of the save
// record: the rows of the environment's panes_images.
void StorePanesForWriter(WriterSnapshot &Snapshot, CalcState &Calc, TECXMLParser &SaveRecord);
// The accessory lines of the construction (curkompl) followed by the offer's
// glazing-bar and material rows, the frames, and the special profiles and
// extenders of the model with the model scale.
void StoreAccessoriesForWriter(WriterSnapshot &Snapshot, CalcState &Calc, const OfferMatTable &Offer,
                               const ModelFileGlobals &Model);
