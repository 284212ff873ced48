/*
 * Checks how a TXMLItem behaves as a table, its children being the records and their children the
 * fields. The tests build a list from compact rows, run an operation that cuts, joins, sorts,
 * groups or inserts, then compare one field of the records, read back as a comma-joined string.
 * Where an ID field is present, it shows how records with equal keys are ordered. Several tests
 * reuse one list, so a later expectation can depend on what the earlier calls left in it.
 */
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Appends one record per row; each row is "FIELD=value;FIELD=value".
void AddRecords(TXMLItem &list, const QStringList &rows)
{
    for (const QString &row : rows) {
        TXMLItem *record = list.New();
        for (const QString &field : row.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Only the first "=" divides name from value, so a value may itself contain "=".
            // Values can't contain ";", which the split above consumes.
            const qsizetype eq = field.indexOf(QLatin1Char('='));
            record->New(field.left(eq))->SetText(field.mid(eq + 1));
        }
    }
}

// Takes the list as non-const because NamedItem adds the field to a record that lacks it. An empty
// text still holds its place, as in "a,,b".
QString Column(TXMLItem &list, const QString &field)
{
    QStringList values;
    for (int i = 0; i < list.Count(); ++i)
        values << list.SubItems(i)->NamedItem(field)->Text();
    return values.join(QLatin1Char(','));
}

} // namespace

TEST(XMLRecords, ExplodeCutsAtEveryDelimiter)
{
    struct Case {
        const char *text;
        const char *expected;
        int count;
    };
    // A delimiter closes a piece, so "a;" yields one record and no empty tail, while ";a" yields
    // an empty record first.
    const Case cases[] = {{"a;;b", "a,,b", 3}, {"", "", 0}, {"a;", "a", 1}, {";a", ",a", 2}, {"abc", "abc", 1}};
    for (const Case &c : cases) {
        TXMLItem list;
        // With an empty field name each piece becomes the record's own text instead of a field's.
        list.Explode(QString::fromUtf8(c.text), QStringLiteral(";"), QString());
        EXPECT_EQ(list.Count(), c.count) << c.text;
        QStringList texts;
        for (int i = 0; i < list.Count(); ++i)
            texts << list.SubItems(i)->Text();
        EXPECT_EQ(texts.join(QLatin1Char(',')), QString::fromUtf8(c.expected)) << c.text;
    }

    TXMLItem fields;
    fields.Explode(QStringLiteral("x--y"), QStringLiteral("--"), QStringLiteral("V"));
    EXPECT_EQ(Column(fields, QStringLiteral("V")), QStringLiteral("x,y"));
    EXPECT_EQ(fields.GetValues(QStringLiteral("V"), QStringLiteral("+")), QStringLiteral("x+y"));
    // An empty delimiter adds nothing and clears nothing: the two records from "x--y" remain.
    fields.Explode(QStringLiteral("z"), QString(), QStringLiteral("V"));
    EXPECT_EQ(fields.Count(), 2);
}

TEST(XMLRecords, GetValuesSkipsEmptyTexts)
{
    TXMLItem list;
    AddRecords(list, {QStringLiteral("N=a"), QStringLiteral("N="), QStringLiteral("M=x"), QStringLiteral("N=b")});
    EXPECT_EQ(list.GetValues(QStringLiteral("n"), QStringLiteral(", ")), QStringLiteral("a, b"));
    EXPECT_EQ(list.GetValues(QString(), QStringLiteral(",")), QString());
}

TEST(XMLRecords, SortByNumberDescendingThenTextKeepsEqualRecordsInOrder)
{
    TXMLItem list;
    AddRecords(list, {QStringLiteral("QTY=2;NAME=b;ID=1"), QStringLiteral("QTY=10;NAME=a;ID=2"),
                      QStringLiteral("QTY=2;NAME=A;ID=3"), QStringLiteral("QTY=2,0;NAME=b;ID=4"),
                      QStringLiteral("QTY=10;NAME=c;ID=5")});
    // R reverses only the QTY key; NAME still ascends. "2,0" equals 2 as a number, so IDs 3, 1 and
    // 4 tie on QTY and NAME puts "A" first.
    list.Sort(QStringLiteral("QTY:NR;NAME"));
    EXPECT_EQ(Column(list, QStringLiteral("ID")), QStringLiteral("2,5,3,1,4"));
}

TEST(XMLRecords, SortByTextIgnoresCaseAndByDate)
{
    TXMLItem list;
    AddRecords(list, {QStringLiteral("N=б;D=2024-03-01"), QStringLiteral("N=А;D=2023-12-31 23:00"),
                      QStringLiteral("N=в;D=2024-01-15")});
    list.Sort(QStringLiteral("N"));
    EXPECT_EQ(Column(list, QStringLiteral("N")), QStringLiteral("А,б,в"));
    list.Sort(QStringLiteral("D:D"));
    EXPECT_EQ(Column(list, QStringLiteral("N")), QStringLiteral("А,в,б"));
    // D decides the comparison even with N beside it: these texts are dates, not numbers.
    list.Sort(QStringLiteral("D:DNR"));
    EXPECT_EQ(Column(list, QStringLiteral("N")), QStringLiteral("б,в,А"));
}

