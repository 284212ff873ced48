#pragma once

#include <QString>

struct MaterialList;

// The price groups' margins, the weights of material rows, the discount
// check and the engine's refusal, on the calculation state (Calc()) and the
// data it is bound to.

// The margins of price groups 1..9 for the current offer, client, user and
// region: SetGroupMargins, IncGroupMargins and GroupMargins from
// BaseGroupMargins, and ClientTypeID; also the groups' names. Refuses
// "{Ошибка получения данных региона}!" when a region the client, the user or
// the order server names is missing and the choice matters.
void LoadPriceGroupMargins();

// Weight of the rows of a construction (nor) or of a sash (nos, with the rows
// of the sashes inside it), after the main data module has renumbered them.
double SumFrameMaterialWeight(MaterialList &List, int Nor);
double SumSashRowsWeight(MaterialList &List, int Nos);
// The weight of sash record n (0..1000) from ProductList and GlassList, per product piece.
void SumSashMaterialWeight(int n);

// Adds a message to CalcMessageList for every price group (but 2) whose
// discount typed in the panel would sell below the purchase price. Not in the
// order server. A discount that is not a number raises EConvertError naming
// its field.
void CheckGroupDiscounts();

// Refuses the model with a text already translated: EMathError, which callers
// tell apart from plain refusals.
[[noreturn]] void RaiseCalcError(const QString &Text);
