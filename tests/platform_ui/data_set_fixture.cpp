/*
 * Builds the small in-memory data set the data set model, control and grid tests share, and reads
 * its IDs back so that tests can compare order and position.
 */
#include "data_set_fixture.h"

std::unique_ptr<DataSet> MakeItems(const QList<FixtureRow> &rows, const QString &name)
{
    auto ds = std::make_unique<DataSet>();
    ds->SetName(name);
    ds->FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    ds->FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    ds->FieldDefs().Add(QStringLiteral("QTY"), FieldType::Float);
    ds->FieldDefs().Add(QStringLiteral("PID"), FieldType::Integer);
    ds->CreateDataSet();
    for (const FixtureRow &row : rows)
        AppendItem(*ds, row);
    // Follows the last Post, so the fixture rows do not count as changes still pending.
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

void AppendItem(DataSet &ds, const FixtureRow &row)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(row.Id);
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(row.Name);
    // QTY goes in as a QVariant, so a row given QVariant() stores NULL, which the tests on empty
    // cells and sums need.
    ds.FieldByName(QStringLiteral("QTY"))->SetValue(row.Qty);
    ds.FieldByName(QStringLiteral("PID"))->SetAsInteger(row.Pid);
    ds.Post();
}

QList<int> ItemIds(DataSet &ds)
{
    QList<int> ids;
    for (int record = 0; record < ds.RecordCount(); ++record)
        ids << ds.ValueAt(record, ds.FieldByName(QStringLiteral("ID"))->Index()).toInt();
    return ids;
}

int CurrentId(const DataSet &ds)
{
    return ds.FieldByName(QStringLiteral("ID"))->AsInteger();
}
