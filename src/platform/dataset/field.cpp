/*
 * Turns the value a data set holds for one column into the type a caller asks for and back, and
 * finds lookup values. A field keeps no value of its own: reads go through Value() to the data
 * set's active record and then through the conversions of field_value, and writes end in SetValue,
 * which hands the value to the data set. FDataSet and FIndex are set when FieldList::Add takes the
 * field in; before that, reads give NULL and writes raise EDatabaseError. A lookup field answers
 * either from its own table of keys or by asking the lookup data set.
 */
#include "platform/dataset/field.h"

#include "platform/ansi_code_page.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/errors.h"

#include <QStringDecoder>

#include <cmath>

namespace {

// Makes one hash key of one or several key values. The separator keeps neighbours apart: ("1",
// "23") and ("12", "3") would both be "123" without it. Because values are compared as text, an
// int 5 finds a record whose key is a 64-bit 5.
QString KeyText(const QVariant &keys)
{
    if (keys.typeId() != QMetaType::QVariantList)
        return keys.toString();
    QStringList parts;
    for (const QVariant &key : keys.toList())
        parts << key.toString();
    return parts.join(QChar(0x1F));
}

// size() counts 16-bit units, hence the doubling; no terminator or byte order mark is added. The
// low byte comes first on every platform, so "A" (U+0041) gives 41 00.
QByteArray Utf16Bytes(const QString &text)
{
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

QString FromUtf16Bytes(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf16LE);
    return decoder(bytes);
}

// A float read as an integer is rounded, a half to the even neighbour
// (nearbyint follows the rounding mode, which is to nearest, ties to even).
QVariant Rounded(const QVariant &value)
{
    return value.typeId() == QMetaType::Double ? QVariant(std::nearbyint(value.toDouble())) : value;
}

} // namespace

Field::Field(const QString &fieldName, FieldType dataType, int size, FieldKind kind)
    : FFieldName(fieldName)
    , FDataType(dataType)
    , FSize(size)
    , FKind(kind)
{
    if (fieldName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("{Не задано имя поля}"));
    // Calculated and lookup fields are not stored, so by default a provider neither writes them
    // nor uses them to find the row.
    if (kind != FieldKind::Data)
        FProviderFlags = {};
}

Field::~Field() = default;

void Field::SetLookup(DataSet *lookupDataSet, const QString &lookupKeyFields, const QString &lookupResultField,
                      const QString &keyFields)
{
    FLookupDataSet = lookupDataSet;
    FLookupKeyFields = lookupKeyFields;
    FLookupResultField = lookupResultField;
    FKeyFields = keyFields;
    // The table was built from the former data set and field names; dropping it makes the next
    // LookupValue build a new one.
    FLookupList.reset();
}

DataSet *Field::LookupDataSet() const
{
    return FLookupDataSet.data();
}

void Field::SetLookupCache(bool cache)
{
    FLookupCache = cache;
    FLookupList.reset();
}

// Dropping the table first means that none is left when the cache is off or the lookup data set is
// closed.
void Field::RefreshLookupList()
{
    FLookupList.reset();
    if (FLookupCache && FLookupDataSet && FLookupDataSet->Active()) {
        FLookupList = std::make_unique<QHash<QString, QVariant>>();
        const QStringList keyNames = FLookupKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        std::vector<const Field *> keys;
        for (const QString &name : keyNames)
            keys.push_back(FLookupDataSet->FieldByName(name));
        const Field *result = FLookupDataSet->FieldByName(FLookupResultField);
        for (int i = FLookupDataSet->RecordCount() - 1; i >= 0; --i) {
            QVariantList values;
            for (const Field *key : keys)
                values << FLookupDataSet->ValueAt(i, key->Index());
            // Walking backwards lets the first record of a key win.
            FLookupList->insert(KeyText(keys.size() == 1 ? values.first() : QVariant(values)),
                                FLookupDataSet->ValueAt(i, result->Index()));
        }
    }
}

