#pragma once

class TDM;
class TECXMLParser;

// A new position of the order holding Model (its CRC item emptied, so the
// model belongs to no order yet): appended to constructions with a reserved
// ID, its CRCModel the CRC-32 of the stored MODEL, posted and applied. The
// data set then stands on it; its ID.
int AppendModelPosition(TDM &DM, int OrderID, TECXMLParser &Model);

// Has the session's loader open the position the constructions data set
// stands on (unset: nothing happens).
void LoadCurrentPosition();
