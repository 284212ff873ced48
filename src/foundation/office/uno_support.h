#pragma once

#include "platform/errors.h"

#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include <QString>

#include <utility>

// Texts between Qt and the office: through UTF-8, so Cyrillic passes whole.
rtl::OUString ToOUString(const QString &text);
QString ToQString(const rtl::OUString &text);

// A failure the office reported; the message is the office's own text.
BRELMOX_DECLARE_EXCEPTION(EOfficeError, Exception)

// Raises EOfficeError with the office's message of the failure.
[[noreturn]] void RaiseOfficeError(const css::uno::Exception &failure);

// Runs work and turns a failure of the office into EOfficeError, so callers
// handle it like every other failure of the system.
template <typename Work>
decltype(auto) OfficeCall(Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const css::uno::Exception &failure) {
        RaiseOfficeError(failure);
    }
}
