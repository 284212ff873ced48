#pragma once

#include <QList>

class DataSet;
class TECXMLParser;

// The universal-parameter rows copied between record editors: made when the
// program starts and kept for the whole run; one element a row, one child a
// field.
TECXMLParser &KUParamsBuffer();
// The buffer := the rows of Params with those IDs, in that order.
void CopyRowsToBuffer(DataSet &Params, const QList<int> &IDs);
// Appends and posts one row per buffered row, each field of a buffered name
// set from its text (a value that does not convert is left out). Returns
// the number of rows appended.
int PasteRowsFromBuffer(DataSet &Params);
