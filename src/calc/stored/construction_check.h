#pragma once

// Checks that the stored data of the current construction (the current row of
// the constructions data set under the current order) still agree with the
// database row: the order and construction IDs, the CRC-32 checksums of its
// model, offer, drawing and information blobs and, when CheckOffcuts is true,
// the checksum of the order's offcut list. Raises EMathError (the offcut test:
// Exception) with the translated message of the first test that fails; a
// construction that passed is remembered in the table cache until its order's
// constructions are reloaded, and is not checked again.
void CheckConstructionCRC(bool CheckOffcuts);
