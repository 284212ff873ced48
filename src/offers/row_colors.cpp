/*
 * Turns the colour marks of an order or batch row into the name of a grid style. AddStyle fills a
 * hash keyed by style name; the row methods run Pick over their marks from weakest to strongest,
 * and Find resolves a name to its colours.
 */
#include "offers/row_colors.h"

QColor RowColorStyles::PlatformColor(int Value)
{
    // The lowest byte is red: 0x000080FF gives red 255, green 128, blue 0.
    const auto v = quint32(Value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void RowColorStyles::AddStyle(int ID, int FC, int BC)
{
    FStyles.insert(StyleName(ID), Style{PlatformColor(FC), PlatformColor(BC)});
}

const RowColorStyles::Style *RowColorStyles::Find(const QString &Name) const
{
    const auto it = FStyles.constFind(Name);
    return it == FStyles.constEnd() ? nullptr : &it.value();
}

void RowColorStyles::Pick(const QVariant &ColorID, bool PositiveOnly, QString &Chosen) const
{
    if (ColorID.isNull() || !ColorID.isValid())
        return;
    bool ok = false;
    const int id = ColorID.toInt(&ok);
    if (!ok || (PositiveOnly && id <= 0))
        return;
    // An ID without a loaded style leaves the earlier choice standing.
    if (FStyles.contains(StyleName(id)))
        Chosen = StyleName(id);
}

QString RowColorStyles::OfferRowStyle(const QVariant &Color, const QVariant &StatusNpColor,
                                      const QVariant &StatusColor) const
{
    QString chosen;
    Pick(Color, true, chosen);
    Pick(StatusNpColor, false, chosen);
    Pick(StatusColor, false, chosen);
    return chosen;
}

QString RowColorStyles::PartRowStyle(const QVariant &Color, const QVariant &StatusColor) const
{
    QString chosen;
    Pick(Color, true, chosen);
    Pick(StatusColor, false, chosen);
    return chosen;
}
