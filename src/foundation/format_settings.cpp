#include "foundation/format_settings.h"

#include "platform/dataset/field_value.h"

#include <atomic>

namespace {
std::atomic<char16_t> decimalSeparator{u'.'};
}

QChar DecimalSeparator()
{
    return QChar(decimalSeparator.load());
}

void SetDecimalSeparator(QChar separator)
{
    decimalSeparator.store(separator.unicode());
    // Field texts of the data sets follow the same separator.
    FieldFormatSettings fieldFormats = FieldFormats();
    fieldFormats.DecimalSeparator = separator;
    SetFieldFormats(fieldFormats);
}

// Like the date format, kept only in the field texts' settings.
QChar ThousandSeparator()
{
    return FieldFormats().ThousandSeparator;
}

void SetThousandSeparator(QChar separator)
{
    FieldFormatSettings fieldFormats = FieldFormats();
    fieldFormats.ThousandSeparator = separator;
    SetFieldFormats(fieldFormats);
}

// The field texts keep the one copy of the format.
QString ShortDateFormat()
{
    return FieldFormats().ShortDateFormat;
}

void SetShortDateFormat(const QString &format)
{
    FieldFormatSettings fieldFormats = FieldFormats();
    fieldFormats.ShortDateFormat = format;
    SetFieldFormats(fieldFormats);
}
