#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CalcPanel;
class DataSet;
struct MaterialList;
class FbStatement;
class ModelDesigner;
class TECXMLParser;

// The model of the order's reference construction (its last or first one),
// kept per order: the panel's close step replaces it by every model it saves.
TECXMLParser &LastConstructionDoc();

// Tmain.InitNewCalc: the classic model, the graphic designer (seeded with a
// 1000 x 1000 rectangle) and the panel back to a new construction's
// defaults. Act (a new model of the graphic editor) also takes the reference
// construction's selections and activates the designer again.
void InitNewCalc(CalcPanel &Panel, ModelDesigner &Designer, bool Act);

// Tmain.LoadLastConstrParams: the configuration, main-profile and price
// sections of the reference construction where the user's filling switches
// allow; nothing with LCP/Mode 2 or in an order without constructions.
void LoadLastConstrParams(CalcPanel &Panel);
// The MODEL blob of the order's first (First) or last construction; empty
// when the order has none.
QByteArray ReferenceModelBlob(FbStatement &Query, int OrderID, bool First);

// Tmain.GetPaneDSC: the names of the panes of the openings (type 1 first,
// then types 2..4), each once, joined by " / "; "-" when there are none.
QString GetPaneDSC();

// The current (edited) addition row takes the catalogue row's values.
void AddKomplToConstr(DataSet &Row, DataSet &Catalogue);

// Tmain.CalcZSUM: the sum of the numbers of list Index over the positions of
// the first list; a text that is no number adds nothing.
double CalcZSUM(const std::vector<QStringList> &Lists, int Index);

// The classic builder's ID counters of its nodes ("USELS") and lines
// ("POINTS"), the name compared without regard to case: the next ID of that
// table; any other name gives 0. A new construction sets both back to 0.
int NextNodeNumber(const QString &Name);
void ResetNodeNumbers();

// The production material-list buffer of a batch's cut job.
MaterialList &ProductionMatList();
// Tmain.AddSpisok: rows 0..Last of List appended to the production buffer,
// each stamped with the current order and construction IDs.
void AddSpisok(int Last, const MaterialList &List);

// One element of the calculation as the bar parameters keep it.
struct BarRecord {
    QString bid; // element name
    int nor = 0; // frame
    int nos = 0; // sash
    int cq = 0;  // count
};
// Tmain.SaveBarsToBuf: record i from element i of the calculation's element
// registry. More elements than records raise ERangeError.
void SaveBarsToBuf(std::vector<BarRecord> &Bars);
