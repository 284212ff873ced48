/*
 * Pins down how data set fields convert values between types, on reading and on writing. The first
 * test stores each table row's value in a field of its own within one record, runs the accessor
 * list over those fields and compares the results with the row's expectations; fields left unset
 * follow and must read as nothing. The second test writes through typed setters and SetValue and
 * examines the exceptions for refused values. Day numbers count from 30 December 1899, and the
 * field formats are shared state that the first test sets and puts back.
 */
#include "platform/dataset/data_set.h"

#include "platform/dataset/field_value.h"
#include "platform/errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An expected value; an invalid one: the accessor raises EConvertError.
const QVariant Raises;

// Gives a moment on the full hour, midnight unless an hour is passed, so At(2026, 12, 17, 18)
// corresponds to the day number 46373.75.
QDateTime At(int Year, int Month, int Day, int Hour = 0)
{
    return QDateTime(QDate(Year, Month, Day), QTime(Hour, 0));
}

// The day number of 17 December 2026.
constexpr int Dec17 = 46373;

// Pairs a getter with the name shown in failure traces; wrapping results in QVariant lets getters
// of different return types share one table and one comparison.
struct Accessor {
    const char *Name;
    std::function<QVariant(const Field &)> Read;
};

// The order is a contract: Case::Expected and the array of NULL results further down are matched
// by position, so a new accessor needs a value at the same place in both. A value left out of
// Expected becomes an invalid QVariant and so demands an exception.
const Accessor Accessors[] = {
    {"AsString", [](const Field &f) { return QVariant(f.AsString()); }},
    {"AsInteger", [](const Field &f) { return QVariant(f.AsInteger()); }},
    {"AsLargeInt", [](const Field &f) { return QVariant(qlonglong(f.AsLargeInt())); }},
    {"AsFloat", [](const Field &f) { return QVariant(f.AsFloat()); }},
    {"AsBoolean", [](const Field &f) { return QVariant(f.AsBoolean()); }},
    {"AsDateTime", [](const Field &f) { return QVariant(f.AsDateTime()); }},
    {"AsBytes", [](const Field &f) { return QVariant(f.AsBytes()); }},
};

struct Case {
    const char *Title;
    FieldType Type;
    QVariant Stored;
    // One expected value per accessor, in the order of Accessors.
    QVariant Expected[std::size(Accessors)];
};

// Serves both AsInteger and AsLargeInt, since QVariant compares integers of different widths by
// value.
QVariant Int(qlonglong Value)
{
    return QVariant(Value);
}

} // namespace

