#include "platform/convert.h"

#include "platform/errors.h"

#include <cmath>

namespace {

[[noreturn]] void RaiseNotAnInteger(const QString &Text)
{
    throw EConvertError(QStringLiteral("'%s' is not a valid integer value"), {Text});
}

} // namespace

int StrToInt(const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        RaiseNotAnInteger(Text);
    return value;
}

qint64 StrToInt64(const QString &Text)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    if (!ok)
        RaiseNotAnInteger(Text);
    return value;
}

double StrToFloat(const QString &Text)
{
    QString normal = Text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("'%s' is not a valid floating point value"), {Text});
    return value;
}
