#pragma once

class DataSet;

// Calculated-fields handler: every calculated field named like "NAME_T"
// shows the translation of the field NAME of the same record.
void TranslateDataSet(DataSet &dataSet);

// What translating a form does to one of its data sets: translates the
// display labels of its fields and, when a field name contains "_T" and the
// data set has no calculated-fields handler, makes TranslateDataSet that handler.
void TranslateDataSetTexts(DataSet &dataSet);
