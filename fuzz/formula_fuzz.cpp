// Any text must either evaluate to a finite number or raise one of the
// system's exceptions: no crash, no hang, no inf or NaN, no other exception.
#include "foundation/format_settings.h"
#include "foundation/formula/expression_evaluator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decimal separator, the rest is the formula.
    SetDecimalSeparator((data[0] & 1) ? QLatin1Char(',') : QLatin1Char('.'));
    const QString formula =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        const double value = EvaluateExpression(formula);
        if (!std::isfinite(value))
            std::abort();
        if (EvaluateCondition(formula) != (value != 0))
            std::abort();
    } catch (const Exception &) {
    }
    return 0;
}
