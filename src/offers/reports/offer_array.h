#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

// A variant array as the user scripts receive it: one or two dimensions,
// each with its own lower and upper bound (the scripts index from -1, 0 or
// 1). Cells start empty. Carried in a QVariant to the report host, which
// turns it into a script array with the same bounds.
class OfferArray {
public:
    struct Bounds {
        int Low = 0;
        int High = -1;
    };

    OfferArray() = default;
    OfferArray(int Low, int High);
    OfferArray(Bounds Rows, Bounds Columns);

    int DimCount() const { return int(FBounds.size()); }
    const Bounds &DimBounds(int Dimension) const { return FBounds.at(size_t(Dimension)); }
    int Low() const { return FBounds.empty() ? 0 : FBounds.front().Low; }
    int High() const { return FBounds.empty() ? -1 : FBounds.front().High; }
    // The cells in row order (the last index runs fastest).
    const QVariantList &Cells() const { return FCells; }

    // A cell by its index (or indexes); raises ERangeError outside the bounds.
    QVariant &operator[](int Index);
    const QVariant &operator[](int Index) const;
    QVariant &At(int Row, int Column);
    const QVariant &At(int Row, int Column) const;

    operator QVariant() const { return QVariant::fromValue(*this); }

private:
    qsizetype Offset(int Index, int Dimension) const;

    std::vector<Bounds> FBounds;
    QVariantList FCells;
};

Q_DECLARE_METATYPE(OfferArray)

// The array inside a variant; nullptr when it holds none.
const OfferArray *OfferArrayOf(const QVariant &Value);

// A readable dump of a value handed to a script, one cell a line with its
// indexes: "[1][0] = 15 (int)". Empty cells are left out.
QString DumpScriptValue(const QString &Name, const QVariant &Value);
