/*
 * Converts between doubles and user text, writing at most 15 significant digits and accepting a
 * comma or a point as the decimal mark on input.
 */
#include "shell/float_text.h"

#include "foundation/format_settings.h"

QString FloatText(double Value)
{
    QString text = QString::number(Value, 'g', 15);
    text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}

std::optional<double> TextFloat(QString Text)
{
    Text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
