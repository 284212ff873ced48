#pragma once

struct MaterialList;

// Adds the material lines of a closed calculation to the orders window's
// buffer: the amount of each line (qty × znach / mat_type, lines without a
// positive amount left out) goes to the last entry of the same profile name,
// or to a new entry copied from the line with that amount as znach and
// mat_type 1. The buffer then lists its entries by id, entries of one id
// in the order they had.
void MergeIntoCalcBuffer(MaterialList &Buffer, const MaterialList &Lines);
