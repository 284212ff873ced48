/*
 * Checks the bulk writers of the catalogue's object list against a small in-memory data set, so no
 * database takes part. The fixture fills three rows whose differing lists, lengths and factors
 * supply the edge cases. A test builds a BulkWriter over that set, passes it with a list of IDs to
 * SetGoodValue or AddGoodValue, and reads the rows back by ID. The last test covers the writer's
 * hold on the set's event handlers, which lasts as long as the writer lives.
 */
#include "catalogue/bulk_writer.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Objects in memory, as the writers see the catalogue's object list.
class BulkWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        goods.SetName(QStringLiteral("goods"));
        goods.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        goods.FieldDefs().Add(QStringLiteral("MAT_NAME"), FieldType::WideString, 80);
        goods.FieldDefs().Add(QStringLiteral("SP1"), FieldType::WideString, 80);
        goods.FieldDefs().Add(QStringLiteral("OptL"), FieldType::Integer);
        goods.FieldDefs().Add(QStringLiteral("Mat_Type"), FieldType::Integer);
        goods.FieldDefs().Add(QStringLiteral("UOP_Qty_Stock"), FieldType::Float);
        goods.CreateDataSet();
        // Row 1 has a list, a length and a factor, row 2 lacks the list and the factor, and row 3
        // lacks the length. The expectations below depend on these gaps.
        Add(1, "Рама", "1,2", 6000, 1000);
        Add(2, "Створка", "", 6500, 0);
        Add(3, "Импост", "7", 0, 1000);
    }

    void Add(int ID, const char *Name, const char *List, int Length, int Factor)
    {
        goods.Append();
        goods.FieldByName(QStringLiteral("ID"))->SetAsInteger(ID);
        goods.FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(QString::fromUtf8(Name));
        goods.FieldByName(QStringLiteral("SP1"))->SetAsString(QString::fromUtf8(List));
        goods.FieldByName(QStringLiteral("OptL"))->SetAsInteger(Length);
        goods.FieldByName(QStringLiteral("Mat_Type"))->SetAsInteger(Factor);
        goods.Post();
    }

    QString Text(int ID, const char *Field)
    {
        return goods.Lookup(QStringLiteral("ID"), ID, QString::fromLatin1(Field)).toString();
    }

    DataSet goods;
};

} // namespace

TEST_F(BulkWriterTest, ATemplateIsFilledFromEachRow)
{
    QList<int> done;
    BulkWriter writer(goods);
    // Progress receives the running count of finished rows, not their IDs, so writing rows 3 and 1
    // reports 1 and then 2.
    writer.Progress = [&done](int Done) { done << Done; };
    SetGoodValue(writer, {3, 1}, QStringLiteral("SP1"), QStringLiteral("[MAT_NAME] new"));
    EXPECT_EQ(Text(1, "SP1"), QStringLiteral("Рама new"));
    EXPECT_EQ(Text(3, "SP1"), QStringLiteral("Импост new"));
    EXPECT_EQ(Text(2, "SP1"), QString());
    EXPECT_EQ(done, (QList<int>{1, 2}));
    // A bracketed name that is no field of the set stays in the text as it was typed.
    SetGoodValue(writer, {2}, QStringLiteral("SP1"), QStringLiteral("[NO_SUCH] new"));
    EXPECT_EQ(Text(2, "SP1"), QStringLiteral("[NO_SUCH] new"));
}

TEST_F(BulkWriterTest, AnswersAreAppendedOrWrittenInstead)
{
    BulkWriter writer(goods);
    AddGoodValue(writer, {1, 2}, QStringLiteral("SP1"), QStringLiteral("3"));
    EXPECT_EQ(Text(1, "SP1"), QStringLiteral("1,2,3"));
    // An empty list takes the answer without a leading comma.
    EXPECT_EQ(Text(2, "SP1"), QStringLiteral("3"));
    // An empty answer leaves the list as it is.
    AddGoodValue(writer, {1}, QStringLiteral("SP1"), QString());
    EXPECT_EQ(Text(1, "SP1"), QStringLiteral("1,2,3"));
    // A leading minus replaces the whole list and is itself dropped: "1,2,3" with "-5" becomes
    // "5".
    AddGoodValue(writer, {1, 3}, QStringLiteral("SP1"), QStringLiteral("-5"));
    EXPECT_EQ(Text(1, "SP1"), QStringLiteral("5"));
    EXPECT_EQ(Text(3, "SP1"), QStringLiteral("5"));
    AddGoodValue(writer, {1}, QStringLiteral("SP1"), QStringLiteral("5"));
    AddGoodValue(writer, {1}, QStringLiteral("SP1"), QStringLiteral("5"));
    // Appending does not filter duplicates, so two more fives give "5,5,5".
    EXPECT_EQ(Text(1, "SP1"), QStringLiteral("5,5,5"));
}

TEST_F(BulkWriterTest, TheTransferMultipleNeedsALengthAndAFactor)
{
    BulkWriter writer(goods);
    SetGoodValue(writer, {1, 2, 3}, QString(), QString(), SetUPOPQtyStock);
    // 6000 divided by the factor 1000 gives 6. Rows 2 and 3 each miss one of the two numbers and
    // stay null, not zero.
    EXPECT_EQ(goods.Lookup(QStringLiteral("ID"), 1, QStringLiteral("UOP_Qty_Stock")).toDouble(), 6.0);
    EXPECT_TRUE(goods.Lookup(QStringLiteral("ID"), 2, QStringLiteral("UOP_Qty_Stock")).isNull());
    EXPECT_TRUE(goods.Lookup(QStringLiteral("ID"), 3, QStringLiteral("UOP_Qty_Stock")).isNull());
}

TEST_F(BulkWriterTest, AFailureStopsTheRunAndTheHandlersComeBack)
{
    int calculated = 0;
    goods.Events().OnCalcFields = [&calculated](DataSet &) { ++calculated; };
    {
        BulkWriter writer(goods);
        EXPECT_FALSE(goods.Events().OnCalcFields);
        EXPECT_THROW(SetGoodValue(writer, {1, 2}, QStringLiteral("NO_FIELD"), QStringLiteral("x")), Exception);
    }
    EXPECT_TRUE(goods.Events().OnCalcFields);
    // The failed write must not leave the row open in edit state.
    EXPECT_EQ(goods.State(), DataSetState::Browse);
    EXPECT_EQ(Text(1, "SP1"), QStringLiteral("1,2"));
}
