#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QVariant>

// The values the automation interface hands out, as variants: empty (an
// invalid QVariant), int, double, QString, bool, uchar (a byte), qint64,
// QByteArray (a byte array with bounds 0 to size - 1) and OleVariantArray.

// A one-dimensional variant array with fixed bounds LowBound to
// LowBound + Items.size() - 1; elements not filled stay empty. A client may
// send any lower bound, so the bounds are worked out in 64 bits: the high
// bound of an array starting near the end of the int range need not fit one.
struct OleVariantArray {
    int LowBound = 0;
    QList<QVariant> Items;

    // An array with bounds Low to High, every element empty.
    static OleVariantArray Bounded(int Low, int High);
    qint64 HighBound() const { return qint64(LowBound) + Items.size() - 1; }
    // Element Index; a bound outside the array raises ERangeError.
    const QVariant &At(int Index) const;
    void Set(int Index, const QVariant &Value);
    QVariant ToVariant() const { return QVariant::fromValue(*this); }

    bool operator==(const OleVariantArray &Other) const = default;
};
Q_DECLARE_METATYPE(OleVariantArray)

// A stream's bytes as the byte pair's two elements: the size as a 64-bit
// integer, then a byte array of size + 1 bytes whose last byte is 0.
void SetBytePair(OleVariantArray &Array, int First, const QByteArray &Bytes);

// The array a variant holds; a variant that holds none raises EConvertError.
OleVariantArray ArrayOf(const QVariant &Value);
