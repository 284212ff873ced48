/*
 * Copies rows between data sets and XML, where an item stands for a table, its sub-items for rows
 * and theirs for columns. LoadFromDataSet writes rows out, and AppendToDataSet fills a data set
 * whose fields already exist. StoreToDataSet instead rebuilds the data set: it guesses each
 * column's type from the texts, creates the set and then appends the rows. Blobs are written in
 * two forms, hex under the field's name and Base64 under that name plus "_blob", and the two
 * readers use different ones.
 */
#include "foundation/dataset/xml_data_set.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/errors.h"

#include <algorithm>

namespace {

constexpr int DefaultStringSize = 255;
constexpr int LargestStringSize = 10000;

bool IsHexBlob(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Graphic || type == FieldType::Memo;
}

bool IsFloatOrInteger(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Integer || type == FieldType::SmallInt;
}

// Days since 30 December 1899, the fraction being the time of day.
double DateTimeToSerial(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    static const qint64 base = DayZero().toJulianDay();
    // 1 January 1900 at 18:00 gives 2.75: two whole days, plus 64800000 of 86400000 milliseconds.
    return double(value.date().toJulianDay() - base) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

bool ReadsAsFloat(const QString &text)
{
    try {
        XMLTextToFloat(text);
        return true;
    } catch (const EConvertError &) {
        return false;
    }
}

bool ReadsAsDate(const QString &text)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // A dash among the first four characters rules out a date, so "-5" and "12-34" fail at once,
    // while "2024-01-31" has its first dash at index 4 and goes on to TextToDate.
    return !(dash >= 0 && dash < 4) && TextToDate(text).isValid();
}

struct ColumnGuess {
    bool Float = true;
    bool Date = true;
    bool AllEmpty = true;
    bool Blob = false;
    int Length = DefaultStringSize;
};

// Float and Date start true and can only be cleared, so a single text that does not fit decides
// for the whole column: "12" and "abc" together give neither.
ColumnGuess GuessColumn(TXMLItem &item, const QString &name)
{
    ColumnGuess guess;
    for (int r = 0; r < item.SubItemCount(); ++r) {
        TXMLItem *value = item.SubItems(r)->NamedItem(name);
        const QString &text = value->Text();
        // An empty value says nothing about the type, so a column of "" and "1.5" still counts as
        // a float.
        if (text.isEmpty())
            continue;
        guess.AllEmpty = false;
        if (value->Name().contains(QLatin1String("_blob"))) {
            guess.Blob = true;
            // Base64 text is neither tried as a number or date nor measured for the string length.
            continue;
        }
        if (!ReadsAsFloat(text))
            guess.Float = false;
        if (!ReadsAsDate(text)) {
            guess.Date = false;
            // The length only grows from 255: a longest text of 300 characters gives 300, one of
            // 40 leaves 255.
            guess.Length = std::max(guess.Length, int(text.size()));
        }
    }
    return guess;
}

} // namespace

void LoadRecordFromDataSet(TXMLItem &item, DataSet &DS)
{
    for (const auto &field : DS.Fields()) {
        TXMLItem *child = item.NamedItem(field->FieldName());
        const FieldType type = field->DataType();
        if (IsHexBlob(type)) {
            const QByteArray bytes = field->AsBytes();
            child->SetText(StreamToHex(bytes));
            // The same bytes a second time: AssignToDataSet reads the hex text, while
            // StoreToDataSet recognises a blob column by "_blob" in its name and decodes Base64.
            item.NamedItem(field->FieldName() + QStringLiteral("_blob"))->SetText(StreamToBase64(bytes));
        } else if (IsFloatOrInteger(type)) {
            child->SetAsFloat(field->AsFloat());
        } else if (IsDateTimeType(type)) {
            child->SetText(field->AsString());
            // The serial number sits below the text item, so the date is there both as text and as
            // a number.
            child->NamedItem(QStringLiteral("datetime"))->SetAsFloat(DateTimeToSerial(field->AsDateTime()));
        } else {
            child->SetText(field->AsString());
        }
    }
}

void LoadFromDataSet(TXMLItem &item, DataSet &DS)
{
    // The readers here take rows by position, so the record number in the name serves only as a
    // label.
    for (DS.First(); !DS.Eof(); DS.Next())
        LoadRecordFromDataSet(*item.New(QStringLiteral("R") + QString::number(DS.RecNo())), DS);
}

