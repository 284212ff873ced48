/*
 * Checks the copying between data sets and XML items in both directions: one row to one record,
 * all rows to a list, and a list back into an existing table or into one whose columns are worked
 * out from the texts. AllKinds supplies a table with nine columns of nine different types, and
 * Column reads one value of a record as text. Dates are written and recognised by a process-wide
 * format, so tests that depend on it create a DateFormat before anything else.
 */
#include "foundation/dataset/xml_data_set.h"

#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Switches the date format for one test.
class DateFormat {
public:
    // Starts from a copy of the current settings, so only the short date format changes and the
    // rest stay in force.
    explicit DateFormat(const QString &format)
        : FSaved(FieldFormats())
    {
        FieldFormatSettings settings = FSaved;
        settings.ShortDateFormat = format;
        SetFieldFormats(settings);
    }
    // Runs even when an ASSERT leaves the test body early, so the next test gets the old format
    // back.
    ~DateFormat() { SetFieldFormats(FSaved); }

private:
    FieldFormatSettings FSaved;
};

std::unique_ptr<DataSet> AllKinds()
{
    auto ds = std::make_unique<DataSet>();
    FieldDefList &defs = ds->FieldDefs();
    defs.Add(QStringLiteral("ID"), FieldType::Integer);
    defs.Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    defs.Add(QStringLiteral("QTY"), FieldType::Float);
    defs.Add(QStringLiteral("NOTE"), FieldType::Memo);
    defs.Add(QStringLiteral("WNOTE"), FieldType::WideMemo);
    defs.Add(QStringLiteral("IMG"), FieldType::Blob);
    defs.Add(QStringLiteral("D"), FieldType::Date);
    defs.Add(QStringLiteral("FLAG"), FieldType::Boolean);
    defs.Add(QStringLiteral("BIG"), FieldType::LargeInt);
    ds->CreateDataSet();
    return ds;
}

// NamedItem creates an item that isn't there, as the tests use it to build records. A wrong name
// here therefore shows up as a failed comparison, and the record gains an item.
QString Column(TXMLItem &record, const QString &name)
{
    return record.NamedItem(name)->Text();
}

} // namespace

TEST(XmlDataSetTest, RecordRoundTrip)
{
    DateFormat format(QStringLiteral("yyyy-MM-dd"));
    auto source = AllKinds();
    source->Append();
    source->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    source->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Окно <1>"));
    source->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("ab"));
    source->FieldByName(QStringLiteral("WNOTE"))->SetAsString(QStringLiteral("Ω"));
    // The length is given because the first byte is zero; without it QByteArray would stop there
    // and be empty.
    source->FieldByName(QStringLiteral("IMG"))->SetAsBytes(QByteArray("\x00\xFF", 2));
    source->FieldByName(QStringLiteral("D"))->SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    source->FieldByName(QStringLiteral("FLAG"))->SetAsBoolean(true);
    // 2 to the power 40 is 1099511627776, too large for 32 bits, so a conversion through a plain
    // int would be noticed.
    source->FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(1LL << 40);
    source->Post();

    TXMLItem record;
    record.NamedItem(QStringLiteral("id"))->SetText(QStringLiteral("old")); // overwritten, case ignored
    LoadRecordFromDataSet(record, *source);
    EXPECT_EQ(Column(record, QStringLiteral("ID")), QStringLiteral("7"));
    // The item made beforehand is reused: it keeps its place at index 0 and its lower-case name,
    // and only its text changes from "old" to "7".
    EXPECT_EQ(record.SubItems(0)->Name(), QStringLiteral("id"));
    EXPECT_EQ(Column(record, QStringLiteral("QTY")), QStringLiteral("0")); // NULL float
    // A memo is written twice. Under its own name the bytes appear as hex, "a" being 61 and "b"
    // 62, and under the name with _blob added they appear as base64.
    EXPECT_EQ(Column(record, QStringLiteral("NOTE")), QStringLiteral("6162"));
    EXPECT_EQ(Column(record, QStringLiteral("NOTE_blob")), QStringLiteral("YWI="));
    EXPECT_EQ(Column(record, QStringLiteral("WNOTE")), QStringLiteral("Ω")); // a wide memo is text
    EXPECT_EQ(Column(record, QStringLiteral("IMG")), QStringLiteral("00FF"));
    EXPECT_EQ(Column(record, QStringLiteral("D")), QStringLiteral("2024-03-01"));
    // The sub-item holds the date as a day count from 30 December 1899, which makes 1 March 2024
    // day 45352. Unlike the text, it doesn't depend on the date format.
    EXPECT_EQ(record.NamedItem(QStringLiteral("D"))->NamedItem(QStringLiteral("datetime"))->AsFloat(), 45352.0);
    EXPECT_EQ(Column(record, QStringLiteral("FLAG")), QStringLiteral("True"));
    EXPECT_EQ(Column(record, QStringLiteral("BIG")), QStringLiteral("1099511627776"));

    auto target = AllKinds();
    target->Append();
    AssignToDataSet(record, *target);
    target->Post();
    // Compares whole values, so a null must come back as null and the bytes of IMG must match
    // exactly. The field name is added to the message because the loop hides which column failed.
    for (const auto &field : source->Fields())
        EXPECT_EQ(target->FieldByName(field->FieldName())->Value(), field->Value()) << field->FieldName().toStdString();
    EXPECT_TRUE(target->FieldByName(QStringLiteral("QTY"))->IsNull()); // "0" back to NULL
}

