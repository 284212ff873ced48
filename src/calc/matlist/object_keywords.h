#pragma once

struct MatListWalkContext;

// After the objects of one root are evaluated: opening-resize requests, the
// merge of equal rows written since the walk began, deferred rules, machining
// rows moved to MachiningList and pictures to draw in openings. A deferred
// refusal raises Exception with its text; a keyword value that is no number
// where one is needed raises EConvertError naming the object and the keyword.
void ApplyObjectKeywords(MatListWalkContext &Walk);

// The machining type of a row on a sash of opening code SashCode: the
// types ending in 5 and 6 name the handle side and turn into the ones ending
// in 1 or 3 by the side the sash opens to.
int MirrorMachiningType(int Type, int SashCode);
