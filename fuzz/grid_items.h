#pragma once

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QString>

#include <memory>

// A data set of a few fields of each kind a grid shows, three rows, for the
// layout targets to lay a grid out over.
inline std::unique_ptr<DataSet> GridItems()
{
    auto made = std::make_unique<DataSet>();
    FieldDefList &defs = made->FieldDefs();
    defs.Add(QStringLiteral("ID"), FieldType::Integer);
    defs.Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    defs.Add(QStringLiteral("QTY"), FieldType::Float);
    made->CreateDataSet();
    for (int id = 1; id <= 3; ++id) {
        made->Append();
        made->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        made->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Рама %1").arg(id));
        made->FieldByName(QStringLiteral("QTY"))->SetAsFloat(id / 2.0);
        made->Post();
    }
    return made;
}
