#include "catalogue/object_name_index.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

ObjectNameIndex &ObjectNameIndex::Of(DataSet &Objects)
{
    if (auto *index = Objects.findChild<ObjectNameIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return *index;
    return *new ObjectNameIndex(Objects);
}

ObjectNameIndex::ObjectNameIndex(DataSet &Objects)
    : QObject(&Objects), FObjects(Objects)
{
    const auto stale = [this] { FStale = true; };
    connect(&Objects, &DataSet::DataSetChanged, this, stale);
    connect(&Objects, &DataSet::RecordChanged, this, stale);
    connect(&Objects, &DataSet::StateChanged, this, stale);
}

void ObjectNameIndex::Build()
{
    FIDs.clear();
    FStale = false;
    if (!FObjects.Active())
        return;
    const int id = FObjects.FieldByName(QStringLiteral("ID"))->Index();
    const int name = FObjects.FieldByName(QStringLiteral("MAT_NAME"))->Index();
    const int count = FObjects.RecordCount();
    FIDs.reserve(count);
    for (int record = 0; record < count; ++record) {
        const QString key = FObjects.ValueAt(record, name).toString().toCaseFolded();
        if (!FIDs.contains(key))
            FIDs.insert(key, FObjects.ValueAt(record, id).toInt());
    }
}

int ObjectNameIndex::Find(const QString &Name)
{
    if (Name.isEmpty())
        return 0;
    if (FStale)
        Build();
    return FIDs.value(Name.toCaseFolded(), 0);
}
