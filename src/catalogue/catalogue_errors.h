#pragma once

#include "platform/errors.h"

// A catalogue editor command refused, with the user's message.
BRELMOX_DECLARE_EXCEPTION(EConfigError, Exception)
