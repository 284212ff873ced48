/*
 * Checks that a DataSet and caller-supplied records behave alike behind ReportDataSource. Walk
 * drives a source through First, Eof and Next the way a reader of records would, and notes each
 * record number with its value. Both tests start with no records, then add some and step backwards
 * from a known position.
 */
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/report/report_data_source.h"

#include <gtest/gtest.h>

namespace {

// The values of one field from the first record to the end, with the record numbers.
QStringList Walk(ReportDataSource &source, const QString &field)
{
    QStringList seen;
    // The walk leaves the source at its end, and the checks after it start from there.
    for (source.First(); !source.Eof(); source.Next())
        seen.append(QStringLiteral("%1:%2").arg(source.RecNo()).arg(source.Value(field).toString()));
    return seen;
}

TEST(ReportDataSource, WalksADataSet)
{
    DataSet offers;
    offers.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    offers.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    offers.CreateDataSet();
    DataSetSource source(offers, QStringLiteral("ds_offers"));
    EXPECT_EQ(source.ScriptClassName(), QStringLiteral("TfrxDBDataset"));
    EXPECT_TRUE(Walk(source, QStringLiteral("NAME")).isEmpty());
    EXPECT_EQ(source.RecordCount(), 0);

    for (int id = 1; id <= 3; ++id) {
        offers.Append();
        offers.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        offers.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Заказ %1").arg(id));
        offers.Post();
    }
    EXPECT_EQ(source.FieldNames(), (QStringList{"ID", "NAME"}));
    // Record numbers start at 0, and the lower-case name finds the field NAME.
    EXPECT_EQ(Walk(source, QStringLiteral("name")), (QStringList{"0:Заказ 1", "1:Заказ 2", "2:Заказ 3"}));
    // After the last record the number equals the count of records.
    EXPECT_EQ(source.RecNo(), 3);
    source.First();
    source.Next();
    source.Next();
    // First and two steps forward reach record 2, so one step back gives record 1, whose ID is 2.
    source.Prior();
    EXPECT_EQ(source.RecNo(), 1);
    EXPECT_EQ(source.Value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_THROW(source.Value(QStringLiteral("PRICE")), EDatabaseError);
}

TEST(ReportDataSource, AsksTheCallerForUserRecords)
{
    QList<int> moves;
    UserDataSource source(QStringLiteral("offers_selected"), {QStringLiteral("NO")});
    source.SetOnMove([&](int record) { moves.append(record); });
    // Relies on the last move, so the source has to report a move before it asks for a value;
    // record 2 gives 102.
    source.SetOnValue([&](const QString &) { return QVariant(100 + moves.last()); });
    EXPECT_EQ(source.ScriptClassName(), QStringLiteral("TfrxUserDataset"));

    EXPECT_TRUE(Walk(source, QStringLiteral("NO")).isEmpty());
    EXPECT_TRUE(moves.isEmpty());

    source.SetRecordCount(3);
    EXPECT_EQ(Walk(source, QStringLiteral("no")), (QStringList{"0:100", "1:101", "2:102"}));
    // The walk has passed the last record, where a known field gives an invalid QVariant.
    EXPECT_EQ(source.Value(QStringLiteral("NO")), QVariant());
    source.Prior();
    source.Prior();
    source.Prior();
    source.Prior();
    // The walk reports 0, 1 and 2 but not the step past the end. Four steps back give 2, 1, 0 and
    // 0 again: the last one stays on the first record and still reports it.
    EXPECT_EQ(moves, (QList<int>{0, 1, 2, 2, 1, 0, 0}));
    EXPECT_THROW(source.Value(QStringLiteral("ID")), EDatabaseError);

    // Taking the records away puts the source at its end without another call of First.
    source.SetRecordCount(0);
    EXPECT_TRUE(source.Eof());
}

} // namespace
