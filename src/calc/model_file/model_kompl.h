#pragma once

#include <QString>

#include <initializer_list>

class TXMLItem;

// The additions (KOMPL) of a model document: records whose fields carry
// only values other than empty and 0, so an absent field reads as 0 and is
// never made by reading.

// The field's number; 0 when the record lacks it.
double KomplValue(const TXMLItem *Record, const QString &Field);
int KomplTip(const TXMLItem *Record);
bool KomplTipIn(const TXMLItem *Record, std::initializer_list<int> Types);

// Drops the region or contour Number (PAR1) from the additions of the given
// types: their records bound to it are deleted and those bound to a higher
// number move down by one.
void DropAdditionsRegion(TXMLItem *Kompl, std::initializer_list<int> Types, int Number);
