#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>

// The grid content styles of the colour dictionary ("ColorStyle" + ID, one
// per Colors row) and the rules that pick a row's style from its marks.
class RowColorStyles {
public:
    struct Style {
        QColor Font;
        QColor Background;
    };

    // Colours as the platform's 0x00BBGGRR integers.
    void AddStyle(int ID, int FC, int BC);
    void Clear() { FStyles.clear(); }
    // The style of that name, or nullptr.
    const Style *Find(const QString &Name) const;

    // Order rows: the manual mark (above 0), then the production status
    // colour, then the order status colour; a later rule that names an
    // existing style wins. Empty: no style.
    QString OfferRowStyle(const QVariant &Color, const QVariant &StatusNpColor, const QVariant &StatusColor) const;
    // Batch rows: the manual mark, then the batch status colour.
    QString PartRowStyle(const QVariant &Color, const QVariant &StatusColor) const;

    static QString StyleName(int ID) { return QStringLiteral("ColorStyle") + QString::number(ID); }
    static QColor PlatformColor(int Value);

private:
    void Pick(const QVariant &ColorID, bool PositiveOnly, QString &Chosen) const;

    QHash<QString, Style> FStyles;
};
