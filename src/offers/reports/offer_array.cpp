/*
 * Keeps script arrays with free lower bounds in one flat list of cells and prints nested values as
 * text. Cell access goes through Offset, which checks an index against its dimension and makes it
 * zero-based. The dump recurses wherever a cell holds another array, lengthening the path as it
 * goes down.
 */
#include "offers/reports/offer_array.h"

#include "platform/errors.h"

#include <QDate>
#include <QDateTime>

OfferArray::OfferArray(int Low, int High)
    : FBounds{{Low, High}}
{
    // Both bounds are included, so -1..3 makes five cells, while 1..0 makes none.
    FCells.resize(qMax(0, High - Low + 1));
}

OfferArray::OfferArray(Bounds Rows, Bounds Columns)
    : FBounds{Rows, Columns}
{
    FCells.resize(qMax(0, Rows.High - Rows.Low + 1) * qMax(0, Columns.High - Columns.Low + 1));
}

qsizetype OfferArray::Offset(int Index, int Dimension) const
{
    // Asking for a second index on a one-dimensional array raises the same error as an index out
    // of bounds.
    if (Dimension >= DimCount())
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: %s"), {QString::number(Index)});
    const Bounds &b = FBounds[size_t(Dimension)];
    if (Index < b.Low || Index > b.High)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: %s"), {QString::number(Index)});
    // With bounds -1..3, index -1 gives 0 and index 3 gives 4.
    return Index - b.Low;
}

QVariant &OfferArray::operator[](int Index)
{
    return FCells[Offset(Index, 0)];
}

const QVariant &OfferArray::operator[](int Index) const
{
    return FCells.at(Offset(Index, 0));
}

QVariant &OfferArray::At(int Row, int Column)
{
    // Width is the number of columns. With rows 1..2 and columns 0..2, At(2, 1) is cell 1 * 3 + 1
    // = 4. Without a second dimension the width does not matter, as Offset raises for the column.
    const qsizetype width = FBounds.size() < 2 ? 0 : FBounds[1].High - FBounds[1].Low + 1;
    return FCells[Offset(Row, 0) * width + Offset(Column, 1)];
}

const QVariant &OfferArray::At(int Row, int Column) const
{
    return const_cast<OfferArray *>(this)->At(Row, Column);
}

const OfferArray *OfferArrayOf(const QVariant &Value)
{
    // The pointer leads into the variant's own storage, so it holds only while Value lives
    // unchanged.
    return Value.metaType() == QMetaType::fromType<OfferArray>() ? static_cast<const OfferArray *>(Value.constData())
                                                                 : nullptr;
}

namespace {

QString CellText(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::QDate: return Value.toDate().toString(Qt::ISODate) + QStringLiteral(" (date)");
    case QMetaType::QDateTime: return Value.toDateTime().toString(Qt::ISODate) + QStringLiteral(" (date)");
    // Fifteen significant digits hide binary rounding noise: 0.1 prints as 0.1.
    case QMetaType::Double: return QString::number(Value.toDouble(), 'g', 15) + QStringLiteral(" (float)");
    case QMetaType::QString: return u'"' + Value.toString() + QStringLiteral("\" (text)");
    case QMetaType::Bool: return Value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return Value.toString() + QStringLiteral(" (int)");
    }
}

void Dump(const QString &Path, const QVariant &Value, QStringList &Lines)
{
    if (!Value.isValid())
        return;
    const OfferArray *array = OfferArrayOf(Value);
    if (!array) {
        Lines << Path + QStringLiteral(" = ") + CellText(Value);
        return;
    }
    QString bounds;
    for (int d = 0; d < array->DimCount(); ++d)
        bounds += QStringLiteral("[%1..%2]").arg(array->DimBounds(d).Low).arg(array->DimBounds(d).High);
    // An array gets its bounds line even when all its cells are empty and print nothing.
    Lines << Path + QStringLiteral(" array") + bounds;
    if (array->DimCount() == 1) {
        // The index is appended to the path, so a nested cell reads like CALC[1][6][0].
        for (int i = array->Low(); i <= array->High(); ++i)
            Dump(Path + QStringLiteral("[%1]").arg(i), (*array)[i], Lines);
        return;
    }
    const OfferArray::Bounds rows = array->DimBounds(0);
    const OfferArray::Bounds columns = array->DimBounds(1);
    for (int r = rows.Low; r <= rows.High; ++r)
        for (int c = columns.Low; c <= columns.High; ++c) {
            // Only a zero of type double is left out; an integer 0 is still listed.
            const QVariant &cell = array->At(r, c);
            // a matrix of figures lists only what is not zero
            if (cell.isValid() && !(cell.typeId() == QMetaType::Double && cell.toDouble() == 0))
                Dump(Path + QStringLiteral("[%1,%2]").arg(r).arg(c), cell, Lines);
        }
}

} // namespace

QString DumpScriptValue(const QString &Name, const QVariant &Value)
{
    QStringList lines;
    Dump(Name, Value, lines);
    // An empty value yields no lines, so the result is a single line break.
    return lines.join(u'\n') + u'\n';
}
