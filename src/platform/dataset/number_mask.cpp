#include "platform/dataset/number_mask.h"

#include <cmath>

namespace {

bool IsPlace(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.');
}

// Adds one unit in the last place of a digit string; a carry out of the
// first digit makes the string one digit longer.
bool IncrementDigits(QString &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
        digits[i] = QLatin1Char('0');
    }
    digits.prepend(QLatin1Char('1'));
    return true;
}

// The integer and fraction digits of a non-negative finite number rounded to
// maxFraction decimals; leading integer zeros may remain.
void RoundedDigits(double magnitude, int maxFraction, QString &integer, QString &fraction)
{
    integer.clear();
    fraction.clear();
    if (magnitude == 0)
        return;
    // 15 significant digits: d.dddddddddddddde±x
    const QString scientific = QString::number(magnitude, 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(1) + scientific.mid(2, e - 2);
    qsizetype integerCount = scientific.mid(e + 1).toInt() + 1;
    const qsizetype keep = integerCount + maxFraction;
    if (keep < 0)
        return;
    if (keep < digits.size()) {
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        if (up && IncrementDigits(digits))
            ++integerCount;
    }
    if (integerCount > digits.size())
        digits += QString(integerCount - digits.size(), QLatin1Char('0'));
    if (integerCount < 0) {
        digits.prepend(QString(-integerCount, QLatin1Char('0')));
        integerCount = 0;
    }
    integer = digits.left(integerCount);
    fraction = digits.mid(integerCount);
}

// The digits grouped by three from the right.
QString Grouped(const QString &digits, QChar separator)
{
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return result;
}

bool AllZero(const QString &digits)
{
    for (const QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

} // namespace

QString FormatNumberMask(const QString &mask, double value, QChar decimalSeparator, QChar thousandSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    qsizetype first = 0;
    while (first < mask.size() && !IsPlace(mask[first]))
        ++first;
    qsizetype last = mask.size() - 1;
    while (last >= first && !IsPlace(mask[last]))
        --last;
    if (first > last)
        return QString::number(value, 'g', 15).replace(QLatin1Char('.'), decimalSeparator);

    QString places;
    bool grouped = false;
    for (qsizetype i = first; i <= last; ++i) {
        if (IsPlace(mask[i]))
            places += mask[i];
        else if (mask[i] == QLatin1Char(',') && !places.contains(QLatin1Char('.')))
            grouped = true;
    }
    const qsizetype dot = places.indexOf(QLatin1Char('.'));
    const QString integerPlaces = dot < 0 ? places : places.left(dot);
    const QString fractionPlaces = dot < 0 ? QString() : places.mid(dot + 1).remove(QLatin1Char('.'));
    const qsizetype minInteger = integerPlaces.count(QLatin1Char('0'));
    const qsizetype minFraction = fractionPlaces.lastIndexOf(QLatin1Char('0')) + 1;

    QString integer;
    QString fraction;
    RoundedDigits(std::fabs(value), int(fractionPlaces.size()), integer, fraction);
    while (!integer.isEmpty() && integer[0] == QLatin1Char('0'))
        integer.remove(0, 1);
    if (integer.size() < minInteger)
        integer.prepend(QString(minInteger - integer.size(), QLatin1Char('0')));
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() < minFraction)
        fraction += QString(minFraction - fraction.size(), QLatin1Char('0'));

    QString result;
    if (value < 0 && !(AllZero(integer) && AllZero(fraction)))
        result += QLatin1Char('-');
    result += mask.left(first) + (grouped ? Grouped(integer, thousandSeparator) : integer);
    if (!fraction.isEmpty())
        result += decimalSeparator + fraction;
    return result + mask.mid(last + 1);
}
