#pragma once

#include "data/matlist.h"

class CalcObjectTable;
class TDMr;

// What one material-list walk works on: the catalogue, the object table, the
// list it appends to with its last index, the last row before the walk
// (Start) and whether restriction rules apply.
struct MatListWalkContext {
    TDMr &Dmr;
    CalcObjectTable &Objects;
    arrayofmatlist &Spisok;
    int &Index;
    int Start = -1;
    bool ChkClause = true;
};

// Evaluates the object in slot n once, right after the walk set it up: its
// parameter lists, link condition, restriction and warning rules, measures
// and, for an included typed object that is not glued, its material row.
// A refused restriction raises EMathError with the refusal; measure errors
// are reported and raised again.
void EvalCalcObject(MatListWalkContext &Walk, int n);
