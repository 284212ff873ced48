#pragma once

#include <QList>
#include <QString>

class DataSet;

// A column of a catalogue list: its field and its caption (in braces, for
// translation).
struct ListColumn {
    const char *Field;
    const char *Caption;
};

// The columns a list of the catalogue module's data set (by its name:
// "goods", "kompl", ...) shows at first, in order; the other fields stay
// hidden until the user shows them. Empty: every field shows.
QList<ListColumn> ShownListColumns(const QString &DataSetName);

// Gives the fields of Data their translated captions: those of the data
// set's columns, then the captions that fields of that name carry in every
// catalogue table. A field whose label was set before keeps it.
void LabelCatalogueFields(DataSet &Data);