// Every field type read through every accessor, as the fields of the
// platform the stored data comes from convert them.
TEST(FieldConversion, EveryTypeReadThroughEveryAccessor)
{
    // The formats live outside the data set, so they are put back at the end. The expected texts,
    // such as 17.12.2026 for a date, rely on the defaults set next.
    const FieldFormatSettings saved = FieldFormats();
    SetFieldFormats(FieldFormatSettings{});
    // A String field gives one byte per Cyrillic letter, while a WideString field gives two bytes
    // per character, low byte first. Those wide literals contain NULs, so their lengths are passed
    // explicitly, and they are split into pieces because a \0 followed directly by 7 would be read
    // as one octal character.
    const QByteArray cp1251Word("\xD0\xE0\xEC\xE0", 4);
    // Floats round halves to the even neighbour (2.5 to 2, -3.5 to -4), but date fields drop the
    // time: 17.12.2026 18:00 gives 46373, while the float 46373.75 gives 46374. Before day 0 the
    // time still runs forward from midnight although its fraction is subtracted: 29.12.1899 06:00
    // is day -1 and 0.25, which makes -1.25. The value 9000000000 exceeds 32 bits and 1e20 exceeds
    // 64, so AsInteger raises on both and AsLargeInt on the second.
    const Case cases[] = {
        {"text of a whole number", FieldType::String, QStringLiteral("12"),
         {QStringLiteral("12"), Int(12), Int(12), 12.0, false, Raises, QByteArray("12")}},
        {"text of a decimal with a comma", FieldType::WideString, QStringLiteral("2,5"),
         {QStringLiteral("2,5"), Raises, Raises, 2.5, false, Raises, QByteArray("2\0,\0005\0", 6)}},
        {"text starting as Yes", FieldType::String, QStringLiteral("Yes"),
         {QStringLiteral("Yes"), Raises, Raises, Raises, true, Raises, QByteArray("Yes")}},
        {"text of the word True", FieldType::String, QStringLiteral("True"),
         {QStringLiteral("True"), Raises, Raises, Raises, true, Raises, QByteArray("True")}},
        {"Cyrillic text", FieldType::String, QStringLiteral("Рама"),
         {QStringLiteral("Рама"), Raises, Raises, Raises, false, Raises, cp1251Word}},
        {"text of a date", FieldType::WideString, QStringLiteral("17.12.2026"),
         {QStringLiteral("17.12.2026"), Raises, Raises, Raises, false, At(2026, 12, 17),
          QByteArray("1\0" "7\0.\0" "1\0" "2\0.\0" "2\0" "0\0" "2\0" "6\0", 20)}},
        {"empty text", FieldType::String, QString(""),
         {QString(""), Int(0), Int(0), 0.0, false, QDateTime(), QByteArray()}},
        {"memo of a number", FieldType::Memo, QStringLiteral(" 3 "),
         {QStringLiteral(" 3 "), Int(3), Int(3), 3.0, false, Raises, QByteArray(" 3 ")}},
        {"small whole number", FieldType::SmallInt, 7,
         {QStringLiteral("7"), Int(7), Int(7), 7.0, true, At(1900, 1, 6), QByteArray("7")}},
        {"whole number 0", FieldType::Integer, 0,
         {QStringLiteral("0"), Int(0), Int(0), 0.0, false, At(1899, 12, 30), QByteArray("0")}},
        {"whole number of a day", FieldType::Integer, Dec17,
         {QString::number(Dec17), Int(Dec17), Int(Dec17), double(Dec17), true, At(2026, 12, 17),
          QByteArray::number(Dec17)}},
        {"large whole number", FieldType::LargeInt, Q_INT64_C(9000000000),
         {QStringLiteral("9000000000"), Raises, Int(Q_INT64_C(9000000000)), 9e9, true, Raises,
          QByteArray("9000000000")}},
        {"float with nine digits", FieldType::Float, 1234567.89,
         {QStringLiteral("1234567.89"), Int(1234568), Int(1234568), 1234567.89, true,
          QDateTime(QDate(5280, 2, 15), QTime(21, 21, 36)),
          QByteArray("1234567.89")}},
        {"float half rounds to even, down", FieldType::Float, 2.5,
         {QStringLiteral("2.5"), Int(2), Int(2), 2.5, true, At(1900, 1, 1, 12), QByteArray("2.5")}},
        {"float half rounds to even, up", FieldType::Float, -3.5,
         {QStringLiteral("-3.5"), Int(-4), Int(-4), -3.5, true, At(1899, 12, 27, 12), QByteArray("-3.5")}},
        {"float of a day and a time", FieldType::Float, Dec17 + 0.75,
         {QStringLiteral("46373.75"), Int(Dec17 + 1), Int(Dec17 + 1), Dec17 + 0.75, true, At(2026, 12, 17, 18),
          QByteArray("46373.75")}},
        {"float beyond whole numbers", FieldType::Float, 1e20,
         {QStringLiteral("1E20"), Raises, Raises, 1e20, true, Raises, QByteArray("1E20")}},
        {"boolean", FieldType::Boolean, true,
         {QStringLiteral("True"), Int(1), Int(1), 1.0, true, Raises, QByteArray("True")}},
        {"date", FieldType::Date, At(2026, 12, 17),
         {QStringLiteral("17.12.2026"), Int(Dec17), Int(Dec17), double(Dec17), Raises, At(2026, 12, 17),
          QByteArray("17.12.2026")}},
        {"the day 0 as a date", FieldType::Date, At(1899, 12, 30),
         {QStringLiteral("30.12.1899"), Int(0), Int(0), 0.0, Raises, At(1899, 12, 30), QByteArray("30.12.1899")}},
        {"time", FieldType::Time, At(1899, 12, 30, 6),
         {QStringLiteral("06:00:00"), Int(0), Int(0), 0.25, Raises, At(1899, 12, 30, 6), QByteArray("06:00:00")}},
        {"date and time", FieldType::DateTime, At(2026, 12, 17, 18),
         {QStringLiteral("17.12.2026 18:00:00"), Int(Dec17), Int(Dec17), Dec17 + 0.75, Raises,
          At(2026, 12, 17, 18), QByteArray("17.12.2026 18:00:00")}},
        {"date and time before the day 0", FieldType::DateTime, At(1899, 12, 29, 6),
         {QStringLiteral("29.12.1899 06:00:00"), Int(-1), Int(-1), -1.25, Raises, At(1899, 12, 29, 6),
          QByteArray("29.12.1899 06:00:00")}},
        {"bytes", FieldType::Bytes, QByteArray("12"),
         {QStringLiteral("12"), Raises, Raises, Raises, Raises, Raises, QByteArray("12")}},
        {"binary blob", FieldType::Blob, QByteArray("7"),
         {QStringLiteral("7"), Raises, Raises, Raises, Raises, Raises, QByteArray("7")}},
    };

    // One record carries the whole test: fields F0, F1 and so on, one per case in table order,
    // then an N field per type that is left unset and so stays NULL. Position links a case to its
    // field.
    DataSet ds;
    int index = 0;
    for (const Case &c : cases)
        ds.FieldDefs().Add(QStringLiteral("F%1").arg(index++), c.Type);
    // The type's number in the name keeps the names distinct and tells which type failed in the
    // NULL check.
    for (const FieldType type : {FieldType::String, FieldType::WideString, FieldType::SmallInt, FieldType::Integer,
                                 FieldType::LargeInt, FieldType::Float, FieldType::Boolean, FieldType::Date,
                                 FieldType::Time, FieldType::DateTime, FieldType::Bytes, FieldType::Memo,
                                 FieldType::WideMemo, FieldType::Blob, FieldType::Graphic})
        ds.FieldDefs().Add(QStringLiteral("N%1").arg(int(type)), type);
    ds.CreateDataSet();
    // The record is not posted: the accessors read the row still being added, and Cancel drops it
    // at the end.
    ds.Append();
    index = 0;
    for (const Case &c : cases)
        ds.Fields().At(index++)->SetValue(c.Stored);

    // After this loop index stands at the first N field, which is why the NULL loop has no
    // starting value of its own.
    index = 0;
    for (const Case &c : cases) {
        const Field &field = *ds.Fields().At(index++);
        for (size_t a = 0; a < std::size(Accessors); ++a) {
            SCOPED_TRACE(std::string(c.Title) + ", " + Accessors[a].Name);
            // This asks about the QVariant, not its content. One holding a null QDateTime is
            // valid, so empty text read by AsDateTime must return no date instead of raising.
            if (!c.Expected[a].isValid()) {
                EXPECT_THROW(Accessors[a].Read(field), EConvertError);
                continue;
            }
            // If the read throws, this stays invalid, so the comparison fails as well and the loop
            // goes on to the next accessor.
            QVariant read;
            EXPECT_NO_THROW(read = Accessors[a].Read(field));
            EXPECT_EQ(read, c.Expected[a]);
        }
    }
    // NULL of every type reads as nothing: an empty text, 0, false, no date.
    for (; index < ds.Fields().Count(); ++index) {
        const Field &field = *ds.Fields().At(index);
        SCOPED_TRACE(field.FieldName().toStdString());
        // Matched by position with Accessors. Qt treats null and empty strings as equal, so the
        // check accepts either.
        const QVariant nothing[] = {QString(), 0, qlonglong(0), 0.0, false, QDateTime(), QByteArray()};
        for (size_t a = 0; a < std::size(Accessors); ++a)
            EXPECT_EQ(Accessors[a].Read(field), nothing[a]) << Accessors[a].Name;
    }
    ds.Cancel();
    SetFieldFormats(saved);
}

