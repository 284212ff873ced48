#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class DataSet;
class TXMLItem;

// The formula variables of the product's levels: "*" name "=" value lines
// appended to the variable lists of the walk's slots, and the product's
// global variables. Numbers go through the program's number format; a
// conflict raises EMathError with its translated text, the lists keeping
// what was filled before it.

// Text of a number as variables carry it; Round rounds halves to even first.
QString VariableNumber(double Value);
QString RoundedNumber(double Value);
// One line "*" Name "=" Value.
QString VariableLine(const QString &Name, const QString &Value);

// The value text of a global variable, its name taken without regard to
// case; "" when there is none.
QString GlobalParamValue(const QString &Name);
// Which lamination sides A and B are coloured apart from side code Without:
// "a/b", each 1 when the product is laminated (colour choice 2 or more) and
// the side's code is not Without.
QString LaminatedSideFlags(int Choice, int A, int B, int Without);

// The parameters of a catalogue row's KUParams blob with the given scope:
// (upper-cased name, Value text), in their order. An empty blob has none.
QList<std::pair<QString, QString>> ItemParams(const DataSet &Row, const QList<int> &Scopes);
// Every row of the product's additional items as saved when the
// calculation began (a private copy).
void WalkItemSnapshot(const std::function<void(const DataSet &Row)> &Visit);
// The names of the opening parameters of the additional items (KUParams/PVars
// of the table cache), upper-cased.
QStringList OpeningParamNames();

void SetProductParams(int n);
void AddConstrVariables(int Constr, int Slot);
void AddOpeningVariables(int Pane, QStringList &List);
void AddSashVariables(int Slot, int Sash);
// The profile piece element's variables, appended to the current slot's list.
void AddProfileVariables(TXMLItem *Element);
// The current additional item's (curkompl) local parameters.
void AddLocalParamVariables(QStringList &List);
void CheckItemParamScopes();
void ReadItemParams();
// Slot Destination takes Source's variable lines, quantity and requisites.
void CopyCalcObjectVars(int Source, int Destination);

// A global variable set without regard to the case of its name, made with
// "0" when missing. With Check, a positive Value must equal a stored value
// other than "0" (EMathError naming the variable) and a Value of 0 or less
// never replaces it; without Check the last value wins.
void SetGlobalParamChecked(const QString &Name, bool Check, double Value);
