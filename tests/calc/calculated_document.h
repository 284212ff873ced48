#pragma once

#include <QByteArray>

class TXMLItem;

// What one product calculation (Calc()) leaves, in the form of the golden
// files in tests/fixtures/calc/golden.

// The product list, the offer list and the panes as sections CalcSpisok,
// KomPredList and CalcPanes of Root; material rows as children R1, R2, ...,
// rows of quantity 0 (merged away or moved) left out.
void WriteCalculatedLists(TXMLItem *Root);
// Root "Calculated": the calculation document as section CalcXML, its packed
// manufacturing data unpacked, then the lists. In the tree's text form, so
// that it compares with a file read back.
QByteArray CalculatedDocument();
