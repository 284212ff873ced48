#pragma once

class TXMLItem;

// What the size dialog hands to TZkImage::ChangeSizeOk: the dimension record
// being changed (T, XN, XK, YN, YK, P) and the accepted size, a whole number.
// The editor fills it before it opens the dialog; the recalculation of a
// stored construction fills it itself.
struct QuerySizeValues {
    TXMLItem *Record = nullptr;
    int Size = 0;
};

QuerySizeValues &QuerySize();
