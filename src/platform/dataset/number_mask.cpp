#include "platform/dataset/number_mask.h"

#include <QStringList>

#include <algorithm>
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

// The first 15 significant digits of a positive finite number, and how many
// of them stand before the decimal point (0 or fewer for a number below 1).
void SignificantDigits(double magnitude, QString &digits, qsizetype &integerCount)
{
    // d.dddddddddddddde±x
    const QString scientific = QString::number(magnitude, 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    digits = scientific.left(1) + scientific.mid(2, e - 2);
    integerCount = scientific.mid(e + 1).toInt() + 1;
}

// Keeps the first `keep` digits, a half rounded away from zero; a carry out
// of the first digit moves the decimal point one place to the right.
void RoundDigits(QString &digits, qsizetype &integerCount, qsizetype keep)
{
    if (keep >= digits.size())
        return;
    const bool up = digits[keep] >= QLatin1Char('5');
    digits.truncate(keep);
    if (up && IncrementDigits(digits))
        ++integerCount;
}

// The integer and fraction digits of a non-negative finite number rounded to
// maxFraction decimals; leading integer zeros may remain.
void RoundedDigits(double magnitude, int maxFraction, QString &integer, QString &fraction)
{
    integer.clear();
    fraction.clear();
    if (magnitude == 0)
        return;
    QString digits;
    qsizetype integerCount = 0;
    SignificantDigits(magnitude, digits, integerCount);
    const qsizetype keep = integerCount + maxFraction;
    if (keep < 0)
        return;
    RoundDigits(digits, integerCount, keep);
    if (integerCount > digits.size())
        digits += QString(integerCount - digits.size(), QLatin1Char('0'));
    if (integerCount < 0) {
        digits.prepend(QString(-integerCount, QLatin1Char('0')));
        integerCount = 0;
    }
    integer = digits.left(integerCount);
    fraction = digits.mid(integerCount);
}

// The digits of a non-zero finite number rounded to `precision` significant
// ones (at most 15), with the power of ten of the first.
void PrecisionDigits(double value, int precision, QString &digits, int &exponent)
{
    qsizetype integerCount = 0;
    SignificantDigits(std::fabs(value), digits, integerCount);
    RoundDigits(digits, integerCount, std::clamp(precision, 1, 15));
    exponent = int(integerCount - 1);
}

QString Exponent(int exponent, bool plusSign, int minDigits)
{
    const QString sign = exponent < 0 ? QStringLiteral("-") : plusSign ? QStringLiteral("+") : QString();
    return QLatin1Char('E') + sign + QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
}

QString NotFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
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

// One section of a mask; shownZero tells whether the number came out as 0.
QString FormatSection(const QString &mask, double value, QChar decimalSeparator, QChar thousandSeparator,
                      bool &shownZero)
{
    shownZero = value == 0;
    qsizetype first = 0;
    while (first < mask.size() && !IsPlace(mask[first]))
        ++first;
    qsizetype last = mask.size() - 1;
    while (last >= first && !IsPlace(mask[last]))
        --last;
    if (first > last)
        return FormatGeneralNumber(value, 15, decimalSeparator);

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

    shownZero = AllZero(integer) && AllZero(fraction);
    QString result;
    if (value < 0 && !shownZero)
        result += QLatin1Char('-');
    result += mask.left(first) + (grouped ? Grouped(integer, thousandSeparator) : integer);
    if (!fraction.isEmpty())
        result += decimalSeparator + fraction;
    return result + mask.mid(last + 1);
}

// A section of a mask of sections: one without digit places is its text.
QString FormatMaskSection(const QString &section, double value, QChar decimalSeparator, QChar thousandSeparator,
                          bool &shownZero)
{
    if (std::none_of(section.cbegin(), section.cend(), IsPlace)) {
        shownZero = value == 0;
        return section;
    }
    return FormatSection(section, value, decimalSeparator, thousandSeparator, shownZero);
}

} // namespace

QString FormatNumberMask(const QString &mask, double value, QChar decimalSeparator, QChar thousandSeparator)
{
    if (!std::isfinite(value))
        return NotFinite(value);
    const QStringList sections = mask.split(QLatin1Char(';'));
    bool shownZero = false;
    if (sections.size() == 1)
        return FormatSection(mask, value, decimalSeparator, thousandSeparator, shownZero);
    const QString &positive = sections.at(0);
    const QString &negative = sections.at(1);
    const QString zero = sections.size() > 2 ? sections.at(2) : QString();
    // The negative section shows the magnitude: its own text stands for the sign.
    const bool ownNegative = value < 0 && !negative.isEmpty();
    const QString text = FormatMaskSection(ownNegative ? negative : positive, ownNegative ? -value : value,
                                           decimalSeparator, thousandSeparator, shownZero);
    if (!shownZero)
        return text;
    return FormatMaskSection(zero.isEmpty() ? positive : zero, 0, decimalSeparator, thousandSeparator, shownZero);
}

QString FormatGeneralNumber(double value, int precision, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return NotFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    QString digits;
    int exponent = 0;
    PrecisionDigits(value, precision, digits, exponent);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= std::clamp(precision, 1, 15) || exponent < -5) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += decimalSeparator + digits.mid(1);
        return text + Exponent(exponent, false, 0);
    }
    if (exponent < 0)
        return text + QLatin1Char('0') + decimalSeparator + QString(-exponent - 1, QLatin1Char('0')) + digits;
    const qsizetype integerCount = exponent + 1;
    if (digits.size() <= integerCount)
        return text + digits + QString(integerCount - digits.size(), QLatin1Char('0'));
    return text + digits.left(integerCount) + decimalSeparator + digits.mid(integerCount);
}

QString FormatScientificNumber(double value, int precision, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return NotFinite(value);
    const int places = std::clamp(precision, 1, 15);
    QString digits = QStringLiteral("0");
    int exponent = 0;
    if (value != 0)
        PrecisionDigits(value, places, digits, exponent);
    digits += QString(places - digits.size(), QLatin1Char('0'));
    QString text = value < 0 ? QStringLiteral("-") : QString();
    text += digits.left(1);
    if (places > 1)
        text += decimalSeparator + digits.mid(1);
    return text + Exponent(exponent, true, 3);
}
