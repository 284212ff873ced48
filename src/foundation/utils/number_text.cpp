/*
 * Formats numbers through a mask with the process-wide separators, and brings typed number text
 * into that same form by parsing it first.
 */
#include "foundation/utils/number_text.h"

#include "foundation/format_settings.h"
#include "platform/dataset/number_mask.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <cmath>

QString FormatFloat(const QString &mask, double value)
{
    return FormatNumberMask(mask, value, DecimalSeparator(), ThousandSeparator());
}

QString ReformatNumberText(const QString &text, const QString &mask, bool showErrors)
{
    const QChar separator = DecimalSeparator();
    QString normalised = text.isEmpty() ? QStringLiteral("0") : text;
    normalised.replace(QLatin1Char(','), separator).replace(QLatin1Char('.'), separator);
    bool ok = false;
    const double value = QString(normalised).replace(separator, QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        if (showErrors)
            MessageDlg(QStringLiteral("Внимание! Ошибка конвертации числа: ") + normalised,
                       TMsgDlgType::mtError, mbOK);
        throw EConvertError(QStringLiteral("{Некорректное число: %s}"), {normalised});
    }
    return FormatFloat(mask, value);
}
