#pragma once

#include "platform/dataset/field.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The fields of one data set, found by position or by name (without regard to case).
class FieldList {
public:
    explicit FieldList(DataSet &owner);
    ~FieldList();

    int Count() const { return int(FFields.size()); }
    Field *At(int index) const { return FFields.at(size_t(index)).get(); }
    // nullptr when no field has that name.
    Field *FindField(const QString &name) const;
    // Raises EDatabaseError naming the field and the data set when there is none.
    Field *FieldByName(const QString &name) const;

    Field *Add(std::unique_ptr<Field> field);
    void Clear();

    auto begin() const { return FFields.begin(); }
    auto end() const { return FFields.end(); }

private:
    DataSet &FOwner;
    std::vector<std::unique_ptr<Field>> FFields;
    QHash<QString, Field *> FByName;
};