// Writing converts the same way: a day number into a date, a date into a
// number; what does not convert names the value in a translated message.
TEST(FieldConversion, WritesConvertAsReadsDoAndRefusalsNameTheValue)
{
    DataSet ds;
    ds.FieldDefs().Add(QStringLiteral("D"), FieldType::Date);
    ds.FieldDefs().Add(QStringLiteral("DT"), FieldType::DateTime);
    ds.FieldDefs().Add(QStringLiteral("Q"), FieldType::Float);
    ds.FieldDefs().Add(QStringLiteral("B"), FieldType::Boolean);
    ds.CreateDataSet();
    ds.Append();
    Field &date = *ds.FieldByName(QStringLiteral("D"));
    Field &moment = *ds.FieldByName(QStringLiteral("DT"));
    Field &quantity = *ds.FieldByName(QStringLiteral("Q"));
    Field &flag = *ds.FieldByName(QStringLiteral("B"));

    date.SetAsFloat(Dec17 + 0.75); // a date keeps its day only
    EXPECT_EQ(date.AsDateTime(), At(2026, 12, 17));
    // A whole day number means midnight; 18:00 in the next write adds 18/24, which makes 46373.75.
    moment.SetAsInteger(Dec17);
    EXPECT_EQ(moment.AsDateTime(), At(2026, 12, 17));
    quantity.SetAsDateTime(At(2026, 12, 17, 18));
    EXPECT_EQ(quantity.AsFloat(), Dec17 + 0.75);
    // Writing takes a shortened word in lower case, yet it is stricter than reading: a String
    // field holding an unrelated word reads as false, whereas "да" is refused below.
    flag.SetAsString(QStringLiteral("fal"));
    EXPECT_FALSE(flag.AsBoolean());
    flag.SetAsString(QStringLiteral("t"));
    EXPECT_TRUE(flag.AsBoolean());

    // Message is the template with %s still in place; the refused value is expected separately, as
    // the single argument. For the bool that argument is "true", as QVariant writes it. The text
    // 31.02.2026 has the form of a date but names a day that does not exist.
    const struct {
        Field *Target;
        QVariant Value;
        QString Message;
    } refusals[] = {
        {&quantity, QStringLiteral("12a"), QStringLiteral("{Значение '%s' не является числом}")},
        {&flag, QStringLiteral("да"), QStringLiteral("{Значение '%s' не является логическим значением}")},
        {&date, true, QStringLiteral("{Значение '%s' не является датой}")},
        {&date, QStringLiteral("31.02.2026"), QStringLiteral("{Значение '%s' не является датой}")},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.Value.toString().toStdString());
        // EXPECT_THROW would check the type alone, and here the template and arguments matter too.
        // ADD_FAILURE is reached when SetValue accepts the value.
        try {
            r.Target->SetValue(r.Value);
            ADD_FAILURE() << "no refusal";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.RawMessage(), r.Message);
            EXPECT_EQ(error.Arguments(), QStringList{r.Value.toString()});
        }
    }
    ds.Cancel();
}
