#pragma once

#include "platform/errors.h"

#include <QString>

#include <exception>

// The message of a caught failure as the log shows it: the user's text of
// the system's own errors, what() of any other.
inline QString ErrorText(const std::exception &Error)
{
    if (const auto *failure = dynamic_cast<const Exception *>(&Error))
        return failure->Message();
    return QString::fromUtf8(Error.what());
}