TEST(XMLRecords, SortWithBadKeyRaisesAndLeavesTheListAsItWas)
{
    TXMLItem list;
    AddRecords(list, {QStringLiteral("Q=3"), QStringLiteral("Q=x"), QStringLiteral("Q=1")});
    EXPECT_THROW(list.Sort(QStringLiteral("Q:N")), EConvertError);
    EXPECT_THROW(list.Sort(QStringLiteral("Q:D")), EConvertError);
    // SortI has no text fallback either, so "x" raises here too.
    EXPECT_THROW(list.SortI(QStringLiteral("Q"), false), EConvertError);
    EXPECT_EQ(Column(list, QStringLiteral("Q")), QStringLiteral("3,x,1"));
}

TEST(XMLRecords, SortIOrdersByNumbersEitherWay)
{
    TXMLItem list;
    AddRecords(list, {QStringLiteral("A=2;B=1;ID=1"), QStringLiteral("A=1;B=5;ID=2"), QStringLiteral("A=2;B=0;ID=3"),
                      QStringLiteral("A=2;B=1;ID=4")});
    list.SortI(QStringLiteral("A;B"), false);
    EXPECT_EQ(Column(list, QStringLiteral("ID")), QStringLiteral("2,3,1,4"));
    // True means descending. IDs 1 and 4 tie on both keys and keep their order instead of being
    // reversed.
    list.SortI(QStringLiteral("A;B"), true);
    EXPECT_EQ(Column(list, QStringLiteral("ID")), QStringLiteral("1,4,3,2"));
}

TEST(XMLRecords, GroupSumsAndListsDistinctValues)
{
    TXMLItem list;
    AddRecords(list, {QStringLiteral("ART=1;QTY=2;NOTE=x"), QStringLiteral("ART=2;QTY=1;NOTE=y"),
                      QStringLiteral("ART=1;QTY=3;NOTE=x")});
    list.Group(QStringLiteral("ART"), QString(), QStringLiteral("QTY"), QStringLiteral("NOTE"), QStringLiteral(","));
    EXPECT_EQ(Column(list, QStringLiteral("ART")), QStringLiteral("1,2"));
    EXPECT_EQ(Column(list, QStringLiteral("QTY")), QStringLiteral("5,1"));
    EXPECT_EQ(Column(list, QStringLiteral("NOTE")), QStringLiteral("x,y"));

    TXMLItem notes;
    AddRecords(notes, {QStringLiteral("K=a;S=1,5;L=x"), QStringLiteral("K=A;S=2;L=y"), QStringLiteral("K=a;S=0.5;L=X"),
                       QStringLiteral("K=b;S=1;L=z")});
    // Keys and listed values match ignoring case: "a" and "A" form one group, and "X" repeats "x".
    // The sum takes either decimal sign: 1,5 + 2 + 0.5 = 4.
    notes.Group(QStringLiteral("K"), QStringLiteral("S"), QString(), QStringLiteral("L"), QStringLiteral(";"));
    EXPECT_EQ(Column(notes, QStringLiteral("S")), QStringLiteral("4,1"));
    EXPECT_EQ(Column(notes, QStringLiteral("L")), QStringLiteral("x;y,z"));

    // Without a separator the first record's list texts stay as they are.
    TXMLItem plain;
    AddRecords(plain, {QStringLiteral("K=1;L=x"), QStringLiteral("K=1;L=y")});
    plain.Group(QStringLiteral("K"), QString(), QString(), QStringLiteral("L"), QString());
    EXPECT_EQ(Column(plain, QStringLiteral("L")), QStringLiteral("x"));
}

TEST(XMLRecords, SortedRecordsStayInOrderAndAreFoundIgnoringCase)
{
    TXMLItem list;
    int index = 0;
    EXPECT_EQ(list.IndexOfSortedRecord(QStringLiteral("K"), QStringLiteral("m"), index), -1);
    EXPECT_EQ(index, -1);
    // The final "C" finds the existing "c", so six calls leave five records.
    for (const char *key : {"m", "c", "x", "a", "p", "C"})
        list.GetSortedRecord(QStringLiteral("K"), QString::fromUtf8(key));
    EXPECT_EQ(Column(list, QStringLiteral("K")), QStringLiteral("a,c,m,p,x"));
    EXPECT_EQ(list.IndexOfSortedRecord(QStringLiteral("K"), QStringLiteral("P"), index), 3);
    EXPECT_EQ(list.IndexOfSortedRecord(QStringLiteral("K"), QStringLiteral("n"), index), -1);
    // A miss still sets index: "n" belongs after "m" at 2, so it gets 3, where "p" now stands.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.GetSortedRecord(QStringLiteral("K"), QStringLiteral("X")), list.SubItems(4));
}
