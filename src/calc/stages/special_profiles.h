#pragma once

// The special profiles of the product (CalcState::Product): connecting
// profiles on the level-0 lines, the profiles the configuration puts on the
// edges of frame contours (slots S1..S8 of an edge's record) and the
// additional items of type 12. Each gets its length and angles and an entry
// of CalcXML/SProfiles, which is rebuilt every run and sorted by LType and
// Index. The final run also names and registers each as an element and
// writes its profile rows; the preparing run (Final false) leaves
// ElementCounter alone and names every profile by its current value.
// A connecting line levelled by an alignment type with mode 1..4 on a
// profile wider than 2 (levelling stored models no longer use) raises
// Exception asking for the profiles to be levelled again.
void CalcSpecialProfiles(bool Final);

// Brings the type-12 additional items (curkompl) in step with the system's
// special profiles (Config/L0 of the product): each found record updates its
// item through the panel; a missing one is a calculation message when
// Report is set. Type-1 items aligned by a type above 1 are posted again, so
// the data set recomputes them.
void CheckSpecProfiles(bool Report);