void AssignToDataSet(TXMLItem &item, DataSet &DS)
{
    for (int i = 0; i < item.SubItemCount(); ++i) {
        TXMLItem *child = item.SubItems(i);
        Field *field = DS.FindField(child->Name());
        // Columns without a field of that name are passed over, which normally includes the
        // "_blob" twins, and so are lookup and calculated fields.
        if (!field || field->Kind() != FieldKind::Data)
            continue;
        if (IsHexBlob(field->DataType())) {
            field->SetAsBytes(HexToStream(child->Text()));
        } else if (field->DataType() != FieldType::Float) {
            field->SetAsString(child->Text());
        } else if (const double value = child->AsFloat(); value == 0) {
            // A float of 0 is stored as null; integer fields took the branch above, so their "0"
            // goes in as text.
            field->Clear();
        } else {
            field->SetAsFloat(value);
        }
    }
}

void AppendToDataSet(TXMLItem &item, DataSet &DS, bool ClearDataSet)
{
    if (ClearDataSet)
        EmptyClientDataSet(DS);
    for (int i = 0; i < item.SubItemCount(); ++i)
        AppendRecord(DS, [&] { AssignToDataSet(*item.SubItems(i), DS); });
}

void StoreToDataSet(TXMLItem &item, DataSet &DS, const QString &StringFields)
{
    DS.DisableControls();
    const EnableControlsOnExit enable(DS);
    // Rows and old definitions must be gone before the new columns are defined; the data set stays
    // closed until CreateDataSet.
    EmptyClientDataSet(DS);
    DS.Close();
    DS.FieldDefs().Clear();

    // Semicolons at both ends make only whole names match: "Code;Name" becomes ";CODE;NAME;", in
    // which ";NAM;" is not found.
    const QString strings = QLatin1Char(';') + StringFields.toUpper() + QLatin1Char(';');
    TXMLItem *first = item.SubItemCount() > 0 ? item.SubItems(0) : nullptr;
    if (first) {
        // The first record gets every column that any record has.
        for (int r = 1; r < item.SubItemCount(); ++r) {
            TXMLItem *record = item.SubItems(r);
            for (int c = 0; c < record->SubItemCount(); ++c)
                first->NamedItem(record->SubItems(c)->Name());
        }
        for (int c = 0; c < first->SubItemCount(); ++c) {
            const QString name = first->SubItems(c)->Name();
            ColumnGuess guess = GuessColumn(item, name);
            // A listed column is kept as text, so "007" does not turn into 7. The Blob flag is
            // left alone and still wins below.
            if (strings.contains(QLatin1Char(';') + name.toUpper() + QLatin1Char(';')))
                guess.AllEmpty = guess.Float = guess.Date = false;
            // A name that occurs twice in the first record is defined once.
            if (DS.FieldDefs().IndexOf(name) >= 0)
                continue;
            // The order matters: a column whose texts pass as both number and date becomes a
            // float. An all-empty column still has both flags set, so AllEmpty sends it on to a
            // string of 255.
            if (guess.Blob)
                DS.FieldDefs().Add(name, FieldType::Blob);
            else if (guess.Float && !guess.AllEmpty)
                DS.FieldDefs().Add(name, FieldType::Float);
            else if (guess.Date && !guess.AllEmpty)
                DS.FieldDefs().Add(name, FieldType::Date);
            else
                DS.FieldDefs().Add(name, FieldType::WideString, std::min(guess.Length, LargestStringSize));
        }
    }
    // Without records there are no columns to define, so a lone "ID" keeps the data set from being
    // created without one.
    if (DS.FieldDefs().Count() == 0)
        DS.FieldDefs().Add(QStringLiteral("ID"), FieldType::Float);
    DS.CreateDataSet();

    const int columns = first ? first->SubItemCount() : 0;
    for (int r = 0; r < item.SubItemCount(); ++r) {
        TXMLItem *record = item.SubItems(r);
        AppendRecord(DS, [&] {
            for (int c = 0; c < columns && c < record->SubItemCount(); ++c) {
                TXMLItem *child = record->SubItems(c);
                // Fields are found by name, so records may list their columns in different orders.
                Field *field = DS.FindField(child->Name());
                if (!field)
                    continue;
                if (field->DataType() == FieldType::Blob)
                    field->SetAsBytes(Base64ToStream(child->Text()));
                else if (field->DataType() == FieldType::Float)
                    field->SetAsFloat(child->AsFloat());
                else
                    field->SetAsString(child->Text());
            }
        });
    }
}
