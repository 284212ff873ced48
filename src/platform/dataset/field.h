#pragma once

#include "platform/dataset/field_type.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class DataSet;

// One column of a data set. Its values are those of the data set's active
// record (the current row, or the record being edited or inserted); a field
// is written only while its data set edits or inserts a record.
//
// A data set creates its fields from its field definitions when it opens,
// unless fields were added to it before (persistent fields): those are bound
// to the definitions by name, and calculated and lookup fields are always
// added that way. Fields made from definitions stay until an open brings
// other definitions; then they are made anew.
class Field {
public:
    Field(const QString &fieldName, FieldType dataType, int size = 0, FieldKind kind = FieldKind::Data);
    virtual ~Field();
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    const QString &FieldName() const { return FFieldName; }
    FieldType DataType() const { return FDataType; }
    FieldKind Kind() const { return FKind; }
    bool IsBlob() const { return IsBlobType(FDataType); }
    // Characters of a text (longer texts are cut to it; 0 means no limit).
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    // Position among the data set's fields, -1 before it belongs to one.
    int Index() const { return FIndex; }
    DataSet *Owner() const { return FDataSet; }

    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &label) { FDisplayLabel = label; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    int DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    // The number mask a numeric field is shown with ("###,##0.00", see
    // FormatNumberMask); empty: the plain value text.
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &format) { FDisplayFormat = format; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }

    // The column the provider writes this field to (the field name when empty).
    const QString &Origin() const { return FOrigin; }
    void SetOrigin(const QString &origin) { FOrigin = origin; }
    ProviderFlags Flags() const { return FProviderFlags; }
    void SetProviderFlags(ProviderFlags flags) { FProviderFlags = flags; }

    // A lookup field shows LookupResultField of the LookupDataSet record whose
    // LookupKeyFields equal this data set's KeyFields (names separated by ";").
    void SetLookup(DataSet *lookupDataSet, const QString &lookupKeyFields, const QString &lookupResultField,
                   const QString &keyFields);
    DataSet *LookupDataSet() const;
    const QString &LookupKeyFields() const { return FLookupKeyFields; }
    const QString &LookupResultField() const { return FLookupResultField; }
    const QString &KeyFields() const { return FKeyFields; }
    // With the cache, the lookup data set is read once into a table of keys;
    // RefreshLookupList reads it again.
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool cache);
    void RefreshLookupList();
    // The lookup value for key values of this data set.
    QVariant LookupValue(const QVariant &keys);

    // Values of the active record.
    QVariant Value() const;
    void SetValue(const QVariant &value);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value before the current row was changed (NULL for an inserted row).
    QVariant OldValue() const;

    // The accessors convert as the platform's fields do: a date or time read
    // as a number is its day number (30 December 1899 is 0, the time of day
    // the fraction; the whole day for whole numbers) and a number written
    // into a date names its day; a float read as a whole number is rounded,
    // a half to the even neighbour; a text is read as the number, date or
    // boolean it holds (true when it starts with "T" or "Y"); NULL reads as
    // an empty text, 0, false or an invalid date. What does not convert
    // raises EConvertError naming the value.
    QString AsString() const;
    void SetAsString(const QString &text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(qlonglong(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value) { SetValue(value); }
    // The stored bytes: blobs and byte fields as they are; 8-bit texts in
    // Windows-1251, Unicode texts in UTF-16LE.
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &bytes);

private:
    friend class DataSet;
    friend class FieldList;

    QString FFieldName;
    FieldType FDataType;
    int FSize;
    FieldKind FKind;
    int FIndex = -1;
    DataSet *FDataSet = nullptr;
    QString FDisplayLabel;
    bool FVisible = true;
    int FDisplayWidth = 0;
    QString FDisplayFormat;
    bool FReadOnly = false;
    bool FRequired = false;
    QString FOrigin;
    ProviderFlags FProviderFlags = ProviderFlag::InUpdate | ProviderFlag::InWhere;
    QPointer<DataSet> FLookupDataSet; // a lookup data set may go first
    QString FLookupKeyFields;
    QString FLookupResultField;
    QString FKeyFields;
    bool FLookupCache = false;
    std::unique_ptr<QHash<QString, QVariant>> FLookupList;
};

// A field of a blob type: memo, wide memo, binary blob or graphic.
class BlobField : public Field {
public:
    explicit BlobField(const QString &fieldName, FieldType dataType = FieldType::Blob,
                       FieldKind kind = FieldKind::Data);
    // Length of the stored bytes (see AsBytes).
    qsizetype BlobSize() const { return AsBytes().size(); }
};
