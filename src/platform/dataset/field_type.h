#pragma once

#include <QFlags>

// What a field holds. The value of each type travels as one QVariant type:
// texts QString; SmallInt and Integer int; LargeInt qlonglong; Float double;
// Boolean bool; Date, Time and DateTime QDateTime (local time; a Time keeps
// the day 30 December 1899); Bytes and the binary blobs QByteArray. An
// invalid QVariant is NULL.
//
// String and Memo are texts of the 8-bit code page (Windows-1251 columns);
// WideString and WideMemo are Unicode texts (UTF8 columns).
enum class FieldType : quint8 {
    Unknown,
    String,
    WideString,
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Boolean,
    Date,
    Time,
    DateTime,
    Bytes,
    Memo,
    WideMemo,
    Blob,
    Graphic,
};

// Data fields hold stored values; calculated fields are filled by the data
// set's OnCalcFields handler; lookup fields take a value of another data set.
enum class FieldKind : quint8 { Data, Calculated, Lookup };

// How a provider writes a field: InUpdate fields are written, InWhere fields
// find the row when all values locate it, InKey fields find it by key.
enum class ProviderFlag : quint8 { InUpdate = 1, InWhere = 2, InKey = 4 };
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

bool IsBlobType(FieldType type);
bool IsTextType(FieldType type);     // String, WideString, Memo, WideMemo
bool IsDateTimeType(FieldType type); // Date, Time, DateTime
bool IsNumberType(FieldType type);   // SmallInt, Integer, LargeInt, Float
