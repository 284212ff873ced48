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

std::optional<std::pair<int, int>> SizeRange(const QString &Text)
{
    const int dash = Text.indexOf(u'-');
    bool lowOk = false;
    bool highOk = false;
    const int low = Text.left(dash < 0 ? Text.size() : dash).trimmed().toInt(&lowOk);
    const int high = dash < 0 ? 0 : Text.mid(dash + 1).trimmed().toInt(&highOk);
    if (!lowOk || !highOk || high < low)
        return std::nullopt;
    return std::pair{low, high};
}
