#pragma once

#include <QString>

struct MaterialList;

// The product's own formula variables and the root calculation objects the
// calculation hands to the material-list walk, stage by stage. Everything
// works on the calculation state (Calc()) and what it is bound to: the
// current records of the data sets, the panel and the product model.

// Appends a global variable without looking for one of the same name.
void AppendGlobalVariable(const QString &Name, const QString &Value);

// Empties the global variables and appends the product's variables in their
// fixed order, from the current records, the panel and the model; raises
// ShapeCoef for a non-rectangular or arched glass contour and sets
// ProductNoPane from the pane type.
void SetProductVariables();

// Rebuilds the Params item of CalcXML: one child per global variable with
// Value, the number before the first "/" of its value, and ValueI, the
// number after it (Value again without "/"). A value that is not a number
// raises EConvertError.
void StoreParamsInCalcXML();

// The roots of the calculation state (CalcRootNames with their slots) walked
// into List; without the calculation data module (DMr) EDatabaseError.
void WalkCalcRoots(MaterialList &List);

// The root walks. Each starts from slot 0 with the root names emptied.

// "Наценки" per construction (at least one) into ProductList, which each
// walk empties first; the construction's margin coefficient becomes 1 plus
// qty x znach of the rows.
void WalkMarginObjects();
// With the construction type's ChangePaneSizes 1: the construction objects of
// every construction, one walk into PaneSizeConstrList (emptied first);
// otherwise nothing.
void WalkPaneSizeObjects();
// The profile rows of ProfileRowsDoc grouped by frame (NOR, in order of
// first appearance), one walk per frame into ProductList.
void WalkFrameProfileObjects();
// The checked order options and offer options, one walk into ProductList. An
// offer option without a check box on the panel counts as unchecked.
void WalkOptionObjects();
// The glass-unit objects of every drawing pane, one walk per pane into
// ProductList.
void WalkGlassUnitObjects();
// The construction objects of construction n (1-based) with its weight into
// ProductList, then the same slots, renamed "_Монтаж" and given discount
// group 3, into InstallationList. The stock search is the caller's.
void WalkConstructionObjects(int n);
// "ОконныеЕдиницы" of every construction into WindowUnitList, emptied first.
// Whatever it raises passes on; the caller's guard decides.
void WalkWindowUnitObjects();
