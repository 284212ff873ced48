/*
 * Ties named data sets to their providers in two stages. Binding stores the code, provider name
 * and index on the data set, with table and key fields as dynamic properties; attaching later
 * reads them back to create the provider. Binding therefore has to come first.
 */
#include "data/module_data_sets.h"

#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/errors.h"

namespace {

const char *TableProperty = "brelmoxTable";
const char *KeyFieldsProperty = "brelmoxKeyFields";

} // namespace

DataSet *MakeModuleDataSet(QObject *Module, const char *Name)
{
    auto *dataSet = new DataSet(Module);
    dataSet->SetName(QString::fromLatin1(Name));
    return dataSet;
}

DataSet &BindModuleDataSet(QObject &Module, const ModuleDataSetBinding &Binding)
{
    auto *dataSet = Module.findChild<DataSet *>(QString::fromLatin1(Binding.Name), Qt::FindDirectChildrenOnly);
    if (!dataSet)
        throw EDatabaseError(QStringLiteral("{Нет набора данных %s}"), {QString::fromLatin1(Binding.Name)});
    const QString table = *Binding.Table ? QString::fromLatin1(Binding.Table) : dataSet->Name();
    dataSet->SetTag(Binding.Code);
    // With Table "offers" and no provider given, the name becomes "dsp_offers"; with both empty it
    // is built from the data set's own name.
    dataSet->SetProviderName(*Binding.Provider ? QString::fromLatin1(Binding.Provider)
                                               : QStringLiteral("dsp_") + table);
    dataSet->SetIndexFieldNames(QString::fromLatin1(Binding.Index));
    // A data set with code 0 gets neither property, so ModuleDataSetTable returns an empty string
    // for it unless a table is set separately.
    if (Binding.Code > 0) {
        SetModuleDataSetTable(*dataSet, table);
        dataSet->setProperty(KeyFieldsProperty, QString::fromLatin1(Binding.KeyFields));
    }
    return *dataSet;
}

QString ModuleDataSetTable(const DataSet &DataSet)
{
    return DataSet.property(TableProperty).toString();
}

void SetModuleDataSetTable(DataSet &DataSet, const QString &Table)
{
    DataSet.setProperty(TableProperty, Table);
}

void AttachModuleProvider(TBRSRV &Module, DataSet &DataSet)
{
    const QString provider = DataSet.ProviderName();
    // The provider is created before the lookup by name below, which needs it to set the key
    // fields.
    Module.CreateProvider(DataSet.Tag(), ModuleDataSetTable(DataSet), provider);
    const QString keyFields = DataSet.property(KeyFieldsProperty).toString();
    if (!keyFields.isEmpty())
        Module.Provider(provider)->SetKeyFields(keyFields);
    Module.AttachProvider(DataSet);
}
