#pragma once

#include "platform/dataset/field_type.h"

#include <QMultiHash>
#include <QString>

#include <vector>

// The definition of one stored column: what CreateDataSet makes a field of,
// what a provider reports for each column of its statement, and what a saved
// data set keeps.
struct FieldDef {
    QString Name;
    FieldType DataType = FieldType::Unknown;
    int Size = 0;
    bool Required = false;
    // The table column a provider writes the field to; empty when the field
    // does not come from the table it updates.
    QString Origin;
    ProviderFlags Flags = ProviderFlag::InUpdate | ProviderFlag::InWhere;
};

class FieldDefList {
public:
    void Add(const QString &name, FieldType dataType, int size = 0, bool required = false);
    void Add(const FieldDef &def);
    void Clear()
    {
        FItems.clear();
        FIndex.clear();
    }
    int Count() const { return int(FItems.size()); }
    const FieldDef &Items(int index) const { return FItems.at(size_t(index)); }
    // -1 when no definition has that name (compared without regard to case).
    int IndexOf(const QString &name) const;

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<FieldDef> FItems;
    // Positions by the hash of the case-folded name: wide tables look every
    // name up while their definitions are read and bound.
    QMultiHash<size_t, int> FIndex;
};
