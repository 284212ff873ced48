#pragma once

#include <QString>

class DataSet;
class QObject;
class TBRSRV;

// How a data set of a data module reaches its database: its given name, its
// database code (0: it only binds to a provider that exists), the table its
// provider reads (empty: the data set's name), the provider (empty: "dsp_"
// and the table), its key index and, where the table has no primary key, the
// fields that key its updates.
struct ModuleDataSetBinding {
    const char *Name;
    int Code;
    const char *Table;
    const char *Provider;
    const char *Index;
    const char *KeyFields = "";
};

// A data set of the module under its given name.
DataSet *MakeModuleDataSet(QObject *Module, const char *Name);

// Finds the binding's data set among the module's own children and gives it
// its code, provider name, key index, table and key fields. A module without
// that data set raises EDatabaseError.
DataSet &BindModuleDataSet(QObject &Module, const ModuleDataSetBinding &Binding);

// The table a bound data set's provider reads; the module may point it at
// another one before the data set opens.
QString ModuleDataSetTable(const DataSet &DataSet);
void SetModuleDataSetTable(DataSet &DataSet, const QString &Table);

// Makes sure the provider of a bound data set exists on the access module,
// keyed by the binding's key fields, and attaches the data set to it.
void AttachModuleProvider(TBRSRV &Module, DataSet &DataSet);
