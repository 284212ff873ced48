#pragma once

class TXMLItem;

// Marks which straight pieces of a result list are bent together with the
// arched piece they adjoin: a neighbour (same CI, cyclic order) whose join
// with the arc lies within ArcMergeAngle of a right angle. On the arc:
// MergedB/MergedBL/MergedBA for the piece before, MergedA/MergedAL/MergedAA
// for the piece after; on the neighbour Merged with MergedB or MergedA.
// For frames and sashes (Level 1, 2 or 4) the joins of an arc are undone
// when the bent piece would exceed the longest arc that can be made
// (max of ArcMaxLL and user setting 5); the arc keeps its lengths and angles.
// Earlier marks are removed first.
void MarkArcJoins(TXMLItem *List, int Level);

// The nearest piece before (Step -1) or after (Step 1) piece Index of List
// with the same CI, searching cyclically; Index itself when there is none.
int NeighbourInContour(const TXMLItem *List, int Index, int Step);
