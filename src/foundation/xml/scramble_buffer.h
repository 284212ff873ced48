#pragma once

#include <QtGlobal>

// In-place scrambling of stored blocks with a running key driven by a key
// triple (start value, multiplier, addend). Unscrambling with the same triple
// gives the original bytes back; a length of 0 or less changes nothing.
void ScrambleBuffer(char *buffer, qsizetype length, int StartKey, int MultKey, int Key);
void UnscrambleBuffer(char *buffer, qsizetype length, int StartKey, int MultKey, int Key);
