/*
 * Checks TXMLItem::Filter on small record lists built in memory. AddRecords names each record by
 * its place before filtering, Filter runs a rule whose [field] placeholders stand for the record's
 * field texts, and RecordNames then shows which records are left and in what order. Where a rule
 * cannot be evaluated, the tests pin which exception comes out and, in some cases, what the list
 * holds afterwards.
 */
#include "foundation/formula/expression_evaluator.h"
#include "foundation/xml/xml_item.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// A record list: one record per entry, named R1, R2, ... with the given fields.
void AddRecords(TXMLItem &list, const std::vector<Fields> &records)
{
    for (const Fields &fields : records) {
        TXMLItem *record = list.New(QStringLiteral("R%1").arg(list.SubItemCount() + 1));
        for (const auto &[name, text] : fields)
            record->New(name)->SetText(text);
    }
}

QStringList RecordNames(const TXMLItem &list)
{
    QStringList names;
    for (int i = 0; i < list.SubItemCount(); ++i)
        names << list.SubItems(i)->Name();
    return names;
}

const QString QTY = QStringLiteral("QTY");

} // namespace

TEST(XmlItemFilter, KeepsRecordsWhoseRuleHoldsAndReadsEmptyFieldsAsZero)
{
    TXMLItem list;
    // The comparison is strict, so 2 goes while 2,5 stays: the comma has to be read as a decimal
    // separator.
    AddRecords(list, {{{QTY, "3"}}, {{QTY, "2"}}, {{QTY, ""}}, {{QTY, "2,5"}}, {{QTY, "10"}}});
    list.Filter(QStringLiteral("[QTY] > 2"));
    EXPECT_EQ(RecordNames(list), QStringList({"R1", "R4", "R5"}));

    // An empty field is 0, so it passes a rule that wants 0.
    TXMLItem zeros;
    AddRecords(zeros, {{{QTY, ""}}, {{QTY, "1"}}});
    zeros.Filter(QStringLiteral("[QTY]=0"));
    EXPECT_EQ(RecordNames(zeros), QStringList({"R1"}));
}

TEST(XmlItemFilter, FieldNamesIgnoreCaseAndEveryOccurrenceIsFilled)
{
    TXMLItem list;
    AddRecords(list, {{{"qty", "5"}, {"Price", "1.5"}},
                      {{"qty", "5"}, {"Price", "20"}},
                      {{"qty", "1"}, {"Price", "1"}}});
    // The and binds tighter than the or: R1 passes by 5 > 2 and 1.5 < 10, R2 fails both sides (20
    // < 10, 5*20 = 1), R3 passes by 1*1 = 1.
    list.Filter(QStringLiteral("[Qty] > 2 and [PRICE] < 10 or [qty]*[price] = 1"));
    EXPECT_EQ(RecordNames(list), QStringList({"R1", "R3"}));
}

TEST(XmlItemFilter, MissingFieldStopsTheFilterWithRecordsSoFarFiltered)
{
    TXMLItem list;
    AddRecords(list, {{{QTY, "1"}}, {{QTY, "5"}}, {{"OTHER", "7"}}, {{QTY, "0"}}});
    EXPECT_THROW(list.Filter(QStringLiteral("[QTY]>2")), ESyntaxError);
    // R1 is already gone when R3, which has no QTY, stops the run; R4 fails the rule too but was
    // not reached.
    EXPECT_EQ(RecordNames(list), QStringList({"R2", "R3", "R4"}));
}

TEST(XmlItemFilter, FieldTextIsNotSearchedForPlaceholders)
{
    // A value that looks like a placeholder stays text (and is no number),
    // instead of pulling in another field's value.
    TXMLItem list;
    AddRecords(list, {{{"A", "[B]"}, {"B", "5"}}});
    EXPECT_THROW(list.Filter(QStringLiteral("[A]>1")), ESyntaxError);
    EXPECT_EQ(list.SubItemCount(), 1);
}

TEST(XmlItemFilter, EvaluatorFaultsPropagate)
{
    TXMLItem list;
    AddRecords(list, {{{QTY, "abc"}}});
    EXPECT_THROW(list.Filter(QStringLiteral("[QTY]>2")), ESyntaxError);

    TXMLItem zero;
    AddRecords(zero, {{{QTY, "0"}}});
    EXPECT_THROW(zero.Filter(QStringLiteral("10/[QTY]>2")), EMathError);
    // The same division now sits in the branch not chosen, so this passes only if iif leaves it
    // unevaluated.
    zero.Filter(QStringLiteral("iif([QTY]=0; 1; 10/[QTY]>2)"));
    EXPECT_EQ(zero.SubItemCount(), 1);
}
