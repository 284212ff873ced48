#include "foundation/format_settings.h"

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
}
