/*
 * Keeps the position itself and hands message, arguments and detail to the base exception.
 */
#include "platform/script/script_error.h"

EScriptError::EScriptError(QString message, QStringList arguments, ScriptPosition position, QString detail)
    : Exception(std::move(message), std::move(arguments), std::move(detail))
    , FPosition(position)
{
}
