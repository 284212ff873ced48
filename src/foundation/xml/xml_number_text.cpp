/*
 * Converts between element texts and doubles. Reading has ToCNumber check the text and rewrite it
 * with a "." separator, then lets std::from_chars parse that, so no locale takes part. Writing
 * rounds once, to scientific form, and lays out the resulting digits and exponent itself, using
 * the process-wide separator.
 */
#include "foundation/xml/xml_number_text.h"

#include "foundation/format_settings.h"
#include "platform/errors.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int SignificantDigits = 15;

[[noreturn]] void RaiseNotANumber(const QString &text)
{
    throw EConvertError(QStringLiteral("{'%s' не является допустимым числом}"), {text});
}

// Copies [sign] digits [separator digits] [E [sign] digits], with at least
// one mantissa digit, into out as the C locale writes it ("." separator, no
// "+" sign). Returns false for anything else.
bool ToCNumber(QStringView s, std::string &out)
{
    out.clear();
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isDigit = [&](qsizetype k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    auto copyDigits = [&] {
        qsizetype count = 0;
        for (; isDigit(i); ++i, ++count)
            out.push_back(char(s[i].unicode()));
        return count;
    };
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        // A leading "+" is dropped because std::from_chars rejects it; in the exponent it is
        // accepted and copied.
        if (s[i] == u'-')
            out.push_back('-');
        ++i;
    }
    qsizetype mantissaDigits = copyDigits();
    if (i < n && (s[i] == u'.' || s[i] == u',')) {
        out.push_back('.');
        ++i;
        mantissaDigits += copyDigits();
    }
    // Digits may stand on either side of the separator, so "5." and ",5" pass but "," alone does
    // not.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        out.push_back('e');
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            out.push_back(char(s[i].unicode()));
            ++i;
        }
        if (copyDigits() == 0)
            return false;
    }
    // Anything left over fails the text, such as the second separator in "1.234,5".
    return i == n;
}

} // namespace

double XMLTextToFloat(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("NAN") || text == QLatin1String("INF"))
        return 0.0;
    thread_local std::string number;
    if (!ToCNumber(QStringView(text).trimmed(), number))
        RaiseNotANumber(text);
    double value = 0.0;
    const char *end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    // The error is the same for too large and too small, so the exponent's sign decides: "1e-400"
    // reads as 0, "1e400" raises.
    if (error == std::errc::result_out_of_range && number.find("e-") != std::string::npos)
        return 0.0; // too small to hold: reads as zero
    if (error != std::errc() || stop != end)
        RaiseNotANumber(text);
    return value;
}

QString XMLFloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which is thus written without a sign.
    if (value == 0.0)
        return QStringLiteral("0");

    // "d.dddddddddddddde+XX": the 15 significant digits and the exponent.
    const QString scientific = QString::number(std::fabs(value), 'e', SignificantDigits - 1);
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(ePos);
    digits.remove(1, 1);
    const int exponent = scientific.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    const QChar separator = DecimalSeparator();
    QString result;
    if (value < 0)
        result += QLatin1Char('-');
    // 1E15 and above, or below 0.0001, take the exponent form.
    if (exponent >= SignificantDigits || exponent < -4) {
        result += digits.at(0);
        if (digits.size() > 1)
            result += separator + digits.mid(1);
        result += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent >= 0) {
        // 1200 has digits "12" and exponent 3, so two zeros are added; 1234.5 has "12345" and is
        // split after four digits.
        if (digits.size() <= exponent + 1) {
            result += digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        } else {
            result += digits.left(exponent + 1) + separator + digits.mid(exponent + 1);
        }
    } else {
        // For 0.05 the exponent is -2, which puts one zero between separator and "5".
        result += QLatin1Char('0') + separator + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return result;
}
