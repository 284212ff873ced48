/*
 * Implements arrays whose first index need not be 0, with every access by index passing through
 * one range check.
 */
#include "server/ole_variant.h"

#include "platform/errors.h"

OleVariantArray OleVariantArray::Bounded(int Low, int High)
{
    OleVariantArray array;
    array.LowBound = Low;
    // Both bounds count, so 1 to 3 gives three elements; a High below Low gives an empty array.
    array.Items.resize(qMax<qint64>(0, qint64(High) - Low + 1));
    return array;
}

const QVariant &OleVariantArray::At(int Index) const
{
    const qint64 offset = qint64(Index) - LowBound;
    if (offset < 0 || offset >= Items.size())
        throw ERangeError(QStringLiteral("{Индекс массива вне границ}: %d"), {QString::number(Index)});
    return Items.at(offset);
}

void OleVariantArray::Set(int Index, const QVariant &Value)
{
    // Called only for its range check, which raises before anything is written.
    At(Index);
    Items[qint64(Index) - LowBound] = Value;
}

void SetBytePair(OleVariantArray &Array, int First, const QByteArray &Bytes)
{
    Array.Set(First, QVariant::fromValue(qint64(Bytes.size())));
    // The zero is appended to a copy and is not counted in the size stored before it.
    Array.Set(First + 1, QByteArray(Bytes).append('\0'));
}

OleVariantArray ArrayOf(const QVariant &Value)
{
    if (Value.metaType() != QMetaType::fromType<OleVariantArray>())
        throw EConvertError(QStringLiteral("{Ожидается массив}"));
    return Value.value<OleVariantArray>();
}