QVariant Field::LookupValue(const QVariant &keys)
{
    if (!FLookupDataSet || !FLookupDataSet->Active())
        return {};
    if (FLookupCache) {
        // The table is built at the first lookup and then reused, so later changes in the lookup
        // data set are not seen here until RefreshLookupList runs. The checks above are the ones
        // RefreshLookupList makes, so a table exists afterwards. A key it does not hold gives
        // NULL.
        if (!FLookupList)
            RefreshLookupList();
        return FLookupList->value(KeyText(keys));
    }
    return FLookupDataSet->Lookup(FLookupKeyFields, keys, FLookupResultField);
}

QVariant Field::Value() const
{
    if (!FDataSet || FIndex < 0)
        return {};
    return FDataSet->ActiveValue(FIndex);
}

void Field::SetValue(const QVariant &value)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("{Поле %s не принадлежит набору данных}"), {FFieldName});
    FDataSet->SetFieldValue(*this, value);
}

bool Field::IsNull() const
{
    return IsNullValue(Value());
}

QVariant Field::OldValue() const
{
    if (!FDataSet || FIndex < 0)
        return {};
    return FDataSet->OldValue(FIndex);
}

QString Field::AsString() const
{
    return FieldValueToText(FDataType, Value());
}

// A blank text clears a number, date, boolean or byte field, but is stored as it is in a text
// field.
void Field::SetAsString(const QString &text)
{
    SetValue(TextToFieldValue(FDataType, text));
}

// Rounding comes first because ToFieldValue refuses a float with a fraction: 2.5 reads as 2 and
// 3.5 as 4. Rounded leaves texts alone, so a text field holding "2.5" raises EConvertError, while
// a blank text reads as 0.
int Field::AsInteger() const
{
    return IsNull() ? 0 : ToFieldValue(FieldType::Integer, Rounded(Value())).toInt();
}

qint64 Field::AsLargeInt() const
{
    return IsNull() ? 0 : ToFieldValue(FieldType::LargeInt, Rounded(Value())).toLongLong();
}

double Field::AsFloat() const
{
    return IsNull() ? 0.0 : ToFieldValue(FieldType::Float, Value()).toDouble();
}

bool Field::AsBoolean() const
{
    if (IsNull())
        return false;
    // A text is true when it starts as "True" or "Yes" does.
    if (IsTextType(FDataType)) {
        const QString text = AsString();
        // Only the first character counts, so "1" or an empty text is false and raises nothing.
        return !text.isEmpty() && QStringLiteral("TtYy").contains(text.front());
    }
    return ToFieldValue(FieldType::Boolean, Value()).toBool();
}

QDateTime Field::AsDateTime() const
{
    return IsNull() ? QDateTime() : ToFieldValue(FieldType::DateTime, Value()).toDateTime();
}

// SetAsBytes mirrors these cases, so a change to one encoding must be made in both. Types without
// a byte form of their own travel as UTF-8 text: the integer 12 gives the two bytes of "12".
QByteArray Field::AsBytes() const
{
    const QVariant value = Value();
    switch (FDataType) {
    case FieldType::String:
    case FieldType::Memo: return TextToAnsi(value.toString());
    case FieldType::WideString:
    case FieldType::WideMemo: return Utf16Bytes(value.toString());
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: return value.toByteArray();
    default: return AsString().toUtf8();
    }
}

void Field::SetAsBytes(const QByteArray &bytes)
{
    switch (FDataType) {
    case FieldType::String:
    case FieldType::Memo: SetValue(AnsiToText(bytes)); return;
    case FieldType::WideString:
    case FieldType::WideMemo: SetValue(FromUtf16Bytes(bytes)); return;
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: SetValue(bytes); return;
    default: SetAsString(QString::fromUtf8(bytes));
    }
}

BlobField::BlobField(const QString &fieldName, FieldType dataType, FieldKind kind)
    : Field(fieldName, dataType, 0, kind)
{
    // The base constructor has already run, so a blank name is reported before a wrong type.
    if (!IsBlobType(dataType))
        throw EDatabaseError(QStringLiteral("{Поле %s не может быть полем блоба}"), {fieldName});
}