TEST(XmlDataSetTest, RecordListOfAllRows)
{
    auto ds = AllKinds();
    for (int id = 1; id <= 3; ++id) {
        ds->Append();
        // IDs 10, 20 and 30 differ from the row numbers, so the names R1 to R3 can be seen to come
        // from the position and not from the key.
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(id * 10);
        ds->Post();
    }
    TXMLItem list;
    LoadFromDataSet(list, *ds);
    ASSERT_EQ(list.SubItemCount(), 3);
    EXPECT_EQ(list.SubItems(2)->Name(), QStringLiteral("R3"));
    EXPECT_EQ(Column(*list.SubItems(2), QStringLiteral("ID")), QStringLiteral("30"));
    // Loading walks the cursor through the rows and leaves it behind the last one; a caller that
    // needs its old row has to find it again.
    EXPECT_TRUE(ds->Eof());

    // The set still holds the three rows the list was made from. With true the count stays at 3
    // and doesn't grow to 6.
    AppendToDataSet(list, *ds, true);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 30);
}

TEST(XmlDataSetTest, StoreToDataSetInfersColumns)
{
    DateFormat format(QStringLiteral("yyyy-MM-dd"));
    TXMLItem list;
    auto add = [&list](const QList<std::pair<QString, QString>> &values) {
        TXMLItem *record = list.New(QStringLiteral("R"));
        for (const auto &[name, text] : values)
            record->NamedItem(name)->SetText(text);
    };
    const QString long300(300, QLatin1Char('x'));
    const QString long20000(20000, QLatin1Char('y'));
    // The three records have different columns on purpose. The table gets the union of them in
    // order of first appearance: F, D, S and N from the first, DT, L and NUM from the second, H,
    // IMG_blob and E from the third.
    add({{QStringLiteral("F"), QStringLiteral("1")}, {QStringLiteral("D"), QStringLiteral("2024-01-31")},
         {QStringLiteral("S"), QStringLiteral("abc")}, {QStringLiteral("N"), QStringLiteral("-5")}});
    add({{QStringLiteral("F"), QStringLiteral("2,5")}, {QStringLiteral("DT"), QStringLiteral("2024-01-31 10:00:00")},
         {QStringLiteral("L"), long300}, {QStringLiteral("NUM"), QStringLiteral("12")}});
    add({{QStringLiteral("F"), QString()}, {QStringLiteral("H"), long20000},
         {QStringLiteral("IMG_blob"), QStringLiteral("AP8=")}, {QStringLiteral("E"), QString()}});

    DataSet ds;
    // NUM holds "12" and would become a Float like N, but a column named in this list stays text.
    // Case is ignored, and "other", which matches no column, does no harm.
    StoreToDataSet(list, ds, QStringLiteral("num;other"));
    struct Expected {
        const char *name;
        FieldType type;
        // 0 marks a column whose size is not compared.
        int size;
    };
    // F stays Float because "1", "2,5" and an empty text all pass as numbers, while the time part
    // of DT keeps it from being a Date. Text columns are at least 255 wide, grow to the longest
    // value, as L does to 300, and stop at 10000, where the 20000 characters of H are cut.
    const Expected columns[] = {
        {"F", FieldType::Float, 0},       {"D", FieldType::Date, 0},          {"S", FieldType::WideString, 255},
        {"N", FieldType::Float, 0},       {"DT", FieldType::WideString, 255}, {"L", FieldType::WideString, 300},
        {"NUM", FieldType::WideString, 255}, {"H", FieldType::WideString, 10000}, {"IMG_blob", FieldType::Blob, 0},
        {"E", FieldType::WideString, 255},
    };
    ASSERT_EQ(ds.FieldCount(), int(std::size(columns)));
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const Field *field = ds.Fields().At(i);
        EXPECT_EQ(field->FieldName(), QLatin1String(columns[i].name));
        EXPECT_EQ(field->DataType(), columns[i].type) << columns[i].name;
        if (columns[i].size) {
            EXPECT_EQ(field->Size(), columns[i].size) << columns[i].name;
        }
    }
    ASSERT_EQ(ds.RecordCount(), 3);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("D"))->AsDateTime().date(), QDate(2024, 1, 31));
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("F"))->AsFloat(), 0.0);
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("F"))->IsNull()); // an empty value becomes 0
    EXPECT_EQ(ds.FieldByName(QStringLiteral("H"))->AsString().size(), 10000);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("IMG_blob"))->AsBytes(), QByteArray("\x00\xFF", 2));

    TXMLItem empty;
    // The set still has ten columns and three rows from the first call. An empty list must replace
    // all of that with a single Float column ID and no rows.
    StoreToDataSet(empty, ds, QString());
    ASSERT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(ds.Fields().At(0)->FieldName(), QStringLiteral("ID"));
    EXPECT_EQ(ds.Fields().At(0)->DataType(), FieldType::Float);
    EXPECT_TRUE(ds.IsEmpty());
}

