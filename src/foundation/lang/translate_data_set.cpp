/*
 * Translates the field labels of a data set and fills its calculated "_T" fields from their base
 * fields. TranslateDataSetTexts handles the labels and may install TranslateDataSet as the
 * OnCalcFields handler, which then fills the values.
 */
#include "foundation/lang/translate_data_set.h"

#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

bool IsTranslatedName(const QString &fieldName)
{
    return fieldName.toUpper().contains(QLatin1String("_T"));
}

} // namespace

void TranslateDataSet(DataSet &dataSet)
{
    const FieldList &fields = dataSet.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        Field *field = fields.At(i);
        if (field->Kind() != FieldKind::Calculated || !IsTranslatedName(field->FieldName()))
            continue;
        // "NAME_T" without its last two characters is "NAME"; if no such field exists, the
        // calculated field is not set here.
        if (const Field *base = dataSet.FindField(field->FieldName().chopped(2)))
            field->SetAsString(TranslateText(base->AsString()));
    }
}

void TranslateDataSetTexts(DataSet &dataSet)
{
    const FieldList &fields = dataSet.Fields();
    bool translatedNames = false;
    for (int i = 0; i < fields.Count(); ++i) {
        Field *field = fields.At(i);
        const QString label = field->DisplayLabel();
        const QString translated = TranslateText(label);
        if (translated != label)
            field->SetDisplayLabel(translated);
        translatedNames = translatedNames || IsTranslatedName(field->FieldName());
    }
    // A handler already present is kept, and then filling the "_T" fields is up to it.
    if (translatedNames && !dataSet.Events().OnCalcFields)
        dataSet.Events().OnCalcFields = TranslateDataSet;
}
