#pragma once

// Refusals on the model of the product (CalcState::Product) before its
// profiles are calculated. Each raises when the model cannot be calculated.

// Frames that overlap (an edge middle of one inside another) or run
// counter-clockwise raise the calculation error.
void CheckFrameContours();

// Every frame names its construction type when the product may hold several
// types (SeveralTypesAllowed, the panel's box), and none does otherwise;
// raises Exception.
void CheckConstructionTypes(bool SeveralTypesAllowed);

// The result lists of levels 1 and 3 and the opening and glass contours
// agree with the frames and bars they were built from; raises the
// calculation error otherwise.
void CheckElementCounts();

// Every frame edge is at least 2 long; a shorter one means two vertices lie
// on each other and raises the calculation error.
void CheckFrameVertices();
