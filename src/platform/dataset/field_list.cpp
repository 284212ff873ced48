/*
 * Owns the fields of one data set in position order and keeps an index by upper-case name over the
 * same objects. Both must change together, as Add and Clear do, since the index holds plain
 * pointers.
 */
#include "platform/dataset/field_list.h"

#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/upper_case.h"

FieldList::FieldList(DataSet &owner)
    : FOwner(owner)
{
}

FieldList::~FieldList() = default;

Field *FieldList::FindField(const QString &name) const
{
    return WithUpperCase(name, [this](const QString &upper) { return FByName.value(upper); });
}

Field *FieldList::FieldByName(const QString &name) const
{
    if (Field *field = FindField(name))
        return field;
    throw EDatabaseError(QStringLiteral("{Поле %s не найдено в наборе данных %s}"), {name, FOwner.Name()});
}

// All checks come before the first change, so a refused field leaves the list as it was.
Field *FieldList::Add(std::unique_ptr<Field> field)
{
    const QString key = field->FieldName().toUpper();
    if (FByName.contains(key))
        throw EDatabaseError(QStringLiteral("{Поле %s уже есть в наборе данных %s}"), {field->FieldName(), FOwner.Name()});
    if (field->FDataSet)
        throw EDatabaseError(QStringLiteral("{Поле %s уже принадлежит другому набору данных}"), {field->FieldName()});
    field->FDataSet = &FOwner;
    // Taken before the field is appended, so the first field gets 0 and the index equals its
    // position in FFields.
    field->FIndex = Count();
    Field *added = field.get();
    FFields.push_back(std::move(field));
    FByName.insert(key, added);
    return added;
}

// Destroys the fields: pointers got from Add, At or FindField are invalid afterwards.
void FieldList::Clear()
{
    FFields.clear();
    FByName.clear();
}
