#pragma once

struct matlist;
struct MaterialList;

// The amount of a material line: its pieces times the measure of one.
double LineAmount(const matlist &Line);
// Raises EConvertError naming the goods of the first line of rows 0..Last
// whose amount is not a finite number: nothing is handed on for it.
void CheckLineAmounts(const MaterialList &List);
