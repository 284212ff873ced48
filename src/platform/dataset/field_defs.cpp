#include "platform/dataset/field_defs.h"

#include "platform/errors.h"

void FieldDefList::Add(const QString &name, FieldType dataType, int size, bool required)
{
    FieldDef def;
    def.Name = name;
    def.DataType = dataType;
    def.Size = size;
    def.Required = required;
    Add(def);
}

void FieldDefList::Add(const FieldDef &def)
{
    if (def.Name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("{Не задано имя поля}"));
    if (IndexOf(def.Name) >= 0)
        throw EDatabaseError(QStringLiteral("{Поле %s уже определено}"), {def.Name});
    if (def.DataType == FieldType::Unknown)
        throw EDatabaseError(QStringLiteral("{У поля %s не задан тип}"), {def.Name});
    FItems.push_back(def);
}

int FieldDefList::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}
