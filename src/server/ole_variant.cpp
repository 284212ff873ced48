#include "server/ole_variant.h"

#include "platform/errors.h"

OleVariantArray OleVariantArray::Bounded(int Low, int High)
{
    OleVariantArray array;
    array.LowBound = Low;
    array.Items.resize(qMax(0, High - Low + 1));
    return array;
}

const QVariant &OleVariantArray::At(int Index) const
{
    if (Index < LowBound || Index > HighBound())
        throw ERangeError(QStringLiteral("{Индекс массива вне границ}: %d"), {QString::number(Index)});
    return Items.at(Index - LowBound);
}

void OleVariantArray::Set(int Index, const QVariant &Value)
{
    At(Index);
    Items[Index - LowBound] = Value;
}

void SetBytePair(OleVariantArray &Array, int First, const QByteArray &Bytes)
{
    Array.Set(First, QVariant::fromValue(qint64(Bytes.size())));
    Array.Set(First + 1, QByteArray(Bytes).append('\0'));
}

OleVariantArray ArrayOf(const QVariant &Value)
{
    if (Value.metaType() != QMetaType::fromType<OleVariantArray>())
        throw EConvertError(QStringLiteral("{Ожидается массив}"));
    return Value.value<OleVariantArray>();
}
