#pragma once

#include <QString>

class CalcPanel;
class ModelDesigner;

// Tmain.LoadConstructionFromBase: the construction the constructions data set
// stands on (filtered to the current order) is checked, its MODEL read into
// Recalc()'s stream and document, loaded into the panel and the designer,
// recalculated in the caller's modes of Recalc() and closed by the panel's
// close step. RefreshConstr first applies the data set's pending changes and
// refreshes it. While it runs Recalc().LoadingConstructionFromBase and
// Calc().StoredRecalculation are set; on return the data set stands on the
// loaded construction again. A failed check, a MODEL that is no model
// document or a refused load raises; whichever way it ends, the modes and
// requests that last one load are cleared (ClearNewCalc).
void LoadConstructionFromBase(CalcPanel &Panel, ModelDesigner &Designer, bool RefreshConstr);

// Tmain.ReCalcFromRS1: Recalc().CurrModelStream, zlib or plain, into
// CurrModelDoc and the panel; the document's CRC is emptied when the current
// construction's UnCheckCRC is 1.
void ReCalcFromRS1(CalcPanel &Panel, ModelDesigner &Designer);

// The model file command once the user has chosen Path: the file, zlib or
// plain, into CurrModelDoc with its CRC emptied (the model then belongs to no
// order), and into the panel. A file that cannot be read, or one larger than
// a model document may be, raises EFileError.
void LoadModelFile(CalcPanel &Panel, ModelDesigner &Designer, const QString &Path);