TEST(XmlDataSetTest, DamagedRecordLeavesNoHalfFilledRowPending)
{
    auto ds = AllKinds();
    TXMLItem list;
    TXMLItem *good = list.New(QStringLiteral("R1"));
    good->NamedItem(QStringLiteral("ID"))->SetText(QStringLiteral("1"));
    TXMLItem *bad = list.New(QStringLiteral("R2"));
    bad->NamedItem(QStringLiteral("ID"))->SetText(QStringLiteral("2"));
    // "G" is not a hex digit, so the second record fails once its row has been started. That row
    // must be cancelled, while the first one, already posted, stays: the import is not undone as a
    // whole.
    bad->NamedItem(QStringLiteral("IMG"))->SetText(QStringLiteral("0G"));
    EXPECT_THROW(AppendToDataSet(list, *ds, true), EConvertError);
    EXPECT_EQ(ds->State(), DataSetState::Browse);
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);

    TXMLItem stored;
    stored.New(QStringLiteral("R"))->NamedItem(QStringLiteral("IMG_blob"))->SetText(QStringLiteral("AP8="));
    // Base64 text comes in groups of four characters, so "AP8" without its "=" is refused. The
    // first record is complete and remains as the single row.
    stored.New(QStringLiteral("R"))->NamedItem(QStringLiteral("IMG_blob"))->SetText(QStringLiteral("AP8"));
    DataSet built;
    EXPECT_THROW(StoreToDataSet(stored, built, QString()), EConvertError);
    EXPECT_EQ(built.State(), DataSetState::Browse);
    EXPECT_EQ(built.RecordCount(), 1);
    // The controls must be enabled again when the import ends with an exception, or views of the
    // set would stay frozen.
    EXPECT_FALSE(built.ControlsDisabled());
}
